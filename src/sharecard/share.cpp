/*
 * Saves a rendered card as a PNG, copies its sentence to the clipboard and shows the file in its
 * folder. share_run drives the sequence, and only the saved file decides success; the clipboard
 * and the file manager are extras whose failure is swallowed. The folder is found by
 * share_dir_for, which tries the environment's choice, then the pictures folder, then the game's
 * data folder. Failures come back as empty results, since the public steps that touch the system
 * catch exceptions themselves.
 */
#include "sharecard/share.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <system_error>

#include "platform/desktop.hpp"
#include "platform/files.hpp"
#include "storage/data_dir.hpp"

namespace vextaris::sharecard {

namespace {

std::string_view strip_quotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

std::string replace_all(std::string_view text, std::string_view what, std::string_view with) {
  std::string out;
  std::size_t at = 0;
  // The search resumes after each match and never looks at inserted text, so a home path that
  // itself contains $HOME cannot loop. what must not be empty, or at would never advance.
  for (std::size_t hit; (hit = text.find(what, at)) != std::string_view::npos; at = hit + what.size()) {
    out.append(text.substr(at, hit - at));
    out.append(with);
  }
  out.append(text.substr(at));
  return out;
}

bool make_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories returns false for a folder that already exists, so the outcome is read from
  // the disk instead.
  return fs::is_directory(folder, ec);
}

}  // namespace

// The first usable line wins. With home /home/u, the value "$HOME/Fotos" in quotes gives
// /home/u/Fotos; an empty or relative value is passed over and the search goes on.
std::optional<fs::path> pictures_from_user_dirs(std::string_view text, const std::string& home) {
  constexpr std::string_view key = "XDG_PICTURES_DIR=";
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = trim_blanks(text.substr(0, end));
    // The last line may lack its newline; end is then the size of the text, and the limit keeps
    // remove_prefix within bounds.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.substr(0, key.size()) != key) continue;
    const std::string value = replace_all(strip_quotes(trim_blanks(line.substr(key.size()))), "$HOME", home);
    // A NUL ends the path where the system reads it: the card would land elsewhere.
    if (value.find('\0') != std::string::npos) continue;
    if (!value.empty() && fs::path(value).is_absolute()) return fs::path(value);
  }
  return std::nullopt;
}

fs::path pictures_dir_for(platform::Os os, const platform::EnvLookup& env, const platform::AccountLookup& account) {
  const std::optional<std::string> home = platform::home_dir(os, env, account);
  if (os == platform::Os::windows) {
    if (auto known = platform::known_pictures_folder()) return *known;
    if (auto profile = platform::non_empty(env("USERPROFILE"))) return fs::path(*profile) / "Pictures";
    return home ? fs::path(*home) / "Pictures" : fs::path();
  }
  // An empty path means no pictures folder, and share_dir_for then moves on to the data folder.
  if (!home) return {};
  if (os == platform::Os::other) {
    const fs::path config = platform::non_empty(env("XDG_CONFIG_HOME")).value_or(*home + "/.config");
    // The user's own file, so a link is fine; a FIFO or a giant is not.
    std::string dirs;
    platform::read_plain_file(config / "user-dirs.dirs", MAX_USER_DIRS_BYTES, dirs, platform::Links::follow);
    // With no usable entry the plain Pictures folder under home is used.
    if (auto named = pictures_from_user_dirs(dirs, *home)) return *named;
  }
  return fs::path(*home) / "Pictures";
}

fs::path pictures_dir() { return pictures_dir_for(platform::current_os(), platform::process_env); }

std::optional<fs::path> share_dir_for(platform::Os os, const platform::EnvLookup& env,
                                      const platform::AccountLookup& account) {
  try {
    if (auto chosen = platform::non_empty(env(ENV_SHARE_DIR))) {
      if (make_folder(*chosen)) return fs::path(*chosen);
      // A folder the user chose is binding: if it cannot be made, the search stops instead of
      // saving somewhere unexpected.
      return std::nullopt;
    }
    if (const fs::path pictures = pictures_dir_for(os, env, account); !pictures.empty()) {
      const fs::path folder = pictures / APP_FOLDER;
      if (make_folder(folder)) return folder;
    }
    // No pictures folder to be had: the game's own data folder keeps the card.
    const fs::path data = storage::data_dir_for(os, env, account);
    if (storage::create_private_folders(data)) return data;
  } catch (...) {
  }
  return std::nullopt;
}

