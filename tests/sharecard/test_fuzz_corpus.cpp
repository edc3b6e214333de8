// The fuzzers' seed corpus, replayed through the share folder's body on every test run.
#include <gtest/gtest.h>

#include "../../fuzz/fuzz_bodies_share.hpp"
#include "fuzz_corpus.hpp"

TEST(FuzzCorpus, EverySeedPassesTheUserDirsTarget) {
  auto seeds = replay_fuzz_corpus(vextaris::fuzz::user_dirs_body);
  EXPECT_GT(seeds["user_dirs"], 0);
}
