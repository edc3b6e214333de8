/*
 * Passes every libFuzzer input to user_dirs_body; a failed check aborts.
 */
#include "fuzz_bodies_share.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vextaris::fuzz::user_dirs_body(data, size);
  return 0;
}
