#include "app/startup/crash.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <typeinfo>

#include "app/startup/cli.hpp"
#include "app/startup/throw_trace.hpp"
#include "core/numbers.hpp"
#include "platform/os.hpp"
#include "platform/utf8.hpp"
#include "storage/data_dir.hpp"

namespace vextaris::app {
namespace fs = std::filesystem;

namespace {

constexpr int MAX_FRAMES = 64;

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// "prog(_Z3foov+0x12) [0x4011]" -> "prog(foo()+0x12) [0x4011]"
std::string readable(const char* symbol) {
  std::string s = symbol;
  const auto open = s.find('(');
  const auto plus = s.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  return s.substr(0, open + 1) + demangle(s.substr(open + 1, plus - open - 1).c_str()) + s.substr(plus);
}

std::vector<std::string> symbolize(void* const* frames, int count) {
  std::vector<std::string> out;
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  for (int i = 0; i < count; ++i) out.push_back(symbols ? readable(symbols.get()[i]) : "?");
  return out;
}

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

constexpr std::string_view CRASH_LINE = " se cerro por un error inesperado.\n";
constexpr std::string_view DETAILS = "Detalles: ";
constexpr std::string_view NO_LOG = "No se pudo escribir el registro de errores.";
constexpr std::string_view CALLS = "Calls (innermost first):\n";

// Control characters in a message become visible escapes ("\n", "\x1b"), so
// no message can start a line of its own, a forged header among them.
template <typename Put>
void escape_message(std::string_view text, Put&& put) {
  static constexpr char HEX[] = "0123456789abcdef";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      put('\\');
      put('n');
    } else if (c < 0x20 || c == 0x7f) {
      put('\\');
      put('x');
      put(HEX[c >> 4]);
      put(HEX[c & 15]);
    } else {
      put(ch);
    }
  }
}

// Text built in place, with no allocation, for the fatal-signal path; what
// does not fit is cut.
template <std::size_t N>
struct FixedText {
  char data[N];
  std::size_t size = 0;
  void put(char c) {
    if (size + 1 < N) data[size++] = c;
    data[size] = '\0';
  }
  void add(std::string_view s) {
    for (const char c : s) put(c);
  }
  void add_number(long long v, int width) {
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do digits[n++] = static_cast<char>('0' + u % 10);
    while ((u /= 10) != 0);
    if (negative) put('-');
    for (int i = n; i < width; ++i) put('0');
    while (n > 0) put(digits[--n]);
  }
  std::string_view view() const { return {data, size}; }
};

// "=== YYYY-MM-DD HH:MM:SS" and the rest of the line, without strftime,
// which may take the locale's lock.
template <std::size_t N>
void add_header(FixedText<N>& out, const std::tm& t, std::string_view tail) {
  out.add("=== ");
  out.add_number(t.tm_year + 1900LL, 4);
  out.put('-');
  out.add_number(t.tm_mon + 1, 2);
  out.put('-');
  out.add_number(t.tm_mday, 2);
  out.put(' ');
  out.add_number(t.tm_hour, 2);
  out.put(':');
  out.add_number(t.tm_min, 2);
  out.put(':');
  out.add_number(t.tm_sec, 2);
  out.add(tail);
}

// Everything after the time: the groups that do not change while we run.
std::string header_tail() {
  return "  " + std::string(APP_NAME) + " " + std::string(VERSION) + "  " + compiler_runtime() + "  " +
         platform::os_short_name() + " ===";
}

// The broken-down time of t seconds after the epoch, by arithmetic alone
// (days to a civil date, as in Howard Hinnant's algorithm).
std::tm civil_time(long long t) {
  const long long days = core::floor_div(t, 86400), secs = core::floor_mod(t, 86400);
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  std::tm out{};
  out.tm_year = static_cast<int>(yoe + era * 400 + (month <= 2) - 1900);
  out.tm_mon = static_cast<int>(month - 1);
  out.tm_mday = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.tm_hour = static_cast<int>(secs / 3600);
  out.tm_min = static_cast<int>(secs / 60 % 60);
  out.tm_sec = static_cast<int>(secs % 60);
  return out;
}

