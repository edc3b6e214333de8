#include <gtest/gtest.h>

#include <map>

#include "storage/data_dir.hpp"

using namespace vextaris;
using platform::Os;

namespace {
platform::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}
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
      // The override wins everywhere and is used unchanged, even when relative.
      {Os::other, {{"HOME", "/home/ana"}, {"VEXTARIS_DATA_DIR", "rel/dir"}}, "rel/dir"},
      {Os::windows, {{"VEXTARIS_DATA_DIR", "D:/games"}}, "D:/games"},
      {Os::other, {{"HOME", "/home/ana"}, {"VEXTARIS_DATA_DIR", ""}}, "/home/ana/.local/share/VextarisKORVANE"},
  };
  for (const auto& c : cases) EXPECT_EQ(storage::data_dir_for(c.os, env_of(c.env)).generic_string(), c.want);
}

TEST(DataDir, ReadsTheEnvironmentOnEveryCall) {
  setenv("VEXTARIS_DATA_DIR", "/tmp/first", 1);
  EXPECT_EQ(storage::data_dir(), "/tmp/first");
  setenv("VEXTARIS_DATA_DIR", "/tmp/second", 1);
  EXPECT_EQ(storage::data_dir(), "/tmp/second");
  EXPECT_EQ(storage::path("scores.json"), "/tmp/second/scores.json");
  EXPECT_EQ(storage::path("scores.json", "/elsewhere"), "/elsewhere/scores.json");
  unsetenv("VEXTARIS_DATA_DIR");
}
