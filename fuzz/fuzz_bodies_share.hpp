#pragma once
// The user-dirs.dirs file that names the pictures folder the share card goes
// into: its text, and the file as the share reads it. The seed corpus is
// replayed through this body by the test suite.
#include <optional>
#include <string>

#include "fuzz_check.hpp"
#include "sharecard/share.hpp"

namespace vextaris::fuzz {

inline constexpr const char* PILOT_HOME = "/home/pilot";

inline void user_dirs_body(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = as_text(data, size);
  // A home that holds the word itself: one pass of replacement, no loop.
  for (const std::string home : {PILOT_HOME, "/srv/$HOME/x$HOME"}) {
    const std::optional<fs::path> got = sharecard::pictures_from_user_dirs(text, home);
    if (!got) continue;
    const std::string s = got->string();
    require(got->is_absolute() && s.front() == '/', "the folder is absolute");
    require(s.find('\0') == std::string::npos, "the folder has no NUL");
    require(s.find('\n') == std::string::npos, "the folder comes from one line");
    if (home == PILOT_HOME) require(s.find("$HOME") == std::string::npos, "every $HOME is replaced");
  }
  // Through the file: the same folder, else Pictures in the home folder.
  put_file("user-dirs.dirs", data, size);
  const auto env = [](std::string_view name) -> std::optional<std::string> {
    if (name == "HOME") return PILOT_HOME;
    if (name == "XDG_CONFIG_HOME") return scratch().string();
    return std::nullopt;
  };
  const fs::path want =
      size <= sharecard::MAX_USER_DIRS_BYTES
          ? sharecard::pictures_from_user_dirs(text, PILOT_HOME).value_or(fs::path(PILOT_HOME) / "Pictures")
          : fs::path(PILOT_HOME) / "Pictures";
  require(sharecard::pictures_dir_for(platform::Os::other, env, [] { return std::optional<std::string>(); }) == want,
          "the file reads as its text");
}

}  // namespace vextaris::fuzz
