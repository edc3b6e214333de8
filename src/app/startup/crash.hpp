#pragma once
// The start-up guard: whatever goes wrong after the command line is read
// ends in a crash.log entry, a short message for the player and status 1.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vextaris::app {

struct Failure {
  std::string type;
  std::string message;
  std::vector<std::string> trace;  // innermost call first
};

// Type, message and the calls that led there, several lines. Control
// characters in the message are escaped ("\n", "\x1b"), so a message can never
// start a line of its own.
std::string describe(const Failure& failure);
// The exception being handled (call inside a catch block), with the calls
// recorded when it was thrown.
Failure current_failure();
// The calls leading here, innermost first, without the first `skip` frames.
std::vector<std::string> backtrace_here(int skip = 0);

std::string crash_header(std::tm local_time);
std::filesystem::path crash_log_path();
// Appends one entry; the log's path, or absent when it could not be written.
// The data folder is made owner-only when missing; only a plain file is
// written to (never through a link, never into a FIFO), created 0600.
std::optional<std::filesystem::path> write_crash_log(const Failure& failure);
std::string crash_message(const std::optional<std::filesystem::path>& log);

// A native message box: title, text (UTF-16) and the box type; false when it
// could not be shown.
using MessageBox = std::function<bool(const std::u16string&, const std::u16string&, unsigned)>;
inline constexpr unsigned MESSAGE_BOX_ERROR = 16;
MessageBox native_message_box();  // empty where the system has none
// Never fails: falls back to the error stream.
void show_message(std::string_view text, const MessageBox& box = native_message_box());

// Runs body under the guard: the result of body, or 1 after a failure.
// With verbose (the self-check) the full description also goes to stderr.
int run_guarded(const std::function<int()>& body, bool verbose);
// Fatal signals (segmentation fault, abort, ...) end the same way. The
// handler only does what is safe in a signal handler, so its calls are listed
// with the names as linked (not demangled), and its clock uses the UTC offset
// of the moment of installing.
void install_fatal_signal_handlers(bool verbose);

}  // namespace vextaris::app
