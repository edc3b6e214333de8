#include <gtest/gtest.h>

#include <cmath>

#include "core/initials.hpp"

using vextaris::core::sanitize_initials;
using json = nlohmann::json;

TEST(Initials, CleansEveryKindOfValue) {
  struct Case {
    json raw;
    const char* want;
  } cases[] = {
      {nullptr, "ZOL"},
      {"", "ZOL"},
      {"a1b2c3d", "ABC"},
      {"abcdef", "ABC"},
      {"ñu", "U"},
      {"Ñandú", "AND"},
      {"zoé", "ZO"},
      {true, "TRU"},
      {false, "FAL"},
      {"!!!", "ZOL"},
      // Upper case that turns into more than one letter, or into A-Z at all.
      {"ß", "SS"},
      {"straße", "STR"},
      {"ıi", "II"},
      {"ﬃx", "FFI"},
      {"ŉa", "NA"},
      {"\xc3\x9f\xc3\x9f", "SSS"},
      {"\xff\xfe", "ZOL"},  // not UTF-8: nothing usable
      // Other values are read through their JSON text form.
      {12, "ZOL"},
      {1e300, "E"},
      {std::nan(""), "NAN"},
      {json::array({"ab", true}), "ABT"},
      {{{"k", 1}}, "K"},
      {json::array({"ñ"}), "UF"},  // written as \u00f1
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_initials(c.raw), c.want) << c.raw.dump();
}
