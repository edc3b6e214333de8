/*
 * Passes every libFuzzer input to apptrace_script_body and returns 0 afterwards.
 */
#include "apptrace_script_body.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vextaris::fuzz::apptrace_script_body(data, size);
  return 0;
}
