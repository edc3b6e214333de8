#pragma once
// Saving a result card as PNG in the player's pictures folder, the share text
// on the clipboard and the file manager opened on the new file. Everything is
// best effort; only a card that cannot be written counts as a failure, and
// nothing here throws. The sharecard module:
//   card.hpp   the card's pixels and the share text (pure given its sprites
//              and fonts)
//   share.hpp  the card's folder, its file, the clipboard and the file manager
// The pictures folder and the file manager of each system are
// platform/desktop.hpp's.
#include <SDL.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/os.hpp"
#include "sharecard/card.hpp"

namespace vextaris::sharecard {

namespace fs = std::filesystem;

inline constexpr std::string_view APP_FOLDER = "VextarisKORVANE";
inline constexpr std::string_view ENV_SHARE_DIR = "VEXTARIS_SHARE_DIR";

// What a share of the result card gave.
struct ShareResult {
  bool ok = false;                    // the card's file was written
  std::optional<std::string> path;    // the card's file
  std::optional<std::string> folder;  // the folder it went into
  bool copied = false;                // the share text reached the clipboard
};

// xdg-user-dirs writes a few hundred bytes; a larger file is not its.
inline constexpr std::size_t MAX_USER_DIRS_BYTES = 64 * 1024;
// The pictures folder that the text of a user-dirs.dirs file names: the
// first XDG_PICTURES_DIR= line whose value, unquoted and with $HOME replaced
// by home, is an absolute path. Absent when no line gives one.
std::optional<fs::path> pictures_from_user_dirs(std::string_view text, const std::string& home);

// The user's pictures folder; empty when no home folder is known.
fs::path pictures_dir();
fs::path pictures_dir_for(platform::Os os, const platform::EnvLookup& env,
                          const platform::AccountLookup& account = platform::account_home);
// The folder that receives the cards, created; absent when it cannot be made.
std::optional<fs::path> share_dir();
std::optional<fs::path> share_dir_for(platform::Os os, const platform::EnvLookup& env,
                                      const platform::AccountLookup& account = platform::account_home);

// "vextaris-korvane-12345-20240131-235959.png"
std::string card_filename(const json& score, const std::tm& now);
// The card as an opaque PNG in directory (or share_dir()), replacing a file of
// the same name; absent on any failure.
std::optional<fs::path> save_card(SDL_Surface* surface, const std::optional<fs::path>& directory, const json& score,
                                  const std::tm& now);

// Opens the system's file manager on the file without waiting for it; the
// program is started directly with its arguments, never through a shell.
// True when it was started.
bool reveal(const fs::path& path);
// The text on the clipboard; false without a window (the clipboard needs one).
bool copy_text(std::string_view text, bool has_window);

struct ShareOptions {
  std::optional<fs::path> directory;  // in place of the card folder
  bool open_folder = false;
  std::optional<std::tm> now;  // the card's date and the file's time
  bool has_window = false;     // a window exists, so the clipboard can be reached
  // How the file manager is opened; reveal unless replaced.
  std::function<bool(const fs::path&)> reveal;
};
ShareResult share_run(ShareCard& card, const json& run, const std::optional<std::string>& initials,
                      const ShareOptions& options = {});

// The App's sharer: cards drawn with these sprites and fonts, the text copied
// when has_window.
using ShareFn =
    std::function<std::optional<ShareResult>(const json& run, const std::string& initials, bool open_folder)>;
ShareFn make_sharer(render::Sprites& sprites, render::Fonts& fonts, bool has_window);

}  // namespace vextaris::sharecard
