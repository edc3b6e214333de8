/*
 * Converts bytes to hex text and back, high digit first. Encoding writes lower case, decoding
 * takes either case, and malformed text gives no result at all rather than the bytes read so far.
 */
#include "leaderboard/bytea.hpp"

namespace vextaris::leaderboard {

namespace {

int _hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string bytea_text(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out = "\\x";
  out.reserve(2 + 2 * bytes.size());
  for (std::uint8_t b : bytes) {
    out.push_back(DIGITS[b >> 4]);
    out.push_back(DIGITS[b & 0xF]);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> bytea_bytes(std::string_view text, std::size_t max_bytes) {
  if (!text.starts_with("\\x")) return std::nullopt;
  text.remove_prefix(2);
  // Halving the length, rather than doubling max_bytes, cannot overflow. The bare prefix passes
  // and gives an empty vector, which is not the same as nullopt.
  if (text.size() % 2 != 0 || text.size() / 2 > max_bytes) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = _hex_digit(text[i]), lo = _hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The digits "a7" give 10 << 4 | 7 = 167.
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return out;
}

}  // namespace vextaris::leaderboard
