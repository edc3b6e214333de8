#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/os.hpp"
#include "platform/paths.hpp"
#include "temp_dir.hpp"

using namespace vextaris::platform;

TEST(BaseDir, FindsAssetsForBuildTreeInstallAndPackage) {
  TempDir tmp;
  const fs::path root = tmp.path();
  // A build tree: assets beside the program.
  fs::create_directories(root / "build" / "assets");
  EXPECT_EQ(base_dir_for(root / "build", ""), root / "build");
  // An installed copy: bin/ and share/vextaris/assets.
  fs::create_directories(root / "usr" / "bin");
  fs::create_directories(root / "usr" / "share" / "vextaris" / "assets");
  EXPECT_EQ(base_dir_for(root / "usr" / "bin", ""), root / "usr" / "share" / "vextaris");
  // A package that unpacks into a folder wins when it holds vextaris/.
  fs::create_directories(root / "unpack" / "vextaris");
  EXPECT_EQ(base_dir_for(root / "build", root / "unpack"), root / "unpack" / "vextaris");
  // An unpack folder without it changes nothing; nothing found: the program's folder.
  EXPECT_EQ(base_dir_for(root / "build", root / "usr"), root / "build");
  EXPECT_EQ(base_dir_for(root / "nowhere", ""), root / "nowhere");
}

TEST(BaseDir, AssetPathJoinsUnderAssets) {
  EXPECT_EQ(asset_path({"sprites", "player.png"}), base_dir() / "assets" / "sprites" / "player.png");
}

TEST(Environment, SetEnvLeavesAnExistingValueUnlessToldToReplaceIt) {
  using vextaris::platform::process_env;
  using vextaris::platform::set_env;
  constexpr const char* NAME = "VEXTARIS_TEST_SET_ENV";
  unsetenv(NAME);
  EXPECT_TRUE(set_env(NAME, "first", false));
  EXPECT_EQ(process_env(NAME), "first");
  EXPECT_TRUE(set_env(NAME, "second", false));
  EXPECT_EQ(process_env(NAME), "first");
  EXPECT_TRUE(set_env(NAME, "third", true));
  EXPECT_EQ(process_env(NAME), "third");
  unsetenv(NAME);
}
