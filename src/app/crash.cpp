/*
 * Turns an escaped exception or a fatal signal into a log entry, a message for the player and a
 * status of 1. run_guarded handles exceptions through current_failure, and on_fatal_signal handles
 * signals through backtrace_here. Both fill a Failure, give it to write_crash_log and put the path
 * they get back into crash_message for show_message. A log that cannot be written or a box that
 * does not open leads to plainer output, not to an error.
 */
#include "app/crash.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <typeinfo>

#include "app/cli.hpp"
#include "app/throw_trace.hpp"
#include "platform/os.hpp"
#include "platform/utf8.hpp"
#include "storage/data_dir.hpp"

namespace vextaris::app {
namespace fs = std::filesystem;

namespace {

constexpr int MAX_FRAMES = 64;

// Falls back to the input when the ABI call rejects it, as it does for plain C names. The result
// is malloc memory, hence free.
std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// "prog(_Z3foov+0x12) [0x4011]" -> "prog(foo()+0x12) [0x4011]"
std::string readable(const char* symbol) {
  std::string s = symbol;
  const auto open = s.find('(');
  // Searching from the parenthesis passes over a plus sign in the path. In the example above open
  // is 4 and plus is 12, so the 7 characters of _Z3foov are demangled; "prog(+0x12)" holds no name
  // and comes back unchanged.
  const auto plus = s.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  return s.substr(0, open + 1) + demangle(s.substr(open + 1, plus - open - 1).c_str()) + s.substr(plus);
}

std::vector<std::string> symbolize(void* const* frames, int count) {
  std::vector<std::string> out;
  // The strings share one block with the pointer array, so a single free releases both. If the
  // call fails, each frame becomes "?" and the count is kept.
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  for (int i = 0; i < count; ++i) out.push_back(symbols ? readable(symbols.get()[i]) : "?");
  return out;
}

// Clang also defines __GNUC__, so it has to be tested first.
std::string compiler_runtime() {
#if defined(__clang__)
  return "clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
         std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return "gcc " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#else
  return "c++ " + std::to_string(__cplusplus);
#endif
}

bool verbose_signals = false;

std::string signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal " + std::to_string(sig);
  }
}

[[noreturn]] void on_fatal_signal(int sig, siginfo_t*, void*) {
  // Best effort: the process is going down anyway, and a log is worth the risk.
  const char* what = strsignal(sig);
  Failure f{signal_name(sig), what ? what : "fatal signal", backtrace_here(1)};
  const auto log = write_crash_log(f);
  if (verbose_signals) std::cerr << describe(f);
  show_message(crash_message(log));
  // _exit skips static destructors and atexit handlers, which could touch the state that just
  // broke.
  _exit(1);
}

}  // namespace

// With skip 1 two frames go, this one and its caller; the min keeps the erase in range when fewer
// were captured.
std::vector<std::string> backtrace_here(int skip) {
  void* frames[MAX_FRAMES];
  const int n = backtrace(frames, MAX_FRAMES);
  auto all = symbolize(frames, n);
  // This function itself is frame 0.
  const auto drop = std::min<std::size_t>(all.size(), static_cast<std::size_t>(skip) + 1);
  all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(drop));
  return all;
}

std::string describe(const Failure& f) {
  std::string out = f.type + ": " + f.message + "\n";
  out += "Calls (innermost first):\n";
  for (const auto& frame : f.trace) out += "  " + frame + "\n";
  return out;
}

// Call it only while an exception is being handled, because a bare throw otherwise ends the
// program. Rethrowing lets the handlers sort the exception by type: throw 42 gives type "int" and
// "(no message)".
Failure current_failure() {
  Failure f;
  const std::type_info* t = abi::__cxa_current_exception_type();
  f.type = t ? demangle(t->name()) : "unknown";
  try {
    throw;
  } catch (const std::exception& e) {
    f.message = e.what();
  } catch (...) {
    f.message = "(no message)";
  }
  // A rethrow does not pass through the throw hook, so these are still the
  // frames of the original throw.
  void* frames[MAX_FRAMES];
  f.trace = symbolize(frames, last_throw_frames(frames, MAX_FRAMES));
  // Start below the throw hook, wherever the unwinder placed it.
  for (std::size_t i = 0; i < f.trace.size() && i < 4; ++i)
    if (f.trace[i].find("(__cxa_throw+") != std::string::npos) {
      // With the hook at index 1, entries 0 and 1 go and the throwing function comes first.
      f.trace.erase(f.trace.begin(), f.trace.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  // This fallback starts at the caller, so it shows where the exception was caught, not where it
  // was thrown.
  if (f.trace.empty()) f.trace = backtrace_here(1);
  return f;
}

std::string crash_header(std::tm t) {
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &t);
  return "=== " + std::string(when) + "  " + std::string(APP_NAME) + " " + std::string(VERSION) + "  " +
         compiler_runtime() + "  " + platform::os_short_name() + " ===";
}

fs::path crash_log_path() { return storage::path("crash.log"); }

std::optional<fs::path> write_crash_log(const Failure& failure) {
  try {
    const fs::path path = crash_log_path();
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) return std::nullopt;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    out << crash_header(local) << "\n" << describe(failure) << "\n";
    // Flushed before the check, since a full disk may only show once the buffer is written out.
    out.flush();
    if (!out) return std::nullopt;
    return path;
  } catch (...) {
    return std::nullopt;
  }
}

std::string crash_message(const std::optional<fs::path>& log) {
  std::string text = std::string(APP_NAME) + " se cerro por un error inesperado.\n";
  text += log ? "Detalles: " + log->string() : "No se pudo escribir el registro de errores.";
  return text;
}

#if defined(_WIN32)
// Declaring it by hand keeps out windows.h, whose MessageBox macro would rewrite the type name
// used here.
extern "C" __declspec(dllimport) int __stdcall MessageBoxW(void*, const wchar_t*, const wchar_t*, unsigned);
MessageBox native_message_box() {
  return [](const std::u16string& title, const std::u16string& text, unsigned type) {
    // MessageBoxW takes the text before the title and returns 0 on failure, which sends
    // show_message on to standard error. wchar_t is 16 bits on Windows, so the casts keep the
    // units intact.
    return MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()),
                       reinterpret_cast<const wchar_t*>(title.c_str()), type) != 0;
  };
}
#else
MessageBox native_message_box() { return {}; }
#endif

void show_message(std::string_view text, const MessageBox& box) {
  try {
    if (box && box(platform::utf8_to_utf16(APP_NAME), platform::utf8_to_utf16(text), MESSAGE_BOX_ERROR)) return;
  } catch (...) {
  }
  try {
    std::cerr << text << std::endl;
  } catch (...) {
  }
}

int run_guarded(const std::function<int()>& body, bool verbose) {
  try {
    return body();
  } catch (...) {
    const Failure f = current_failure();
    const auto log = write_crash_log(f);
    if (verbose) std::cerr << describe(f);
    show_message(crash_message(log));
    return 1;
  }
}

void install_fatal_signal_handlers(bool verbose) {
  verbose_signals = verbose;
  // Its own stack, so a stack overflow can still be reported.
  static std::unique_ptr<char[]> alt(new char[1 << 16]);
  stack_t ss{};
  ss.ss_sp = alt.get();
  ss.ss_size = 1 << 16;
  // Applies to the calling thread only. The buffer is static because the kernel keeps its address
  // after this call.
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = on_fatal_signal;
  // SA_ONSTACK puts the handler on that stack. SA_RESETHAND restores the default action on entry,
  // so a second signal of the same kind ends the process instead of running the handler again.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &sa, nullptr);
}

}  // namespace vextaris::app
