/*
 * Captures return addresses, turns them into text, and remembers per thread where the latest
 * recorded exception was thrown. Capture and naming have a Windows and an execinfo version; the
 * throw record below them is shared. record_throw fills the thread's record, thrown_frames reads
 * it back while it still belongs to the given exception, and forget_throw clears it.
 * prepare_stack_traces has to run before a capture in a signal handler.
 */
#include "platform/stack_trace.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/files.hpp"

#if defined(_WIN32)
#include "platform/windows_api.hpp"
#else
#include <execinfo.h>
#endif

namespace vextaris::platform {

namespace {

// The frames and count belong to this object alone; its address is the key that thrown_frames and
// forget_throw compare.
thread_local const void* thrown_object = nullptr;
thread_local void* throw_frames[MAX_FRAMES];
thread_local int throw_count = 0;

// The thrown object an exception_ptr refers to: the one pointer it holds, in
// the C++ runtimes of GCC and clang alike.
const void* object_of(const std::exception_ptr& e) {
  // Stops the build where exception_ptr is not a single pointer, since the copy below would then
  // not be the object's address.
  static_assert(sizeof(std::exception_ptr) == sizeof(void*));
  const void* object = nullptr;
  std::memcpy(&object, &e, sizeof object);
  return object;
}

}  // namespace

#if defined(_WIN32)

namespace {

// "module+0x12 [0x4011]" into out, allocating nothing; returns its length.
std::size_t frame_line(void* frame, char* out, std::size_t size) {
  std::size_t n = 0;
  auto put = [&](char c) {
    // Keeps one byte for the terminator; text that does not fit is cut.
    if (n + 1 < size) out[n++] = c;
  };
  auto hex = [&](std::uintptr_t v) {
    static constexpr char HEX[] = "0123456789abcdef";
    char digits[2 * sizeof v];
    int k = 0;
    // Digits come out lowest first and are written in reverse. The do loop gives zero its one
    // digit, as 0x0.
    do digits[k++] = HEX[v & 15];
    while ((v >>= 4) != 0);
    put('0'), put('x');
    while (k > 0) put(digits[--k]);
  };
  HMODULE module = nullptr;
  char name[MAX_PATH] = "?";
  const auto at = reinterpret_cast<std::uintptr_t>(frame);
  // The reference count stays unchanged, so the module needs no release. If no module is found, it
  // stays null and the offset printed is the whole address.
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(frame), &module) &&
      GetModuleFileNameA(module, name, MAX_PATH) == 0)
    name[0] = '?', name[1] = '\0';
  for (const char* c = name; *c; ++c) put(*c);
  put('+');
  hex(at - reinterpret_cast<std::uintptr_t>(module));
  put(' '), put('[');
  hex(at);
  put(']');
  out[n] = '\0';
  return n;
}

}  // namespace

int capture_frames(void** out, int max, int skip) {
  max = std::clamp(max, 0, MAX_FRAMES);
  return static_cast<int>(
      RtlCaptureStackBackTrace(static_cast<DWORD>(skip + 1), static_cast<DWORD>(max), out, nullptr));
}

std::vector<std::string> frame_lines(void* const* frames, int count) {
  std::vector<std::string> out;
  char line[MAX_PATH + 64];
  for (int i = 0; i < count; ++i) out.emplace_back(line, frame_line(frames[i], line, sizeof line));
  return out;
}

void write_frame_lines(int fd, void* const* frames, int count, std::string_view indent) {
  char line[MAX_PATH + 64];
  for (int i = 0; i < count; ++i) {
    const std::size_t n = frame_line(frames[i], line, sizeof line);
    (void)write_all(fd, indent);
    (void)write_all(fd, std::string_view(line, n));
    (void)write_all(fd, "\n");
  }
}

void prepare_stack_traces() {}

#else

// A sanitizer's wrapper of backtrace() may come first in what it gives, so
// the caller's frame is found by its return address, not by its place.
[[gnu::noinline]] int capture_frames(void** out, int max, int skip) {
  max = std::clamp(max, 0, MAX_FRAMES);
  skip = std::clamp(skip, 0, MAX_FRAMES);
  constexpr int ROOM = 4;  // frames of such wrappers
  // Sized for the largest request after both clamps: 64 + 64 + 4 + 1 = 133 entries.
  void* all[2 * MAX_FRAMES + ROOM + 1];
  const int n = backtrace(all, max + skip + ROOM + 1);
  void* const caller = __builtin_return_address(0);
  // Entry 0 lies in this function, so 1 is the caller's usual place and the fallback if no address
  // matches.
  int first = 1;
  for (int i = 0; i < std::min(n, ROOM + 1); ++i)
    if (all[i] == caller) {
      first = i;
      break;
    }
  // With n = 10, first = 1, skip = 2 and max = 64, start is 3 and 7 frames are kept. A skip past
  // the end gives start = n and keeps none.
  const int start = std::min(n, first + skip);
  const int kept = std::min(max, n - start);
  std::copy(all + start, all + start + kept, out);
  return kept;
}

std::vector<std::string> frame_lines(void* const* frames, int count) {
  std::vector<std::string> out;
  // The names and their pointer table are one malloc block, so a single free releases all. If it
  // is null, every frame becomes "?".
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  for (int i = 0; i < count; ++i) out.push_back(symbols ? symbols.get()[i] : "?");
  return out;
}

void write_frame_lines(int fd, void* const* frames, int count, std::string_view indent) {
  // One frame at a time, so that the indent can go before each line.
  for (int i = 0; i < count; ++i) {
    (void)write_all(fd, indent);
    backtrace_symbols_fd(frames + i, 1, fd);  // one line with its line break
  }
}

void prepare_stack_traces() {
  void* frame[1];
  (void)backtrace(frame, 1);
}

#endif

// This function and the hook that calls it are left out.
[[gnu::noinline]] void record_throw(const void* thrown) {
  throw_count = capture_frames(throw_frames, MAX_FRAMES, 2);
  thrown_object = thrown;
}

void forget_throw(const std::exception_ptr& handled) {
  // Another object's record stays: if B was thrown while A was handled, forgetting A keeps B's
  // frames.
  if (handled && object_of(handled) == thrown_object) thrown_object = nullptr, throw_count = 0;
}

int thrown_frames(const std::exception_ptr& exception, void** out, int max) {
  if (!exception || object_of(exception) != thrown_object) return 0;
  // Limits the copy to the caller's room; a negative max copies nothing.
  const int n = std::clamp(throw_count, 0, std::max(max, 0));
  std::copy(throw_frames, throw_frames + n, out);
  return n;
}

}  // namespace vextaris::platform
