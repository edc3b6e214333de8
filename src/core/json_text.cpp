/*
 * Writes a JSON value by recursion, appending everything to one string. put_value picks the form
 * by type and hands texts, keys and doubles to their own writers. Each writer returns false for
 * something it can't express, and that result passes straight up to json_text, which then gives no
 * text at all.
 */
#include "core/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/utf8.hpp"

namespace vextaris::core {

using json = nlohmann::json;

namespace {

// Four lower-case digits, highest first: 0xE9 ends in 00e9.
void put_hex4(std::string& out, unsigned v) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(v >> shift) & 0xF];
}

bool put_string(std::string& out, const std::string& s, bool lenient) {
  // Checked before decoding, since the decoded text no longer shows which bytes were bad.
  if (!lenient && !platform::utf8_valid(s)) return false;
  out += '"';
  for (char32_t cp : platform::utf8_decode(s)) {
    switch (cp) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\b': out += "\\b"; break;
      case U'\f': out += "\\f"; break;
      default:
        if (cp >= 0x20 && cp < 0x7F) {
          out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
          put_hex4(out, static_cast<unsigned>(cp));
        } else {
          // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which gives d83d and
          // de00.
          const unsigned v = static_cast<unsigned>(cp) - 0x10000;
          put_hex4(out, 0xD800 + (v >> 10));
          put_hex4(out, 0xDC00 + (v & 0x3FF));
        }
    }
  }
  out += '"';
  return true;
}

bool put_double(std::string& out, double d, bool lenient) {
  // JSON has no spelling for these, so strict mode refuses them.
  if (std::isnan(d) || std::isinf(d)) {
    if (!lenient) return false;
    out += std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity");
    return true;
  }
  char buf[64];
  // to_chars gives the shortest digits that read back as the same double, and adds no terminator,
  // so the length comes from r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  out += s;
  // A double always shows it is one: 1.0, never 1.
  if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
  return true;
}

// depth is the level of the value itself: its members are indented one step more, its closing
// bracket is not. After a false return, out holds a partial text.
bool put_value(std::string& out, const json& v, int depth, bool lenient) {
  const auto newline = [&](int d) {
    out += '\n';
    out.append(static_cast<std::size_t>(d) * 2, ' ');
  };
  switch (v.type()) {
    case json::value_t::null:
    case json::value_t::discarded: out += "null"; return true;
    case json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return true;
    case json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); return true;
    case json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); return true;
    case json::value_t::number_float: return put_double(out, v.get<double>(), lenient);
    case json::value_t::string: return put_string(out, v.get_ref<const std::string&>(), lenient);
    // Refused even when lenient, so sanitize_initials falls back to an empty text.
    case json::value_t::binary: return false;
    case json::value_t::array: {
      if (v.empty()) {
        out += "[]";
        return true;
      }
      out += '[';
      bool first = true;
      for (const json& e : v) {
        // The comma goes before each element but the first, so none trails.
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        if (!put_value(out, e, depth + 1, lenient)) return false;
      }
      newline(depth);
      out += ']';
      return true;
    }
    case json::value_t::object: {
      if (v.empty()) {
        out += "{}";
        return true;
      }
      // Keys are kept in byte order, which for UTF-8 is code point order.
      out += '{';
      bool first = true;
      for (const auto& [key, e] : v.items()) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        if (!put_string(out, key, lenient)) return false;
        out += ": ";
        if (!put_value(out, e, depth + 1, lenient)) return false;
      }
      newline(depth);
      out += '}';
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> json_text(const json& value, bool lenient) {
  std::string out;
  // The partial text is dropped here, so a caller never sees it.
  if (!put_value(out, value, 0, lenient)) return std::nullopt;
  return out;
}

}  // namespace vextaris::core
