// Where each of the program's own C++ throws happened, for the crash log. The
// linker's --wrap=__cxa_throw sends the throws of the programs that ask for
// it (vextaris_throw_trace in src/CMakeLists.txt) here first; the runtime's
// __cxa_throw itself is left alone, and so is every other program. Linked
// into those programs only, never into a library.
#include <typeinfo>

#include "platform/stack_trace.hpp"

extern "C" {

// The runtime's own, as the linker names it for the wrapper.
[[noreturn]] void __real___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*));

[[noreturn]] void __wrap___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*)) {
  vextaris::platform::record_throw(thrown);
  __real___cxa_throw(thrown, type, destroy);
}

}  // extern "C"
