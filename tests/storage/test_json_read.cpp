/*
 * Pins down how strictly stored files are read and how loosely the values in them are then
 * converted. read_json either returns the parsed value or, for a file it cannot take, the default
 * it was given, so the file tests write a text, read it and compare with FALLBACK. js_number and
 * run_field work on values already parsed: the one turns a value into a number or NaN, the other
 * finds a field by the first of several names that is present.
 */
#include "storage/json_read.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "temp_dir.hpp"

using namespace vextaris::storage;
namespace fs = std::filesystem;

namespace {

// None of the texts below parses to this value, so getting it back means that the file was
// refused.
const json FALLBACK = {{"fallback", true}};

}  // namespace

// The table holds values that compare equal to themselves; NaN does not, so the non-finite
// literals are checked one by one further down. Numbers too small for a double, such as 1e-400,
// become 0 and are not refused.
TEST(ReadJson, TakesAnyValueAndTheNonFiniteLiterals) {
  TempDir dir;
  const fs::path p = dir.path() / "f.json";
  struct Case {
    std::string text;
    json want;
  } cases[] = {
      {"null", nullptr},
      {"42", 42},
      {" [1, 2.5, \"x\"] \n", json::array({1, 2.5, "x"})},
      {"{\"a\": {\"b\": []}, \"a\": 3}", {{"a", 3}}},  // a repeated key: the last wins
      {"\"\\u00f1\\ud83d\\ude00\\/\"", "ñ😀/"},
      {"-0", 0},
      {"18446744073709551615", 18446744073709551615ULL},
      {"1e-400", 0.0},
  };
  for (const auto& c : cases) {
    put_file(p, c.text);
    EXPECT_EQ(read_json(p, FALLBACK), c.want) << c.text;
  }

  // 400 nines are far beyond the largest double, about 1.8e308, so even a plain integer ends as
  // infinity. Elements 1, 3 and 5 are the positive ones, 2 and 4 the negative.
  put_file(p, "[NaN, Infinity, -Infinity, 1e999, -1e999, " + std::string(400, '9') + "]");
  const json v = read_json(p, FALLBACK);
  ASSERT_TRUE(v.is_array()) << v.dump();
  // Must stop the test on failure, because indexing a const array past its end is undefined.
  ASSERT_EQ(v.size(), 6u);
  EXPECT_TRUE(std::isnan(v[0].get<double>()));
  for (int i : {1, 3, 5}) EXPECT_EQ(v[i].get<double>(), std::numeric_limits<double>::infinity()) << i;
  for (int i : {2, 4}) EXPECT_EQ(v[i].get<double>(), -std::numeric_limits<double>::infinity()) << i;

  // A lone surrogate cannot be kept, but it does not cost the whole file.
  put_file(p, "[\"a\\ud800b\"]");
  // The bytes are U+FFFD in UTF-8. The literal is split because "b" is a hex digit and would
  // otherwise be read as part of the \xBD escape.
  EXPECT_EQ(read_json(p, FALLBACK), json::array({"a\xEF\xBF\xBD"
                                                 "b"}));
}

TEST(ReadJson, DamagedFilesGiveTheDefault) {
  TempDir dir;
  const fs::path p = dir.path() / "f.json";
  const std::string deep_ok = std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']');
  // One level past the limit on well-formed text, so only the depth can be the reason for refusal.
  const std::string too_deep = std::string(MAX_JSON_DEPTH + 1, '[') + std::string(MAX_JSON_DEPTH + 1, ']');
  // The "[1]\0" entry gives its length, or the string would end before the null byte and be valid.
  // The 100000 open brackets must come back as a refusal without exhausting the stack.
  const std::string damaged[] = {
      "",
      "   ",
      "\xEF\xBB\xBF{}",      // byte-order mark
      "{\"scores\": [1, 2",  // truncated
      "{\"a\": \"\xff\"}",   // not UTF-8
      "{'a': 1}",
      "[1, 2,]",
      "{\"a\" 1}",
      "01",
      "1.",
      ".5",
      "+1",
      "nan",
      "-NaN",
      "+Infinity",
      "infinity",
      "\"tab\there\"",
      "\"bad \\x escape\"",
      "[1] [2]",
      std::string("[1]\0", 4),
      too_deep,
      std::string(100000, '['),
  };
  for (const auto& text : damaged) {
    put_file(p, text);
    EXPECT_EQ(read_json(p, FALLBACK), FALLBACK) << text.substr(0, 40);
  }
  put_file(p, deep_ok);
  // FALLBACK is a map, so an array proves the text at the limit was accepted.
  EXPECT_TRUE(read_json(p, FALLBACK).is_array());

  EXPECT_EQ(read_json(dir.path() / "missing.json", FALLBACK), FALLBACK);
  EXPECT_EQ(read_json(dir.path(), FALLBACK), FALLBACK);  // a folder
  EXPECT_TRUE(read_json(dir.path() / "missing.json").is_null());
}

// Blank text counts as 0 and surrounding whitespace is ignored, but leftover characters give NaN.
// Prefixed forms take no sign: "0x1A" is 26 and "-0x1A" is NaN. 300 hex F digits make 1200 bits,
// past a double's range, hence infinity.
TEST(JsNumber, LenientConversion) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    json value;
    double want;  // NaN means NaN
  } cases[] = {
      {nullptr, 0},
      {true, 1},
      {false, 0},
      {7, 7},
      {-2.5, -2.5},
      {18446744073709551615ULL, 18446744073709551615.0},
      {" 12 ", 12},
      {"\t\n1.5e2\r ", 150},
      {"", 0},
      {"   ", 0},
      {"1.", 1},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+3", 3},
      {".", nan},
      {"1e", nan},
      {"1e999", inf},
      {"0x1A", 26},
      {"0X1a", 26},
      {"-0x1A", nan},
      {"+0x1A", nan},
      {"0o17", 15},
      {"0b101", 5},
      {"0b102", nan},
      {"0x", nan},
      {"1_000", nan},
      {"Infinity", inf},
      {"+Infinity", inf},
      {"-Infinity", -inf},
      {"infinity", nan},
      {"NaN", nan},
      {"12abc", nan},
      {"0x" + std::string(300, 'F'), inf},
      {json::array(), nan},
      {json::object(), nan},
  };
  for (const auto& c : cases) {
    const double got = js_number(c.value);
    // NaN is unequal even to itself, so EXPECT_EQ could never pass for it.
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(got)) << c.value.dump();
    else
      EXPECT_EQ(got, c.want) << c.value.dump();
  }
  // A field that run_field does not find therefore counts as 0, just like a null one.
  EXPECT_EQ(js_number(MISSING), 0);
}

TEST(RunField, FirstPresentNameEvenWhenNull) {
  const json run = {{"wave", nullptr}, {"durationS", 60}, {"duration_s", 5}};
  ASSERT_NE(run_field(run, {"wave"}), MISSING);
  EXPECT_TRUE(run_field(run, {"wave"})->is_null());
  // The order of the names asked for decides, not the order in the map: duration_s comes first, so
  // the answer is 5 and not 60.
  EXPECT_EQ(*run_field(run, {"duration_s", "durationS"}), 5);
  EXPECT_EQ(*run_field(run, {"nope", "durationS"}), 60);
  EXPECT_EQ(run_field(run, {"score"}), MISSING);
  // Anything but a map has no fields, so an array gives MISSING and no error.
  EXPECT_EQ(run_field(json::array({1}), {"wave"}), MISSING);
  EXPECT_EQ(clamp(5, 0.5, 2.0), 2.0);
  EXPECT_EQ(clamp(-1, 0.5, 2.0), 0.5);
}
