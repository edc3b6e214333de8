#pragma once
// The calls that led somewhere, for the crash log: captured as return
// addresses, named as the system can, and written out without allocating on
// the fatal-signal path.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace vextaris::platform {

inline constexpr int MAX_FRAMES = 64;

// The return addresses of the calls leading to the caller, innermost first:
// not this function itself, nor the `skip` callers next to it. At most max
// (at most MAX_FRAMES); returns how many. Signal-safe once
// prepare_stack_traces() has run.
int capture_frames(void** out, int max, int skip = 0);
// Each frame as one line, names as linked (not demangled):
// "prog(_Z3foov+0x12) [0x4011]" from glibc, "module+0x12 [0x4011]" on Windows.
std::vector<std::string> frame_lines(void* const* frames, int count);
// The same lines, each after indent and ending in a line break, straight to
// fd; allocates nothing.
void write_frame_lines(int fd, void* const* frames, int count, std::string_view indent);
// The first capture loads the unwinder, which allocates: done here ahead of
// any fatal signal.
void prepare_stack_traces();

// Records the calls leading to the caller of the caller (the throw hook's
// thrower) as where this thread threw the object at thrown.
void record_throw(const void* thrown);
// Copies the frames recorded for the exception; returns their number. 0 when
// the thread's most recent recorded throw was of another object: one thrown
// where no hook saw it (inside the C++ runtime's own library, or in a program
// without the hook) has no frames, rather than another throw's.
int thrown_frames(const std::exception_ptr& exception, void** out, int max);
// Drops the record of the exception when it is the one recorded: once it is
// handled its object is freed, and a later exception may get its address.
void forget_throw(const std::exception_ptr& handled);

}  // namespace vextaris::platform
