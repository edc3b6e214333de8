// A writer killed at any moment leaves the old file or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "core/initials.hpp"
#include "storage/atomic_write.hpp"
#include "storage/json_read.hpp"
#include "temp_dir.hpp"

using namespace vextaris::storage;
namespace fs = std::filesystem;

namespace {

// Versions of very different sizes, so a torn write could not pass for one.
json version(int i) {
  return {{"n", i}, {"pad", std::string(static_cast<std::size_t>(1 + (i * 7919) % 200000), 'a' + i % 26)}};
}
constexpr int VERSIONS = 8;

[[noreturn]] void write_forever(const fs::path& target) {
  for (int i = 0;; i = (i + 1) % VERSIONS) write_json_atomic(target, version(i));
}

}  // namespace

TEST(CrashSafety, KilledWriterNeverLeavesATornFile) {
  TempDir dir;
  const fs::path target = dir.path() / "scores.json";
  std::vector<std::string> texts;
  for (int i = 0; i < VERSIONS; ++i) texts.push_back(*vextaris::core::json_text(version(i)));
  ASSERT_TRUE(write_json_atomic(target, version(0)));

  std::mt19937 rng(12345);
  int mid_write = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) write_forever(target);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<>(0, 20000)(rng)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

    const std::string text = file_text(target);
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end())
        << "round " << round << ": " << text.size() << " bytes match no version";
    EXPECT_FALSE(read_json(target).is_null());

    // At most the one temporary file the writer was busy with; it is never
    // what the target names, so it is simply cleared away.
    int leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name == "scores.json") continue;
      EXPECT_TRUE(name.rfind(".tmp-", 0) == 0 && name.size() > 10 && name.ends_with(".json")) << name;
      ++leftovers;
      fs::remove(e.path());
    }
    EXPECT_LE(leftovers, 1) << "round " << round;
    mid_write += leftovers;
  }
  // Reported, not required: how often a kill landed inside a write.
  RecordProperty("kills_mid_write", mid_write);
}
