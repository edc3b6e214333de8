#pragma once
// The fuzzers' seed corpus, replayed through the fuzz bodies by every module
// that has one. Every seed goes through every body given; the count of seeds
// per target folder is returned, so a test can tell its own were there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

inline std::map<std::string, int> replay_fuzz_corpus(
    const std::function<void(const std::uint8_t*, std::size_t)>& bodies) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(VEXTARIS_SOURCE_DIR) / "fuzz" / "corpus";
  std::map<std::string, int> seeds;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    SCOPED_TRACE(e.path().string());
    bodies(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds[e.path().parent_path().filename().string()];
  }
  return seeds;
}
