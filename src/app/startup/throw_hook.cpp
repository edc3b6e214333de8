// Where each of the program's own C++ throws happened, for the crash log. The
// linker's --wrap sends the throws and the ends of the catch blocks of the
// programs that ask for it (vextaris_throw_trace in src/CMakeLists.txt) here
// first; the runtime's own functions are left alone, and so is every other
// program. Linked into those programs only, never into a library.
#include <exception>
#include <typeinfo>

#include "platform/stack_trace.hpp"

extern "C" {

// The runtime's own, as the linker names it for the wrapper.
[[noreturn]] void __real___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*));

[[noreturn]] void __wrap___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*)) {
  vextaris::platform::record_throw(thrown);
  __real___cxa_throw(thrown, type, destroy);
}

void __real___cxa_end_catch();

// A catch block that ends without passing its exception on (a rethrow leaves
// it uncaught again) lets it go, and its record with it.
void __wrap___cxa_end_catch() {
  if (std::uncaught_exceptions() == 0) vextaris::platform::forget_throw(std::current_exception());
  __real___cxa_end_catch();
}

}  // extern "C"
