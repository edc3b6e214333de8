// Kept apart from anything that declares the runtime's own __cxa_throw.
#include "app/startup/throw_trace.hpp"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>

namespace std {
class type_info;
}

namespace vextaris::app {
namespace {
constexpr int MAX_FRAMES = 64;
thread_local void* frames_[MAX_FRAMES];
thread_local int count_ = 0;
}  // namespace

int last_throw_frames(void** out, int max) {
  const int n = std::min(max, count_);
  std::copy(frames_, frames_ + n, out);
  return n;
}

void record_throw() {
  void* buf[MAX_FRAMES + 2];
  const int n = backtrace(buf, MAX_FRAMES + 2);
  // Skip this function and the hook.
  count_ = std::max(0, n - 2);
  std::copy(buf + 2, buf + 2 + count_, frames_);
}

}  // namespace vextaris::app

// Ours takes precedence over the runtime's; we hand over to the next one in
// line (the runtime's, or a sanitizer's wrapper of it).
extern "C" [[noreturn]] void __cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*)) {
  using Fn = void (*)(void*, std::type_info*, void (*)(void*));
  static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "__cxa_throw"));
  vextaris::app::record_throw();
  next(thrown, type, destroy);
  std::abort();
}
