/*
 * Reads a record file into a json value, or hands back the caller's fallback with a status that
 * tells why. The bytes pass from _read_bytes to parse_json, which checks the UTF-8 and then runs
 * Parser, a recursive descent over one view with one shared index. Each parse method starts on the
 * first character of its value and, on success, leaves the index just past it. A false abandons
 * the whole parse, so half-filled results are never handed out. Besides standard JSON it takes
 * NaN, Infinity and -Infinity.
 */
#include "storage/json_read.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "core/numbers.hpp"
#include "platform/files.hpp"
#include "platform/utf8.hpp"

namespace vextaris::storage {

namespace fs = std::filesystem;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal token already checked against the JSON grammar. Beyond the
// double range it is an infinity, below it a zero, both keeping the sign.
double decimal_to_double(std::string_view tok) {
  // from_chars gives the same error for overflow and underflow and leaves d alone, so the rest
  // finds out from the digits which of the two it was.
  double d = 0;
  const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), d);
  if (r.ec == std::errc()) return d;
  const bool neg = tok.front() == '-';
  std::size_t i = neg ? 1 : 0;
  // Decimal magnitude of the first non-zero digit, plus the exponent.
  long long mag = 0;
  bool found = false;
  long long int_digits = 0;
  for (; i < tok.size() && is_digit(tok[i]); ++i) {
    if (!found && tok[i] != '0') found = true, mag = -int_digits;
    ++int_digits;
  }
  // The power of ten of the leading digit: 1200 has four integer digits and gives 3, while 0.005
  // gets -3 from the fraction loop below.
  if (found) mag += int_digits - 1;
  if (i < tok.size() && tok[i] == '.') {
    long long pos = 0;
    for (++i; i < tok.size() && is_digit(tok[i]); ++i) {
      ++pos;
      if (!found && tok[i] != '0') found = true, mag = -pos;
    }
  }
  long long exp = 0;
  if (i < tok.size() && (tok[i] == 'e' || tok[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < tok.size() && (tok[i] == '+' || tok[i] == '-')) eneg = tok[i++] == '-';
    // Capped at a million, so an exponent of any length cannot overflow.
    for (; i < tok.size() && is_digit(tok[i]); ++i) exp = std::min(exp * 10 + (tok[i] - '0'), 1000000LL);
    if (eneg) exp = -exp;
  }
  // Only values far outside the double range get here, so the sign of the sum is enough: 1e400
  // gives 400 and infinity, 0.001e-400 gives -403 and zero.
  const double mag_value = found && mag + exp > 0 ? INF : 0.0;
  return neg ? -mag_value : mag_value;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  bool parse_document(json& out) {
    skip_space();
    if (!parse_value(out, 0)) return false;
    skip_space();
    // Anything left after the value, as in "{} x", refuses the document.
    return i_ == s_.size();
  }

 private:
  // Not owned: the text must outlive the parser.
  std::string_view s_;
  std::size_t i_ = 0;

  bool at_end() const { return i_ >= s_.size(); }
  // Callers must have ruled out at_end() first.
  char peek() const { return s_[i_]; }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++i_;
  }

  bool literal(std::string_view word) {
    // substr clips at the end of the text, so a cut-off word simply compares unequal.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  bool parse_value(json& out, int depth) {
    if (at_end()) return false;
    switch (peek()) {
      case '{': return parse_object(out, depth + 1);
      case '[': return parse_array(out, depth + 1);
      case '"': {
        std::string str;
        if (!parse_string(str)) return false;
        out = std::move(str);
        return true;
      }
      // The value is set before the word is checked, which is harmless as a false result drops it.
      // In "truex" the word matches and the caller then refuses the x.
      case 't': out = true; return literal("true");
      case 'f': out = false; return literal("false");
      case 'n': out = nullptr; return literal("null");
      case 'N': out = std::nan(""); return literal("NaN");
      case 'I': out = INF; return literal("Infinity");
      default: return parse_number(out);
    }
  }

  bool parse_object(json& out, int depth) {
    // Bounds the recursion, and so the stack. The outermost container counts as depth 1, and
    // scalars add nothing.
    if (depth > MAX_JSON_DEPTH) return false;
    ++i_;
    out = json::object();
    skip_space();
    if (!at_end() && peek() == '}') return ++i_, true;
    for (;;) {
      skip_space();
      // Also refuses a comma before the closing brace, since a key must follow it.
      if (at_end() || peek() != '"') return false;
      std::string key;
      if (!parse_string(key)) return false;
      skip_space();
      if (at_end() || peek() != ':') return false;
      ++i_;
      skip_space();
      json value;
      if (!parse_value(value, depth)) return false;
      // A repeated key: the last one wins.
      out[key] = std::move(value);
      skip_space();
      if (at_end()) return false;
      if (peek() == '}') return ++i_, true;
      if (peek() != ',') return false;
      ++i_;
    }
  }

  bool parse_array(json& out, int depth) {
    if (depth > MAX_JSON_DEPTH) return false;
    ++i_;
    out = json::array();
    skip_space();
    if (!at_end() && peek() == ']') return ++i_, true;
    for (;;) {
      skip_space();
      json value;
      // In "[1,]" the bracket reaches parse_number, which refuses it, so a trailing comma fails
      // here too.
      if (!parse_value(value, depth)) return false;
      out.push_back(std::move(value));
      skip_space();
      if (at_end()) return false;
      if (peek() == ']') return ++i_, true;
      if (peek() != ',') return false;
      ++i_;
    }
  }

  bool hex4(unsigned& v) {
    // The index never passes the end, so this unsigned subtraction cannot wrap.
    if (s_.size() - i_ < 4) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      v <<= 4;
      if (is_digit(c))
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  // The text is known to be UTF-8, so bytes above 0x7F are copied as they come.
  bool parse_string(std::string& out) {
    ++i_;
    for (;;) {
      if (at_end()) return false;
      const char c = s_[i_++];
      if (c == '"') return true;
      // The cast matters where char is signed: bytes above 0x7F would otherwise be negative and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_end()) return false;
      switch (s_[i_++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp;
          if (!hex4(cp)) return false;
          // A high surrogate needs the low one from the next escape: D83D and DE00 give 0x10000 +
          // 0xF400 + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
            const std::size_t back = i_;
            i_ += 2;
            unsigned lo;
            if (!hex4(lo)) return false;
            if (lo >= 0xDC00 && lo <= 0xDFFF)
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            else
              i_ = back;
          }
          // A surrogate left without its partner has no UTF-8 form; it
          // becomes U+FFFD rather than costing the whole file.
          platform::utf8_append(out, static_cast<char32_t>(cp));
          break;
        }
        default: return false;
      }
    }
  }

  bool parse_number(json& out) {
    const std::size_t start = i_;
    const bool neg = peek() == '-';
    if (neg) {
      ++i_;
      if (literal("Infinity")) {
        out = -INF;
        return true;
      }
    }
    if (at_end()) return false;
    // Nothing but a fraction or exponent may follow a leading zero; in "01" the 1 stays unread and
    // the caller refuses it.
    if (peek() == '0') {
      ++i_;
    } else if (is_digit(peek())) {
      while (!at_end() && is_digit(peek())) ++i_;
    } else {
      return false;
    }
    // Decides the stored type: 5 becomes an integer, 5.0 and 5e0 become doubles.
    bool whole = true;
    if (!at_end() && peek() == '.') {
      whole = false;
      ++i_;
      if (at_end() || !is_digit(peek())) return false;
      while (!at_end() && is_digit(peek())) ++i_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      whole = false;
      ++i_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++i_;
      if (at_end() || !is_digit(peek())) return false;
      while (!at_end() && is_digit(peek())) ++i_;
    }
    const std::string_view tok = s_.substr(start, i_ - start);
    if (whole) {
      std::int64_t n;
      // Signed first, then unsigned, then double: 9223372036854775808 is one too many for int64
      // and is kept exactly as uint64, while 18446744073709551616 fits neither and becomes a
      // double.
      auto r = std::from_chars(tok.data(), tok.data() + tok.size(), n);
      if (r.ec == std::errc()) {
        out = n;
        return true;
      }
      std::uint64_t u;
      r = std::from_chars(tok.data(), tok.data() + tok.size(), u);
      if (!neg && r.ec == std::errc()) {
        out = u;
        return true;
      }
    }
    out = decimal_to_double(tok);
    return true;
  }
};

}  // namespace

