// The fuzzers' seed corpus, replayed through the recording reader's body on every test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/fuzz_bodies_replay.hpp"
#include "fuzz_corpus.hpp"

TEST(FuzzCorpus, EverySeedPassesTheReplayTarget) {
  auto seeds = replay_fuzz_corpus(vextaris::fuzz::replay_body);
  EXPECT_GT(seeds["replay"], 0);
  // The replay seeds are good recordings, so the fuzzer starts deep inside.
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(fs::path(VEXTARIS_SOURCE_DIR) / "fuzz/corpus/replay")) {
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(vextaris::core::read_replay(bytes).error, vextaris::core::ReplayError::none) << e.path();
  }
}
