#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "app/startup/crash.hpp"
#include "temp_dir.hpp"

using namespace vextaris::app;

namespace {

// Points the data folder at a temporary one for the test's duration.
struct DataDirGuard {
  TempDir dir;
  std::filesystem::path data = dir.path() / "data";
  DataDirGuard() { setenv("VEXTARIS_DATA_DIR", data.c_str(), 1); }
  ~DataDirGuard() { unsetenv("VEXTARIS_DATA_DIR"); }
  std::string log() const { return file_text(data / "crash.log"); }
};

// Counts entries: each begins with a header line.
int entries(const std::string& log) {
  static const std::regex header(
      R"(^=== \d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Vextaris KORVANE 1\.0\.0  (gcc|clang) \d+\.\d+\.\d+  linux ===$)");
  int n = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) n += std::regex_match(line, header);
  return n;
}

// "0600" and the like; "none" when the path is not there.
std::string mode_of(const std::filesystem::path& p) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return text;
}

// Runs body in a child process with its error stream in err; the child's exit
// status, or 128 + the signal that ended it. The alarm only ends a child that
// hangs (an open blocked on a FIFO), so that the test fails instead of
// stalling.
int in_child(const std::filesystem::path& err, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(60);
    if (!freopen(err.c_str(), "w", stderr)) _exit(99);
    _exit(body());
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// The two ways a run ends with a crash-log entry.
enum class Ending { thrown, fatal_signal };
constexpr Ending ENDINGS[] = {Ending::thrown, Ending::fatal_signal};
const char* name_of(Ending e) { return e == Ending::thrown ? "thrown" : "fatal signal"; }

}  // namespace

// Outside the anonymous namespace so the crash log can name it.
[[gnu::noinline]] int deep_failure_in_startup() { throw std::runtime_error("the mixer caught fire"); }

namespace {
int fail(Ending e) {
  if (e == Ending::thrown) return run_guarded(deep_failure_in_startup, false);
  install_fatal_signal_handlers(false);
  raise(SIGABRT);
  return 7;
}
}  // namespace

TEST(CrashLog, HeaderHasTheFixedGroups) {
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 20, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
  EXPECT_TRUE(std::regex_match(
      crash_header(t),
      std::regex(R"(=== 2026-12-20 09:05:07  Vextaris KORVANE 1\.0\.0  (gcc|clang) [0-9.]+  linux ===)")))
      << crash_header(t);
}

TEST(CrashLog, GuardAppendsAnEntryWithTypeMessageAndCalls) {
  DataDirGuard g;
  std::filesystem::create_directories(g.data);
  put_file(g.data / "crash.log", "an earlier entry\n\n");

  testing::internal::CaptureStderr();
  EXPECT_EQ(run_guarded(deep_failure_in_startup, false), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Vextaris KORVANE se cerro por un error inesperado.\nDetalles: " + (g.data / "crash.log").string() + "\n");

  EXPECT_EQ(run_guarded([]() -> int { throw 42; }, false), 1);
  const std::string log = g.log();
  EXPECT_EQ(log.rfind("an earlier entry\n\n", 0), 0u) << "the log is only appended to";
  EXPECT_EQ(entries(log), 2);
  EXPECT_NE(log.find("std::runtime_error: the mixer caught fire\n"), std::string::npos) << log;
  // The calls are those of the throw, not of the guard.
  EXPECT_NE(log.find("deep_failure_in_startup"), std::string::npos) << log;
  EXPECT_NE(log.find("int: (no message)\n"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 2), "\n\n") << "each entry ends with an empty line";

  // Thrown inside the C++ runtime's own library, where no hook sees it: the
  // entry shows the guard's calls, never those of the earlier throw.
  EXPECT_EQ(run_guarded(deep_failure_in_startup, false), 1);
  const std::size_t before = g.log().size();
  EXPECT_EQ(run_guarded([]() -> int { return std::vector<int>{}.at(1); }, false), 1);
  const std::string last = g.log().substr(before);
  EXPECT_NE(last.find("std::out_of_range: "), std::string::npos) << last;
  EXPECT_EQ(last.find("deep_failure_in_startup"), std::string::npos) << last;
}

TEST(CrashLog, VerboseGuardPrintsTheFullDescriptionToo) {
  DataDirGuard g;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_guarded(deep_failure_in_startup, true), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("std::runtime_error: the mixer caught fire\nCalls"), std::string::npos) << err;
  EXPECT_NE(err.find("Detalles: "), std::string::npos);
}

TEST(CrashLog, UnwritableLogChangesTheSecondLine) {
  TempDir dir;
  const auto blocker = dir.path() / "file";
  std::ofstream(blocker) << "x";
  setenv("VEXTARIS_DATA_DIR", (blocker / "data").c_str(), 1);  // a folder inside a file
  EXPECT_FALSE(write_crash_log({"t", "m", {}}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_guarded(deep_failure_in_startup, false), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Vextaris KORVANE se cerro por un error inesperado.\n"
            "No se pudo escribir el registro de errores.\n");
  unsetenv("VEXTARIS_DATA_DIR");
}

TEST(CrashLog, FatalSignalsWriteTheSameEntry) {
  // A zone without summer time, half an hour off the hour, east of UTC.
  constexpr long OFFSET = 5 * 3600 + 30 * 60;
  auto local_text = [](std::time_t t) {
    t += OFFSET;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(text);
  };
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE}) {
    DataDirGuard g;
    const std::time_t before = std::time(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      freopen("/dev/null", "w", stderr);
      setenv("TZ", "IST-5:30", 1);
      tzset();
      install_fatal_signal_handlers(false);
      if (sig == SIGSEGV) {
        volatile int* nowhere = reinterpret_cast<volatile int*>(std::uintptr_t{16});
        *nowhere = 1;
      }
      raise(sig);
      _exit(7);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(WIFEXITED(st)) << sig;
    EXPECT_EQ(WEXITSTATUS(st), 1);
    const std::string log = g.log();
    EXPECT_EQ(entries(log), 1) << log;
    EXPECT_NE(log.find(sig == SIGSEGV   ? "SIGSEGV: "
                       : sig == SIGABRT ? "SIGABRT: "
                                        : "SIGFPE: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\nCalls (innermost first):\n  "), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 2), "\n\n");
    // The handler reckons the local time itself; it must read as the clock did.
    const std::string when = log.substr(4, 19);
    EXPECT_TRUE(local_text(before) <= when && when <= local_text(after)) << when << " " << local_text(before);
  }
}

