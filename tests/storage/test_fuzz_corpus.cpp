// The fuzzers' seed corpus, replayed through the same bodies on every test run.
#include <gtest/gtest.h>

#include "../../fuzz/fuzz_bodies.hpp"

namespace fs = std::filesystem;

TEST(FuzzCorpus, EverySeedPassesEveryTarget) {
  const fs::path root = fs::path(VEXTARIS_SOURCE_DIR) / "fuzz" / "corpus";
  std::map<std::string, int> seeds;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    SCOPED_TRACE(e.path().string());
    vextaris::fuzz::read_json_body(data, bytes.size());
    vextaris::fuzz::settings_body(data, bytes.size());
    vextaris::fuzz::scores_body(data, bytes.size());
    vextaris::fuzz::player_body(data, bytes.size());
    vextaris::fuzz::muted_body(data, bytes.size());
    ++seeds[e.path().parent_path().filename().string()];
  }
  for (const char* target : {"read_json", "settings", "scores", "player", "muted"})
    EXPECT_GT(seeds[target], 0) << "no seeds for " << target;
}
