// The fuzzers' seed corpus, replayed through the same bodies on every test run.
#include <gtest/gtest.h>

#include "../../fuzz/fuzz_bodies.hpp"
#include "fuzz_corpus.hpp"

TEST(FuzzCorpus, EverySeedPassesEveryTarget) {
  auto seeds = replay_fuzz_corpus([](const std::uint8_t* data, std::size_t size) {
    vextaris::fuzz::read_json_body(data, size);
    vextaris::fuzz::settings_body(data, size);
    vextaris::fuzz::scores_body(data, size);
    vextaris::fuzz::player_body(data, size);
    vextaris::fuzz::muted_body(data, size);
  });
  for (const char* target : {"read_json", "settings", "scores", "player", "muted"})
    EXPECT_GT(seeds[target], 0) << "no seeds for " << target;
}
