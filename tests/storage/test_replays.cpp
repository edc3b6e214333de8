#include <gtest/gtest.h>

#include <fstream>

#include "storage/records.hpp"
#include "storage/replays.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::storage;
namespace fs = std::filesystem;

TEST(ReplayNames, OnlyPlainNamesOfTheFolderPass) {
  struct Case {
    std::string_view name;
    bool ok;
  } cases[] = {
      {"last.vxr", true},      {"20261221-190501-3f2a.vxr", true},
      {"a_b.vxr", true},       {".vxr", false},
      {"last", false},         {"../scores.vxr", false},
      {"sub/last.vxr", false}, {"/tmp/x.vxr", false},
      {"LAST.vxr", false},     {"last.vxr.tmp", false},
      {"a\\b.vxr", false},     {std::string_view("a\0b.vxr", 7), false},
  };
  for (const auto& c : cases) EXPECT_EQ(replay_name_ok(c.name), c.ok) << c.name;
  EXPECT_TRUE(replay_name_ok(std::string(REPLAY_NAME_MAX - 4, 'a') + ".vxr"));
  EXPECT_FALSE(replay_name_ok(std::string(REPLAY_NAME_MAX - 3, 'a') + ".vxr"));
}

TEST(ReplayNames, AScoreRowKeepsAPlainReplayNameAndDropsAnyOther) {
  json row = {{"name", "ABC"}, {"score", 100}, {"replay", "run-1.vxr"}};
  ASSERT_TRUE(clean_entry(row));
  EXPECT_EQ(clean_entry(row)->replay, "run-1.vxr");
  EXPECT_EQ(to_json(*clean_entry(row))["replay"], "run-1.vxr");
  row["replay"] = "../../.ssh/id_rsa";
  EXPECT_EQ(clean_entry(row)->replay, "");
  EXPECT_FALSE(to_json(*clean_entry(row)).contains("replay"));
  row["replay"] = 7;
  EXPECT_EQ(clean_entry(row)->replay, "");
}

TEST(ReplayFiles, ReadsWhatWasWrittenAndNamesWhyAFileCannotBeWatched) {
  TempDir dir;
  fs::create_directories(replays_folder(dir.path()));
  core::Replay r;
  r.seed = 77;
  r = core::autopilot_replay(r, 120);
  const std::vector<std::uint8_t> bytes = core::write_replay(r);
  auto put = [&](std::string_view name, std::string_view data) {
    std::ofstream(replays_folder(dir.path()) / std::string(name), std::ios::binary) << data;
  };
  put("good.vxr", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  put("half.vxr", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size() / 2));
  put("big.vxr", std::string(core::REPLAY_MAX_BYTES + 1, 'x'));
  fs::create_directories(replays_folder(dir.path()) / "dir.vxr");

  const core::ReplayRead good = load_replay("good.vxr", dir.path());
  ASSERT_TRUE(good.replay);
  EXPECT_EQ(good.replay->claimed, r.claimed);
  EXPECT_EQ(load_replay("half.vxr", dir.path()).error, core::ReplayError::truncated);
  EXPECT_EQ(load_replay("big.vxr", dir.path()).error, core::ReplayError::too_big);
  EXPECT_EQ(load_replay("dir.vxr", dir.path()).error, core::ReplayError::missing);
  EXPECT_EQ(load_replay("gone.vxr", dir.path()).error, core::ReplayError::missing);
  EXPECT_EQ(load_replay("../replays/good.vxr", dir.path()).error, core::ReplayError::missing);
  EXPECT_EQ(core::replay_error_text(core::ReplayError::missing), "REPETICION NO ENCONTRADA");
}
