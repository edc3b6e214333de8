/*
 * Turns a crash into one call of an installed handler, then ends the process. Installing stores
 * the handler, prepares stack traces and registers the system callbacks; a callback looks up the
 * fault's number in a static table and passes the entry to the shared report function, which
 * captures the stack and does not return. The tables and the handler pointer are file-wide state
 * that must be filled in before a fault arrives.
 */
#include "platform/fatal_signal.hpp"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/stack_trace.hpp"

#if defined(_WIN32)
#include "platform/windows_api.hpp"
#endif

namespace vextaris::platform {

namespace {

// The description is an array inside the entry, so the crash path reads it without allocating.
struct Kind {
  long number;
  const char* name;
  char description[128];
};

FatalHandler installed = nullptr;

// skip: the handlers between the system and here.
[[noreturn, gnu::noinline]] void report(const Kind* kind, long number, int skip) {
  void* frames[MAX_FRAMES];
  // The extra one leaves out this function's own frame, which is why it must not be inlined.
  const int count = capture_frames(frames, MAX_FRAMES, skip + 1);
  const Fatal fatal{kind ? kind->name : nullptr, kind ? kind->description : "", number, frames, count};
  if (installed) installed(fatal);
  exit_at_once(1);
}

#if defined(_WIN32)

// The C runtime's signals, as raise() and abort() send them.
Kind signals[] = {{SIGSEGV, "SIGSEGV", "Segmentation fault"},
                  {SIGILL, "SIGILL", "Illegal instruction"},
                  {SIGFPE, "SIGFPE", "Floating point exception"},
                  {SIGABRT, "SIGABRT", "Aborted"}};
// The faults the processor raises, as structured exceptions.
Kind exceptions[] = {
    {static_cast<long>(EXCEPTION_ACCESS_VIOLATION), "EXCEPTION_ACCESS_VIOLATION", "access violation"},
    {static_cast<long>(EXCEPTION_STACK_OVERFLOW), "EXCEPTION_STACK_OVERFLOW", "stack overflow"},
    {static_cast<long>(EXCEPTION_ILLEGAL_INSTRUCTION), "EXCEPTION_ILLEGAL_INSTRUCTION", "illegal instruction"},
    {static_cast<long>(EXCEPTION_INT_DIVIDE_BY_ZERO), "EXCEPTION_INT_DIVIDE_BY_ZERO", "integer division by zero"},
    {static_cast<long>(EXCEPTION_IN_PAGE_ERROR), "EXCEPTION_IN_PAGE_ERROR", "in-page error"},
};

// Null for a number not in the table; the report then carries a null name and an empty
// description, with the number still set.
template <std::size_t N>
const Kind* find(Kind (&kinds)[N], long number) {
  for (const Kind& k : kinds)
    if (k.number == number) return &k;
  return nullptr;
}

void on_signal(int sig) { report(find(signals, sig), sig, 1); }

LONG WINAPI on_exception(EXCEPTION_POINTERS* info) {
  const auto code = static_cast<long>(info->ExceptionRecord->ExceptionCode);
  report(find(exceptions, code), code, 1);
}

#else

void copy_into(char* out, std::size_t size, std::string_view text) {
  // Longer text is cut to leave room for the terminator: a 128-byte buffer keeps 127 characters.
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The descriptions stay empty until the handler is installed.
Kind signals[] = {{SIGSEGV, "SIGSEGV", ""},
                  {SIGBUS, "SIGBUS", ""},
                  {SIGILL, "SIGILL", ""},
                  {SIGFPE, "SIGFPE", ""},
                  {SIGABRT, "SIGABRT", ""}};

void on_signal(int sig, siginfo_t*, void*) {
  const Kind* kind = nullptr;
  for (const Kind& k : signals)
    if (k.number == sig) kind = &k;
  report(kind, sig, 1);
}

#endif

}  // namespace

void install_fatal_handler(FatalHandler handler) {
  installed = handler;
  prepare_stack_traces();
#if defined(_WIN32)
  // Room to report an overflow of the stack from the stack itself.
  ULONG guarantee = 1 << 16;
  (void)SetThreadStackGuarantee(&guarantee);
  SetUnhandledExceptionFilter(on_exception);
  for (const Kind& k : signals) std::signal(static_cast<int>(k.number), on_signal);
#else
  // The texts are fetched now because strsignal is not safe to call inside a signal handler.
  for (Kind& k : signals) {
    const char* text = strsignal(static_cast<int>(k.number));
    copy_into(k.description, sizeof k.description, text ? text : "");
  }
  // Its own stack, so a stack overflow can still be reported.
  static std::unique_ptr<char[]> alt(new char[1 << 16]);
  stack_t ss{};
  ss.ss_sp = alt.get();
  ss.ss_size = 1 << 16;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = on_signal;
  // SA_ONSTACK selects the alternate stack, and SA_RESETHAND restores the default action on entry,
  // so the same signal raised again while reporting ends the process instead of re-entering the
  // handler.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (const Kind& k : signals) sigaction(static_cast<int>(k.number), &sa, nullptr);
#endif
}

// Skips atexit handlers and static destructors, which could hang or fault again in a crashed
// process.
void exit_at_once(int status) { std::_Exit(status); }

}  // namespace vextaris::platform
