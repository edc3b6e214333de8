/*
 * Pins how UTF-8 text is counted, cut, checked and converted, sound or malformed.
 */
#include <gtest/gtest.h>

#include "platform/utf8.hpp"

using namespace vextaris::platform;

TEST(Utf8, CountsAndCutsCodePointsNotBytes) {
  struct Case {
    std::string text;
    std::size_t length;
    std::size_t cut;
    std::string prefix;
  } cases[] = {
      {"", 0, 3, ""},
      {"ABC", 3, 2, "AB"},
      {"ÑANDÚ", 5, 1, "Ñ"},
      {"AÑO", 3, 2, "AÑ"},
      {"\xF0\x9F\x90\x8D!", 2, 1, "\xF0\x9F\x90\x8D"},  // beyond U+FFFF
      {"NIÑO", 4, 10, "NIÑO"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
    EXPECT_EQ(utf8_prefix(c.text, c.cut), c.prefix) << c.text;
    EXPECT_EQ(utf8_encode(utf8_decode(c.text)), c.text);
  }
}

TEST(Utf8, MalformedBytesAreReplacedAndFlagged) {
  // In order: a sequence cut short, a byte UTF-8 never uses, an overlong NUL, an encoded
  // surrogate, a stray continuation byte.
  for (std::string bad : {"\xC3", "\xFF", "\xC0\x80", "\xED\xA0\x80", "A\x80Z"}) {
    EXPECT_FALSE(utf8_valid(bad)) << bad.size();
    for (char32_t cp : utf8_decode(bad)) {
      if (cp >= 0x80) {
        EXPECT_EQ(cp, U'\uFFFD');
      }
    }
  }
  // The stray byte counts as one: A, U+FFFD, Z.
  EXPECT_EQ(utf8_length("A\x80Z"), 3u);
  EXPECT_TRUE(utf8_valid("SEÑOR DE LA MUERTE"));
}

TEST(Utf8, Utf16UsesSurrogatePairsBeyondTheBasicPlane) {
  EXPECT_EQ(utf8_to_utf16("Ñ"), std::u16string(u"\u00D1"));
  // U+1F40D less 0x10000 is 0xF40D: the top ten bits, 0x3D, join 0xD800 and the low ten, 0x0D,
  // join 0xDC00.
  EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x90\x8D"), (std::u16string{char16_t(0xD83D), char16_t(0xDC0D)}));
}
