// The fuzzers' seed corpus, replayed through the leaderboard's body on every test run.
#include <gtest/gtest.h>

#include "../../fuzz/fuzz_bodies_leaderboard.hpp"
#include "fuzz_corpus.hpp"

TEST(FuzzCorpus, EverySeedPassesTheLeaderboardTarget) {
  auto seeds = replay_fuzz_corpus(vextaris::fuzz::leaderboard_body);
  EXPECT_GT(seeds["leaderboard"], 0);
}
