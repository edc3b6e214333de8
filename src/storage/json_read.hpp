#pragma once
// Tolerant reading of the small JSON files the game keeps, and the lenient
// number and field rules for what is read from them.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vextaris::storage {

using json = nlohmann::json;

// Deeper nesting than this is treated as a damaged file.
inline constexpr int MAX_JSON_DEPTH = 512;

// Strict JSON plus the number literals NaN, Infinity and -Infinity; a number
// too large for a double becomes an infinity. Absent for anything else,
// including a byte-order mark, text that is not UTF-8 and nesting beyond
// MAX_JSON_DEPTH.
std::optional<json> parse_json(std::string_view text);

// The file's value, or fallback when it is missing, unreadable or damaged.
// Never throws.
json read_json(const std::filesystem::path& path, const json& fallback = json());

// A record file larger than this is damaged: ours are a few kilobytes, and
// reading a planted giant would stall the game and eat its memory.
inline constexpr std::uintmax_t MAX_RECORD_BYTES = 1 << 20;

// What reading a file found. A file that is there but cannot be read must
// not be replaced by a read-modify-write: that would lose what it holds. A
// damaged one (not JSON, or over MAX_RECORD_BYTES) reads as the default and
// may still hold something worth keeping. A special one (a FIFO, device,
// folder or link under the record's name) is never opened for reading: it
// reads as the default like a damaged file, holds nothing to keep, and is
// left where it is.
enum class ReadStatus { read, missing, unreadable, damaged, special };
// Never more than MAX_RECORD_BYTES + 1 bytes are read, and only from a
// regular file (platform::read_plain_file).
ReadStatus _read_bytes(const std::filesystem::path& path, std::string& out);
// read_json, telling what it found.
json _read_json(const std::filesystem::path& path, const json& fallback, ReadStatus& status);

// Absent (nullptr) and null 0, booleans 0/1, numbers themselves, texts by the
// lenient text rule, lists and maps NaN.
double js_number(const json* value);
double js_number(const json& value);

// Callers pass finite numbers.
double clamp(double v, double lo, double hi);

// run_field's "no such field"; distinct from every value, null included.
inline constexpr const json* MISSING = nullptr;

// The first of the names present in run (a key counts even when its value is
// null), else MISSING. Records with named fields are passed as their map.
const json* run_field(const json& run, std::initializer_list<std::string_view> names);

}  // namespace vextaris::storage
