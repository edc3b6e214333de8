/*
 * Passes every libFuzzer input to replay_column_body; a failed check aborts.
 */
#include "fuzz_bodies_replay_column.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vextaris::fuzz::replay_column_body(data, size);
  return 0;
}
