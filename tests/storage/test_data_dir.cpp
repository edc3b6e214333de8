/*
 * Checks which folder holds the game's data and who may open it. The first two tests feed tables
 * of made-up variables and home folders to data_dir_for, so they cover all three systems' rules on
 * one machine; the third sets the real environment and calls data_dir and path. The last two work
 * on real folders inside a TempDir and read back modes and owners. Those that check modes for new
 * folders clear the umask first, so a 0700 they find was asked for by the storage code and not
 * left over from the caller's umask.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

#include "storage/data_dir.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using platform::Os;
namespace fs = std::filesystem;

namespace {
// The map is captured by value, so the lookup stays valid after the caller's map is gone. An unset
// name gives nullopt while a variable set to "" gives an empty string; the tables below rely on
// the two being told apart.
platform::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// Stands in for the password database; nullopt means that the account has no home there.
platform::AccountLookup account_of(std::optional<std::string> home) {
  return [home] { return home; };
}

// "0700" and the like; "none" when the path is not there.
std::string mode_of(const fs::path& p) {
  // stat follows links, so for a link this is the mode of its target.
  struct stat st {};
  if (stat(p.c_str(), &st) != 0) return "none";
  char text[8];
  // The mask drops the file type bits and keeps the special bits next to the permissions, so a
  // sticky 0700 folder would read "1700" and not pass for "0700".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return text;
}

// Files and folders made while the umask lets everything through.
struct OpenUmask {
  // umask can only be read by setting it, so this one call both clears it and yields the value
  // that the destructor puts back. With 0 in force, a plain mkdir with 0777 would really give
  // 0777.
  mode_t saved = umask(0);
  ~OpenUmask() { umask(saved); }
};
}  // namespace

TEST(DataDir, FollowsEachSystemsConvention) {
  struct Case {
    Os os;
    std::map<std::string, std::string> env;
    std::string want;
  } cases[] = {
      {Os::other, {{"HOME", "/home/ana"}}, "/home/ana/.local/share/VextarisKORVANE"},
      {Os::other, {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", ""}}, "/home/ana/.local/share/VextarisKORVANE"},
      {Os::other, {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/xdg"}}, "/xdg/VextarisKORVANE"},
      {Os::macos,
       {{"HOME", "/Users/ana"}, {"XDG_DATA_HOME", "/xdg"}},
       "/Users/ana/Library/Application Support/VextarisKORVANE"},
      {Os::windows, {{"USERPROFILE", "C:/Users/ana"}, {"APPDATA", "C:/Roam"}}, "C:/Roam/VextarisKORVANE"},
      {Os::windows, {{"USERPROFILE", "C:/Users/ana"}, {"APPDATA", ""}}, "C:/Users/ana/AppData/Roaming/VextarisKORVANE"},
      {Os::windows, {{"APPDATA", "\\\\server\\roam"}}, "\\\\server\\roam/VextarisKORVANE"},
      // The override wins everywhere and is used unchanged, even when relative.
      {Os::other, {{"HOME", "/home/ana"}, {"VEXTARIS_DATA_DIR", "rel/dir"}}, "rel/dir"},
      {Os::windows, {{"VEXTARIS_DATA_DIR", "D:/games"}}, "D:/games"},
      {Os::other, {{"HOME", "/home/ana"}, {"VEXTARIS_DATA_DIR", ""}}, "/home/ana/.local/share/VextarisKORVANE"},
  };
  // The account's home is set in every case and appears in no expected path, so a case that fell
  // through to it despite a usable variable would fail.
  for (const auto& c : cases)
    EXPECT_EQ(storage::data_dir_for(c.os, env_of(c.env), account_of("/home/pw")).generic_string(), c.want);
}

// An empty or relative HOME once put the folder wherever the game was started.
TEST(DataDir, EmptyOrRelativeValuesFallBackToAnAbsoluteFolder) {
  // The user id keeps two users apart in a temporary folder they share. The Windows cases expect
  // the plain name, without it.
  const std::string own_tmp = "VextarisKORVANE-" + std::to_string(getuid());
  struct Case {
    Os os;
    std::map<std::string, std::string> env;
    std::optional<std::string> account;  // the password database's home
    std::string want;
  } cases[] = {
      {Os::other, {{"HOME", ""}}, "/home/pw", "/home/pw/.local/share/VextarisKORVANE"},
      {Os::other, {{"HOME", "games"}}, "/home/pw", "/home/pw/.local/share/VextarisKORVANE"},
      {Os::other, {{"XDG_DATA_HOME", "rel/xdg"}}, "/home/pw", "/home/pw/.local/share/VextarisKORVANE"},
      {Os::other, {{"HOME", ""}, {"VEXTARIS_DATA_DIR", ""}}, "/home/pw", "/home/pw/.local/share/VextarisKORVANE"},
      {Os::macos, {{"HOME", ""}}, "/Users/pw", "/Users/pw/Library/Application Support/VextarisKORVANE"},
      // No home anywhere: a folder of the user's own in the temporary folder.
      {Os::other, {{"HOME", ""}, {"XDG_DATA_HOME", ""}}, std::nullopt, "/tmp/" + own_tmp},
      {Os::other, {{"HOME", ""}}, "", "/tmp/" + own_tmp},
      {Os::other, {{"HOME", ""}}, "pw", "/tmp/" + own_tmp},
      {Os::other, {{"HOME", ""}, {"TMPDIR", "/scratch"}}, std::nullopt, "/scratch/" + own_tmp},
      {Os::other, {{"HOME", ""}, {"TMPDIR", "scratch"}}, std::nullopt, "/tmp/" + own_tmp},
      {Os::macos, {}, std::nullopt, "/tmp/" + own_tmp},
      {Os::windows,
       {{"USERPROFILE", ""}, {"APPDATA", ""}},
       "C:/Users/pw",
       "C:/Users/pw/AppData/Roaming/VextarisKORVANE"},
      {Os::windows,
       {{"USERPROFILE", "ana"}, {"APPDATA", "Roaming"}, {"TEMP", "C:\\Temp"}},
       std::nullopt,
       "C:\\Temp/VextarisKORVANE"},
      {Os::windows, {{"TEMP", "Temp"}, {"TMP", "D:/tmp"}}, std::nullopt, "D:/tmp/VextarisKORVANE"},
  };
  for (const auto& c : cases) {
    // The sources are tried in turn and a relative value counts as absent. With HOME "", no
    // account home and TMPDIR "scratch", nothing usable is left and the result is /tmp plus
    // own_tmp; with TEMP "Temp" and TMP "D:/tmp", TEMP is passed over and TMP is taken.
    const fs::path got = storage::data_dir_for(c.os, env_of(c.env), account_of(c.account));
    EXPECT_EQ(got.generic_string(), c.want) << ::testing::PrintToString(c.env);
  }
  // With the system's own password database.
  EXPECT_TRUE(storage::data_dir_for(Os::other, env_of({{"HOME", ""}})).is_absolute());
}

// Uses the process's real environment. Two different values in a row would expose a folder
// remembered from the first call.
TEST(DataDir, ReadsTheEnvironmentOnEveryCall) {
  setenv("VEXTARIS_DATA_DIR", "/tmp/first", 1);
  EXPECT_EQ(storage::data_dir(), "/tmp/first");
  setenv("VEXTARIS_DATA_DIR", "/tmp/second", 1);
  EXPECT_EQ(storage::data_dir(), "/tmp/second");
  EXPECT_EQ(storage::path("scores.json"), "/tmp/second/scores.json");
  EXPECT_EQ(storage::path("scores.json", "/elsewhere"), "/elsewhere/scores.json");
  // The variable overrides every other source, so left set it would steer later tests in this
  // process.
  unsetenv("VEXTARIS_DATA_DIR");
}

TEST(DataDir, NewFoldersAreTheOwnersAlone) {
  TempDir tmp;
  OpenUmask open_umask;
  const fs::path shared = tmp.path() / "shared";
  fs::create_directory(shared);
  // Under the cleared umask the folder could be open to all; a fixed 0755, different from 0700,
  // makes a change by the code under test visible below.
  chmod(shared.c_str(), 0755);

  // The trailing slash gives the path an empty last part, which must not count as a failure. Both
  // missing levels are made, and both must be private, not just the innermost.
  EXPECT_TRUE(storage::create_private_folders(shared / "a" / "b/"));
  EXPECT_EQ(mode_of(shared / "a"), "0700");
  EXPECT_EQ(mode_of(shared / "a" / "b"), "0700");
  EXPECT_EQ(mode_of(shared), "0755") << "a folder that was there stays as it was";
  EXPECT_TRUE(storage::create_private_folders(shared / "a"));

  // A plain file blocks the path both as its last part and in its middle. The call must report
  // this with false and not take "it exists" for success.
  put_file(shared / "file", "x");
  EXPECT_FALSE(storage::create_private_folders(shared / "file"));
  EXPECT_FALSE(storage::create_private_folders(shared / "file" / "data"));

  // The first save is what usually makes the data folder.
  const fs::path data = tmp.path() / "home" / "VextarisKORVANE";
  // Neither "home" nor the folder below it exists yet, so a single save has to make both.
  ASSERT_TRUE(storage::save_muted(true, data));
  EXPECT_EQ(mode_of(tmp.path() / "home"), "0700");
  EXPECT_EQ(mode_of(data), "0700");
}

// Anyone may make <temp>/VextarisKORVANE-<uid> first, open to all, and read or
// replace what the game keeps there.
TEST(DataDir, ATemporaryFolderThatIsNotTheUsersAloneIsNeverUsed) {
  constexpr uid_t OTHER = 65534;
  const std::string name = "VextarisKORVANE-" + std::to_string(getuid());
  struct Case {
    const char* what;
    std::function<bool(const fs::path&)> plant;  // false when it cannot be made here
  } cases[] = {
      {"another user's, open to all",
       [](const fs::path& p) {
         // mkdir's mode is cut by the umask, so chmod is needed to get exactly 0777.
         return mkdir(p.c_str(), 0777) == 0 && chmod(p.c_str(), 0777) == 0 && chown(p.c_str(), OTHER, OTHER) == 0;
       }},
      {"another user's, closed",
       [](const fs::path& p) { return mkdir(p.c_str(), 0700) == 0 && chown(p.c_str(), OTHER, OTHER) == 0; }},
      {"ours, open to the group",
       [](const fs::path& p) { return mkdir(p.c_str(), 0770) == 0 && chmod(p.c_str(), 0770) == 0; }},
      {"a link to a folder of ours",
       [](const fs::path& p) {
         // The target is ours and 0700, so a check that followed the link would accept it. Only
         // looking at the link itself tells the two apart.
         return mkdir((p.string() + ".real").c_str(), 0700) == 0 &&
                symlink((p.string() + ".real").c_str(), p.c_str()) == 0;
       }},
      {"a file", [](const fs::path& p) { return (put_file(p, "x"), fs::is_regular_file(p)); }},
  };
  // The state a folder must be in to be used. lstat makes a link fail the folder test whatever it
  // points to.
  const auto own_alone = [](const fs::path& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0777) == 0700;
  };
  // Each case gets its own temporary folder, so nothing planted or chosen in one case can affect
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const auto env = env_of({{"HOME", ""}, {"TMPDIR", tmp.path().string()}});
    const fs::path planted = tmp.path() / name;
    ASSERT_TRUE(c.plant(planted));
    struct stat before {};
    // Taken with lstat so that, for the link case, the link itself is compared afterwards and not
    // its target.
    ASSERT_EQ(lstat(planted.c_str(), &before), 0);

    testing::internal::CaptureStderr();
    const fs::path got = storage::data_dir_for(Os::other, env, account_of(std::nullopt));
    const std::string err = testing::internal::GetCapturedStderr();
    // The replacement must be a new private folder beside the planted one, still inside TMPDIR,
    // and the message must name the path that was turned down.
    EXPECT_NE(got, planted);
    EXPECT_EQ(got.parent_path(), tmp.path());
    EXPECT_TRUE(own_alone(got)) << got;
    EXPECT_NE(err.find(planted.string()), std::string::npos) << err;
    // The same folder for the rest of the run, and the planted one untouched.
    EXPECT_EQ(storage::data_dir_for(Os::other, env, account_of(std::nullopt)), got);
    struct stat after {};
    ASSERT_EQ(lstat(planted.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
  }

  // Missing, it is made at once and is ours alone; ours alone, it is used.
  TempDir tmp;
  OpenUmask open_umask;
  const auto env = env_of({{"HOME", ""}, {"TMPDIR", tmp.path().string()}});
  // The first call finds nothing and makes the folder; the second finds that same folder and must
  // accept it, so the ownership check does not reject the game's own work.
  EXPECT_EQ(storage::data_dir_for(Os::other, env, account_of(std::nullopt)), tmp.path() / name);
  EXPECT_TRUE(own_alone(tmp.path() / name));
  EXPECT_EQ(storage::data_dir_for(Os::other, env, account_of(std::nullopt)), tmp.path() / name);
}
