#pragma once
// The last word of a process that is going down: a handler for the fatal
// signals (and, on Windows, for structured exceptions nobody caught), and the
// exit that runs nothing more.
namespace vextaris::platform {

// What ended the process, with the calls that led there, innermost first.
struct Fatal {
  const char* name;         // "SIGSEGV", "EXCEPTION_ACCESS_VIOLATION"; null for one without a name here
  const char* description;  // the system's words for it, taken when the handler was installed; may be empty
  long number;              // the signal or exception code
  void* const* frames;
  int count;
};
// Must not return, and may only call what is async-signal-safe: it allocates
// nothing and takes no lock.
using FatalHandler = void (*)(const Fatal&);

// Installs handler for segmentation faults, bus errors, illegal instructions,
// arithmetic faults and abort. It runs on a stack of its own where the system
// has one to give, so a stack overflow can still be reported, and only once:
// a fault inside it ends the process the system's way.
void install_fatal_handler(FatalHandler handler);

// Ends the process with status at once: no destructors, no atexit, no flush.
[[noreturn]] void exit_at_once(int status);

}  // namespace vextaris::platform