// Opens the log to append to it, or -1. A link is refused (it could point out
// of the data folder), and so is anything but a plain file: without
// O_NONBLOCK a FIFO would hold the open, and the dying process, for ever.
// New logs are owner-only like every other file of ours.
int open_log(const char* path) {
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// What the fatal-signal handler needs and may not compute there: it may only
// call what is async-signal-safe, so it allocates nothing and takes no lock.
struct SignalPlan {
  bool verbose = false;
  char header_tail[256] = "";
  long utc_offset = 0;                 // seconds east of UTC when the handlers were installed
  char default_folder[PATH_MAX] = "";  // the data folder when VEXTARIS_DATA_DIR is not set
  struct Kind {
    int sig;
    const char* name;
    char description[128];
  } kinds[5] = {{SIGSEGV, "SIGSEGV", ""},
                {SIGBUS, "SIGBUS", ""},
                {SIGILL, "SIGILL", ""},
                {SIGFPE, "SIGFPE", ""},
                {SIGABRT, "SIGABRT", ""}};
};
SignalPlan plan;

void copy_into(char* out, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The type, message and calls of describe(), written straight to fd.
void write_signal_description(int fd, std::string_view type_and_message, void* const* frames, int count) {
  (void)write_all(fd, type_and_message);
  (void)write_all(fd, CALLS);
  for (int i = 0; i < count; ++i) {
    (void)write_all(fd, "  ");
    backtrace_symbols_fd(frames + i, 1, fd);  // one line, names as linked (not demangled)
  }
}

[[noreturn]] void on_fatal_signal(int sig, siginfo_t*, void*) {
  void* frames[MAX_FRAMES];
  const int count = backtrace(frames, MAX_FRAMES);

  FixedText<512> what;
  const SignalPlan::Kind* kind = nullptr;
  for (const auto& k : plan.kinds)
    if (k.sig == sig) kind = &k;
  if (kind) {
    what.add(kind->name);
  } else {
    what.add("signal ");
    what.add_number(sig, 1);
  }
  what.add(": ");
  escape_message(kind && *kind->description ? kind->description : "fatal signal", [&](char c) { what.put(c); });
  what.put('\n');

  // The data folder as it is now, as for a thrown failure.
  // getenv only reads the environment: no lock, no allocation.
  const char* folder = std::getenv(storage::ENV_DATA_DIR.data());
  if (!folder || !*folder) folder = plan.default_folder;
  FixedText<PATH_MAX> path;
  path.add(folder);
  if (path.size > 0 && path.data[path.size - 1] != '/') path.put('/');
  path.add("crash.log");
  const bool fits = folder[0] != '\0' && path.size + 1 < sizeof path.data;

  bool logged = false;
  if (fits && storage::create_private_folders(folder)) {
    const int fd = open_log(path.data);
    if (fd >= 0) {
      FixedText<512> header;
      add_header(header, civil_time(static_cast<long long>(std::time(nullptr)) + plan.utc_offset), plan.header_tail);
      header.put('\n');
      logged = write_all(fd, header.view());
      // Frame 0 is this handler.
      write_signal_description(fd, what.view(), frames + 1, count - 1);
      logged = write_all(fd, "\n") && logged;
      logged = close(fd) == 0 && logged;
    }
  }
  if (plan.verbose) write_signal_description(STDERR_FILENO, what.view(), frames + 1, count - 1);
  (void)write_all(STDERR_FILENO, APP_NAME);
  (void)write_all(STDERR_FILENO, CRASH_LINE);
  if (logged) {
    (void)write_all(STDERR_FILENO, DETAILS);
    (void)write_all(STDERR_FILENO, path.view());
  } else {
    (void)write_all(STDERR_FILENO, NO_LOG);
  }
  (void)write_all(STDERR_FILENO, "\n");
  _exit(1);
}

}  // namespace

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
  std::string out = f.type + ": ";
  escape_message(f.message, [&](char c) { out += c; });
  out += "\n";
  out += CALLS;
  for (const auto& frame : f.trace) out += "  " + frame + "\n";
  return out;
}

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
      f.trace.erase(f.trace.begin(), f.trace.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  if (f.trace.empty()) f.trace = backtrace_here(1);
  return f;
}

std::string crash_header(std::tm t) {
  FixedText<512> out;
  add_header(out, t, header_tail());
  return std::string(out.view());
}

fs::path crash_log_path() { return storage::path("crash.log"); }

std::optional<fs::path> write_crash_log(const Failure& failure) {
  try {
    const fs::path path = crash_log_path();
    if (path.has_parent_path() && !storage::create_private_folders(path.parent_path())) return std::nullopt;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string entry = crash_header(local) + "\n" + describe(failure) + "\n";
    const int fd = open_log(path.c_str());
    if (fd < 0) return std::nullopt;
    const bool written = write_all(fd, entry);
    if (close(fd) != 0 || !written) return std::nullopt;
    return path;
  } catch (...) {
    return std::nullopt;
  }
}

std::string crash_message(const std::optional<fs::path>& log) {
  std::string text = std::string(APP_NAME) + std::string(CRASH_LINE);
  text += log ? std::string(DETAILS) + log->string() : std::string(NO_LOG);
  return text;
}

#if defined(_WIN32)
extern "C" __declspec(dllimport) int __stdcall MessageBoxW(void*, const wchar_t*, const wchar_t*, unsigned);
MessageBox native_message_box() {
  return [](const std::u16string& title, const std::u16string& text, unsigned type) {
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
  plan.verbose = verbose;
  copy_into(plan.header_tail, sizeof plan.header_tail, header_tail());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Taken once: a crash after a change to or from summer time is an hour off.
  plan.utc_offset = local.tm_gmtoff;
  const auto default_folder = storage::data_dir_for(platform::current_os(), [](std::string_view name) {
    return name == storage::ENV_DATA_DIR ? std::nullopt : platform::process_env(name);
  });
  copy_into(plan.default_folder, sizeof plan.default_folder, default_folder.string());
  for (auto& k : plan.kinds) {
    const char* text = strsignal(k.sig);
    copy_into(k.description, sizeof k.description, text ? text : "");
  }
  // The first backtrace loads the unwinder, which allocates: not in the handler.
  void* frame[1];
  (void)backtrace(frame, 1);

  // Its own stack, so a stack overflow can still be reported.
  static std::unique_ptr<char[]> alt(new char[1 << 16]);
  stack_t ss{};
  ss.ss_sp = alt.get();
  ss.ss_size = 1 << 16;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = on_fatal_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (const auto& k : plan.kinds) sigaction(k.sig, &sa, nullptr);
}

}  // namespace vextaris::app