std::optional<json> parse_json(std::string_view text) {
  try {
    // Must come before the parse, because parse_string copies bytes above 0x7F unchecked.
    if (!platform::utf8_valid(text)) return std::nullopt;
    json out;
    if (!Parser(text).parse_document(out)) return std::nullopt;
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

ReadStatus _read_bytes(const fs::path& path, std::string& out) {
  switch (platform::read_plain_file(path, MAX_RECORD_BYTES, out)) {
    case platform::FileRead::read: return ReadStatus::read;
    case platform::FileRead::missing: return ReadStatus::missing;
    case platform::FileRead::special: return ReadStatus::special;
    // A file over MAX_RECORD_BYTES counts as damaged, the same status as text that does not parse.
    case platform::FileRead::too_large: return ReadStatus::damaged;
    case platform::FileRead::unreadable: return ReadStatus::unreadable;
  }
  return ReadStatus::unreadable;
}

json _read_json(const fs::path& path, const json& fallback, ReadStatus& status) {
  // Set first, so an exception during the read still reports unreadable.
  status = ReadStatus::unreadable;
  try {
    std::string text;
    status = _read_bytes(path, text);
    if (status != ReadStatus::read) return fallback;
    std::optional<json> v = parse_json(text);
    if (v) return std::move(*v);
    status = ReadStatus::damaged;
    return fallback;
  } catch (...) {
    return fallback;
  }
}

json read_json(const fs::path& path, const json& fallback) {
  ReadStatus status;
  // The status is dropped: here a missing file and a damaged one both just give the fallback.
  return _read_json(path, fallback, status);
}

// A null pointer reads as 0, so an absent value needs no check by the caller.
double js_number(const json* value) { return value ? core::to_number(*value) : 0.0; }

double js_number(const json& value) { return core::to_number(value); }

double clamp(double v, double lo, double hi) { return core::clamp(v, lo, hi); }

const json* run_field(const json& run, std::initializer_list<std::string_view> names) {
  return core::field(run, names);
}

}  // namespace vextaris::storage
