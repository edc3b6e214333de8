#pragma once
// FNV-1a, 64 bits: pins a picture in a test without copying it out.
#include <cstdint>
#include <string_view>

inline std::uint64_t fingerprint(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}
