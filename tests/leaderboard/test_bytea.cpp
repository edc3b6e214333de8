// The recording column's hex text, both ways.
#include <gtest/gtest.h>

#include "leaderboard/bytea.hpp"

using namespace vextaris::leaderboard;

TEST(Bytea, BytesComeBackFromTheirText) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x01, 0x7f, 0x80, 0xab, 0xff};
  EXPECT_EQ(bytea_text(bytes), "\\x00017f80abff");
  EXPECT_EQ(bytea_bytes(bytea_text(bytes), 6), bytes);
  EXPECT_EQ(bytea_bytes("\\xABff", 2), (std::vector<std::uint8_t>{0xab, 0xff}));
  EXPECT_EQ(bytea_bytes("\\x", 0), std::vector<std::uint8_t>{});
}

TEST(Bytea, AnythingButEvenHexIsRefused) {
  for (const char* text : {"", "00ff", "x00", "\\X00", "\\x0", "\\x0g", "\\x 00", "\\x00\n", "\\\\x00", "\\x\xc3\xb1"})
    EXPECT_EQ(bytea_bytes(text, 100), std::nullopt) << text;
  EXPECT_EQ(bytea_bytes("\\x000102", 2), std::nullopt);  // over the bound
  EXPECT_TRUE(bytea_bytes("\\x000102", 3));
}
