#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "app/crash.hpp"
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

}  // namespace

// Outside the anonymous namespace so the crash log can name it.
[[gnu::noinline]] int deep_failure_in_startup() { throw std::runtime_error("the mixer caught fire"); }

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
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE}) {
    DataDirGuard g;
    const pid_t pid = fork();
    if (pid == 0) {
      freopen("/dev/null", "w", stderr);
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
    ASSERT_TRUE(WIFEXITED(st)) << sig;
    EXPECT_EQ(WEXITSTATUS(st), 1);
    const std::string log = g.log();
    EXPECT_EQ(entries(log), 1) << log;
    EXPECT_NE(log.find(sig == SIGSEGV   ? "SIGSEGV: "
                       : sig == SIGABRT ? "SIGABRT: "
                                        : "SIGFPE: "),
              std::string::npos)
        << log;
  }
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
