#include "app/startup/crash.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <typeinfo>

#include "app/startup/cli.hpp"
#include "core/numbers.hpp"
#include "platform/clock.hpp"
#include "platform/desktop.hpp"
#include "platform/fatal_signal.hpp"
#include "platform/files.hpp"
#include "platform/os.hpp"
#include "platform/stack_trace.hpp"
#include "platform/utf8.hpp"
#include "storage/data_dir.hpp"

namespace vextaris::app {
namespace fs = std::filesystem;

namespace {

using platform::MAX_FRAMES;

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
  std::vector<std::string> out = platform::frame_lines(frames, count);
  for (std::string& line : out) line = readable(line.c_str());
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

// What the fatal-signal handler needs and may not compute there: it may only
// call what is async-signal-safe, so it allocates nothing and takes no lock.
struct SignalPlan {
  bool verbose = false;
  char header_tail[256] = "";
  long utc_offset = 0;                             // seconds east of UTC when the handlers were installed
  char default_folder[platform::PATH_BYTES] = "";  // the data folder when VEXTARIS_DATA_DIR is not set
};
SignalPlan plan;

void copy_into(char* out, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The type, message and calls of describe(), written straight to fd.
void write_signal_description(int fd, std::string_view type_and_message, const platform::Fatal& fatal) {
  (void)platform::write_all(fd, type_and_message);
  (void)platform::write_all(fd, CALLS);
  platform::write_frame_lines(fd, fatal.frames, fatal.count, "  ");
}

// "SIGSEGV: Segmentation fault", as describe() gives a type and message.
template <std::size_t N>
void add_fatal_kind(FixedText<N>& what, const platform::Fatal& fatal) {
  if (fatal.name) {
    what.add(fatal.name);
  } else {
    what.add("signal ");
    what.add_number(fatal.number, 1);
  }
  what.add(": ");
  escape_message(fatal.description && *fatal.description ? fatal.description : "fatal signal",
                 [&](char c) { what.put(c); });
  what.put('\n');
}

// One entry appended to the log at path; true when all of it was written.
bool log_fatal(const char* path, std::string_view what, const platform::Fatal& fatal) {
  const int fd = platform::open_private_append(path);
  if (fd < 0) return false;
  FixedText<512> header;
  add_header(header, civil_time(static_cast<long long>(std::time(nullptr)) + plan.utc_offset), plan.header_tail);
  header.put('\n');
  bool logged = platform::write_all(fd, header.view());
  write_signal_description(fd, what, fatal);
  logged = platform::write_all(fd, "\n") && logged;
  return platform::close_file(fd) && logged;
}

[[noreturn]] void on_fatal_signal(const platform::Fatal& fatal) {
  FixedText<512> what;
  add_fatal_kind(what, fatal);

  // The data folder as it is now, as for a thrown failure.
  // getenv only reads the environment: no lock, no allocation.
  const char* folder = std::getenv(storage::ENV_DATA_DIR.data());
  if (!folder || !*folder) folder = plan.default_folder;
  FixedText<platform::PATH_BYTES> path;
  path.add(folder);
  if (path.size > 0 && path.data[path.size - 1] != '/') path.put('/');
  path.add("crash.log");
  const bool fits = folder[0] != '\0' && path.size + 1 < sizeof path.data;

  const bool logged = fits && platform::create_private_folders(folder) && log_fatal(path.data, what.view(), fatal);
  const int err = platform::STDERR_FD;
  if (plan.verbose) write_signal_description(err, what.view(), fatal);
  (void)platform::write_all(err, APP_NAME);
  (void)platform::write_all(err, CRASH_LINE);
  if (logged) {
    (void)platform::write_all(err, DETAILS);
    (void)platform::write_all(err, path.view());
  } else {
    (void)platform::write_all(err, NO_LOG);
  }
  (void)platform::write_all(err, "\n");
  platform::exit_at_once(1);
}

}  // namespace

std::vector<std::string> backtrace_here(int skip) {
  void* frames[MAX_FRAMES];
  // Not this function either.
  return symbolize(frames, platform::capture_frames(frames, MAX_FRAMES, skip + 1));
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
  // Read first: the end of the catch block below forgets them.
  void* frames[MAX_FRAMES];
  // Recorded only where the program's throws pass through the hook (see
  // throw_hook.cpp); else the guard's own calls are the best there is.
  f.trace = symbolize(frames, platform::thrown_frames(std::current_exception(), frames, MAX_FRAMES));
  if (f.trace.empty()) f.trace = backtrace_here(1);
  const std::type_info* t = abi::__cxa_current_exception_type();
  f.type = t ? demangle(t->name()) : "unknown";
  try {
    throw;
  } catch (const std::exception& e) {
    f.message = e.what();
  } catch (...) {
    f.message = "(no message)";
  }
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
    std::tm local{};
    platform::local_time(std::time(nullptr), local);
    const std::string entry = crash_header(local) + "\n" + describe(failure) + "\n";
    const int fd = platform::open_private_append(path);
    if (fd < 0) return std::nullopt;
    const bool written = platform::write_all(fd, entry);
    if (!platform::close_file(fd) || !written) return std::nullopt;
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

MessageBox native_message_box() {
  if (!platform::has_message_box()) return {};
  return platform::show_message_box;
}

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
  // Taken once: a crash after a change to or from summer time is an hour off.
  plan.utc_offset = platform::utc_offset(std::time(nullptr));
  const auto default_folder = storage::data_dir_for(platform::current_os(), [](std::string_view name) {
    return name == storage::ENV_DATA_DIR ? std::nullopt : platform::process_env(name);
  });
  copy_into(plan.default_folder, sizeof plan.default_folder, default_folder.string());
  platform::install_fatal_handler(on_fatal_signal);
}

}  // namespace vextaris::app