std::optional<fs::path> share_dir() { return share_dir_for(platform::current_os(), platform::process_env); }

std::string card_filename(const json& score, const std::tm& now) {
  char stamp[32];
  // When strftime returns 0 the buffer's contents are unspecified, so it is emptied before use.
  if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now) == 0) stamp[0] = '\0';
  // Two cards with the same score in the same second share a name, and save_card then replaces the
  // first.
  return "vextaris-korvane-" + std::to_string(_to_int(score, 0, 1000000000000LL)) + "-" + stamp + ".png";
}

std::optional<fs::path> save_card(SDL_Surface* surface, const std::optional<fs::path>& directory, const json& score,
                                  const std::tm& now) {
  if (!surface) return std::nullopt;
  try {
    const std::optional<fs::path> folder = directory ? directory : share_dir();
    if (!folder || !make_folder(*folder)) return std::nullopt;
    const std::string name = card_filename(score, now);
    const fs::path target = *folder / name;
    // The temporary file sits in the same folder so the rename need not cross file systems.
    const fs::path part = *folder / ("." + name + ".part");
    // Three channels, so the file carries no alpha at all.
    platform::SurfacePtr rgb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0));
    if (!rgb) return std::nullopt;
    std::error_code ec;
    // Written beside the target and renamed over it: a card of the same name
    // is replaced whole or not at all.
    if (IMG_SavePNG(rgb.get(), part.string().c_str()) != 0) {
      // ec only keeps a failed clean-up from throwing; its value is ignored.
      fs::remove(part, ec);
      return std::nullopt;
    }
    fs::rename(part, target, ec);
    if (ec) {
      fs::remove(part, ec);
      return std::nullopt;
    }
    return target;
  } catch (...) {
    return std::nullopt;
  }
}

bool reveal(const fs::path& path) {
  try {
    return platform::reveal_in_file_manager(fs::absolute(path).lexically_normal());
  } catch (...) {
    return false;
  }
}

bool copy_text(std::string_view text, bool has_window) {
  if (!has_window || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  try {
    // The view is copied because SDL needs a terminating NUL.
    return SDL_SetClipboardText(std::string(text).c_str()) == 0;
  } catch (...) {
    return false;
  }
}

ShareResult share_run(ShareCard& card, const json& run, const std::optional<std::string>& initials,
                      const ShareOptions& options) {
  ShareResult result;
  std::optional<fs::path> path;
  try {
    // Taken once, so the date on the card and the stamp in the file name agree.
    const std::tm now = options.now ? *options.now : local_now();
    const platform::SurfacePtr surface = card.render_card(run, initials, std::nullopt, now);
    // Indexing a const JSON object by a missing key is undefined, so presence is checked first.
    const json score = run.is_object() && run.contains("score") ? run["score"] : json(0);
    path = save_card(surface.get(), options.directory, score, now);
    if (!path) return result;
    result.ok = true;
    result.path = path->string();
    result.folder = path->parent_path().string();
  } catch (...) {
    // ok may already be set when a path conversion throws, so a fresh result is returned.
    return ShareResult{};
  }
  try {
    result.copied = copy_text(build_share_text(run, true), options.has_window);
  } catch (...) {
  }
  if (options.open_folder) {
    try {
      // A reveal supplied in the options replaces the default one.
      options.reveal ? options.reveal(*path) : reveal(*path);
    } catch (...) {
    }
  }
  return result;
}

ShareFn make_sharer(render::Sprites& sprites, render::Fonts& fonts, bool has_window) {
  // Shared because a ShareCard cannot be copied while the lambda can: all copies use one card and
  // its cached logos. The card holds references, so sprites and fonts must outlive every copy.
  auto card = std::make_shared<ShareCard>(sprites, fonts);
  return [card, has_window](const json& run, const std::string& initials, bool open_folder) {
    ShareOptions options;
    options.open_folder = open_folder;
    options.has_window = has_window;
    return std::optional<ShareResult>(share_run(*card, run, initials, options));
  };
}

}  // namespace vextaris::sharecard
