/*
 * Passes every libFuzzer input to leaderboard_body; a failed check aborts.
 */
#include "fuzz_bodies_leaderboard.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vextaris::fuzz::leaderboard_body(data, size);
  return 0;
}
