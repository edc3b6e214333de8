// A writer killed at any moment leaves the old file or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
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

bool temp_name(const std::string& name) {
  return name.size() == 26 && name.starts_with(".tmp-") && name.ends_with(".json");
}

}  // namespace

TEST(CrashSafety, KilledWritersLeaveWholeFilesAndTheNextRunClearsTheirLeftovers) {
  TempDir dir;
  const fs::path target = dir.path() / "scores.json";
  std::vector<std::string> texts;
  for (int i = 0; i < VERSIONS; ++i) texts.push_back(*vextaris::core::json_text(version(i)));
  // Not written through write_json_atomic: this process's first write into
  // the folder is the next run's, after the kills.
  put_file(target, texts[0]);

  std::mt19937 rng(12345);
  std::set<std::string> leftovers;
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

    // At most the one temporary file the writer was busy with, never what
    // the target names. They stay, as they would in a real data folder.
    int added = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name == "scores.json") continue;
      EXPECT_TRUE(temp_name(name)) << name;
      added += leftovers.insert(name).second ? 1 : 0;
    }
    EXPECT_LE(added, 1) << "round " << round;
  }
  // Reported, not required: how often a kill landed inside a write.
  RecordProperty("kills_mid_write", static_cast<int>(leftovers.size()));

  // An hour later the game starts again. One planted leftover, so there is
  // always something to clear whatever the kills hit.
  leftovers.insert(".tmp-00000000deadbeef.json");
  put_file(dir.path() / ".tmp-00000000deadbeef.json", "{\"n\": ");
  const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& name : leftovers) fs::last_write_time(dir.path() / name, hour_ago);
  // Not ours, or maybe being written by a second copy right now: kept.
  const std::vector<std::string> kept = {".tmp-0123456789abcdef.json", ".tmp-0123456789ABCDEF.json",
                                         ".tmp-notours.json", "notes.tmp-0123456789abcdef.json",
                                         ".tmp-0123456789abcdef.json.bak"};
  for (const auto& name : kept) {
    put_file(dir.path() / name, "x");
    if (name != kept[0]) fs::last_write_time(dir.path() / name, hour_ago);
  }

  ASSERT_TRUE(write_json_atomic(target, version(1)));
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(dir.path() / name)) << name << " survived";
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name << " was removed";
  EXPECT_EQ(file_text(target), texts[1]);
}
