// The fuzzers' seed corpus, replayed through the leaderboard's and the replay column's bodies on
// every test run.
#include <gtest/gtest.h>

#include "../../fuzz/fuzz_bodies_leaderboard.hpp"
#include "../../fuzz/fuzz_bodies_replay_column.hpp"
#include "fuzz_corpus.hpp"

TEST(FuzzCorpus, EverySeedPassesTheLeaderboardTarget) {
  auto seeds = replay_fuzz_corpus(vextaris::fuzz::leaderboard_body);
  EXPECT_GT(seeds["leaderboard"], 0);
}

TEST(FuzzCorpus, EverySeedPassesTheReplayColumnTarget) {
  auto seeds = replay_fuzz_corpus(vextaris::fuzz::replay_column_body);
  EXPECT_GT(seeds["replay_column"], 0);
}
