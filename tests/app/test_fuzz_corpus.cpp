// The fuzzers' seed corpus, replayed through the pad mappings' body on every test run.
#include <gtest/gtest.h>

#include <SDL.h>

#include "../../fuzz/fuzz_bodies_pads.hpp"
#include "fuzz_corpus.hpp"

TEST(FuzzCorpus, EverySeedPassesThePadMappingsTarget) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  auto seeds = replay_fuzz_corpus(vextaris::fuzz::pad_mappings_body);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  EXPECT_GT(seeds["pad_mappings"], 0);
}
