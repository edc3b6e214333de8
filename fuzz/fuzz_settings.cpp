/*
 * Passes every libFuzzer input to settings_body; a failed check aborts.
 */
#include "fuzz_bodies.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vextaris::fuzz::settings_body(data, size);
  return 0;
}
