/*
 * Converts between UTF-8, code points and UTF-16, and counts, checks and cuts UTF-8 by code point.
 * Reading goes through walk, which calls decode_one at each position and hands the result to a
 * callback, so the readers agree on what a malformed byte counts as. Writing UTF-8 goes through
 * utf8_append.
 */
#include "platform/utf8.hpp"

namespace vextaris::platform {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes one code point at text[i]; returns its byte length, or 0 when malformed.
std::size_t decode_one(std::string_view text, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    // min is the smallest value that needs this length, so overlong forms are refused: C0 80
    // decodes to 0, below 0x80.
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Calls f with the code point, its byte offset and its byte length until f returns false. The
// result covers only the part walked.
template <typename F>
bool walk(std::string_view text, F&& f) {
  bool ok = true;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    std::size_t n = decode_one(text, i, cp);
    if (n == 0) {
      ok = false;
      cp = REPLACEMENT;
      // Steps a single byte, so a good character after a broken one survives: E2 82 41 gives two
      // replacements and then "A".
      n = 1;
    }
    if (!f(cp, i, n)) break;
    i += n;
  }
  return ok;
}

}  // namespace

void utf8_append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // U+1F600 becomes F0 9F 98 80.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string utf8_decode(std::string_view text) {
  std::u32string out;
  walk(text, [&](char32_t cp, std::size_t, std::size_t) {
    out += cp;
    return true;
  });
  return out;
}

std::string utf8_encode(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) utf8_append(out, cp);
  return out;
}

// A correctly encoded U+FFFD is valid, since walk judges the bytes and not the code point.
bool utf8_valid(std::string_view text) {
  return walk(text, [](char32_t, std::size_t, std::size_t) { return true; });
}

std::size_t utf8_length(std::string_view text) {
  std::size_t n = 0;
  walk(text, [&](char32_t, std::size_t, std::size_t) {
    ++n;
    return true;
  });
  return n;
}

std::string utf8_prefix(std::string_view text, std::size_t n) {
  std::size_t end = 0, count = 0;
  walk(text, [&](char32_t, std::size_t i, std::size_t len) {
    // Tested before counting, so n = 0 gives an empty string. Malformed bytes inside the prefix
    // are copied as they are.
    if (count == n) return false;
    ++count;
    end = i + len;
    return true;
  });
  return std::string(text.substr(0, end));
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  for (char32_t cp : utf8_decode(text)) {
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

}  // namespace vextaris::platform