// Links lead out of the data folder, a FIFO would block the open for ever:
// the log is written only into a plain file, whichever way the run ends.
TEST(CrashLog, OnlyAPlainFileIsWrittenTo) {
  enum class Obstacle { link_to_a_file, dangling_link, fifo, fifo_being_read, folder };
  const std::pair<Obstacle, const char*> obstacles[] = {{Obstacle::link_to_a_file, "a link to a file outside"},
                                                        {Obstacle::dangling_link, "a link to nothing yet"},
                                                        {Obstacle::fifo, "a FIFO nobody reads"},
                                                        {Obstacle::fifo_being_read, "a FIFO being read"},
                                                        {Obstacle::folder, "a folder"}};
  for (const auto& [obstacle, label] : obstacles)
    for (const Ending ending : ENDINGS) {
      SCOPED_TRACE(std::string(label) + ", " + name_of(ending));
      DataDirGuard g;
      std::filesystem::create_directories(g.data);
      const auto log = g.data / "crash.log", outside = g.dir.path() / "outside.txt";
      int reader = -1;
      switch (obstacle) {
        case Obstacle::link_to_a_file:
          put_file(outside, "not yours\n");
          std::filesystem::create_symlink(outside, log);
          break;
        case Obstacle::dangling_link: std::filesystem::create_symlink(outside, log); break;
        case Obstacle::fifo: ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); break;
        case Obstacle::fifo_being_read:
          ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
          reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
          ASSERT_GE(reader, 0);
          break;
        case Obstacle::folder: std::filesystem::create_directory(log); break;
      }
      const auto err = g.dir.path() / "err";
      EXPECT_EQ(in_child(err, [&] { return fail(ending); }), 1);
      EXPECT_EQ(file_text(err),
                "Vextaris KORVANE se cerro por un error inesperado.\n"
                "No se pudo escribir el registro de errores.\n");
      if (obstacle == Obstacle::link_to_a_file) {
        EXPECT_EQ(file_text(outside), "not yours\n");
      }
      if (obstacle == Obstacle::dangling_link) {
        EXPECT_FALSE(std::filesystem::exists(outside));
      }
      if (reader >= 0) {
        char byte;
        EXPECT_LE(read(reader, &byte, 1), 0) << "nothing reaches the FIFO's reader";
        close(reader);
      }
    }
}

TEST(CrashLog, ANewLogIsTheOwnersAloneWhateverTheUmask) {
  for (const Ending ending : ENDINGS) {
    SCOPED_TRACE(name_of(ending));
    DataDirGuard g;
    EXPECT_EQ(in_child(g.dir.path() / "err",
                       [&] {
                         umask(0);
                         return fail(ending);
                       }),
              1);
    EXPECT_EQ(mode_of(g.data / "crash.log"), "0600");
    EXPECT_EQ(mode_of(g.data), "0700");
    EXPECT_EQ(entries(g.log()), 1);
  }
}

TEST(CrashLog, ControlCharactersInTheMessageAreEscaped) {
  DataDirGuard g;
  const std::string forged = "=== 2026-12-20 09:05:07  Vextaris KORVANE 1.0.0  gcc 12.2.0  linux ===";
  testing::internal::CaptureStderr();
  EXPECT_EQ(
      run_guarded([&]() -> int { throw std::runtime_error("boom\n" + forged + "\nand\r\t\x1b[2J\x7f ñ \\n"); }, true),
      1);
  const std::string err = testing::internal::GetCapturedStderr();
  // A backslash is kept as it is: the log is read by people, not parsed.
  const std::string want = "std::runtime_error: boom\\n" + forged + "\\nand\\x0d\\x09\\x1b[2J\\x7f ñ \\n\nCalls";
  const std::string log = g.log();
  EXPECT_EQ(entries(log), 1) << "a forged header line: " << log;
  EXPECT_NE(log.find(want), std::string::npos) << log;
  EXPECT_NE(err.find(want), std::string::npos) << err;
}

TEST(ShowMessage, UsesTheNativeBoxAndFallsBackToStderr) {
  std::u16string title, text;
  unsigned type = 0;
  auto box = [&](const std::u16string& t, const std::u16string& x, unsigned ty) {
    title = t, text = x, type = ty;
    return true;
  };
  testing::internal::CaptureStderr();
  show_message("SE CERRÓ\nDetalles: x", box);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(title, u"Vextaris KORVANE");
  EXPECT_EQ(text, u"SE CERRÓ\nDetalles: x");
  EXPECT_EQ(type, 16u);

  testing::internal::CaptureStderr();
  show_message("sin caja", [](auto&, auto&, unsigned) -> bool { throw std::runtime_error("no"); });
  show_message("caja rota", [](auto&, auto&, unsigned) { return false; });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "sin caja\ncaja rota\n");
}
