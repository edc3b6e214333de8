#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

#include "card_fixture.hpp"
#include "fake_opener.hpp"
#include "in_child.hpp"
#include "sharecard/share.hpp"
#include "temp_dir.hpp"

namespace vextaris::sharecard {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

platform::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    const auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}
const platform::AccountLookup NO_ACCOUNT = [] { return std::optional<std::string>(); };

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  return out;
}

TEST(PicturesDir, ReadsTheXdgUserDirsFile) {
  TempDir home;
  const fs::path config = home.path() / "conf";
  fs::create_directories(config);
  const std::string h = home.path().string();
  struct Case {
    const char* name;
    std::optional<std::string> file;  // user-dirs.dirs, absent for none
    fs::path want;
  } cases[] = {
      {"quoted $HOME",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       home.path() / "Bilder"},
      {"relative is ignored", "XDG_PICTURES_DIR=\"Bilder\"\n", home.path() / "Pictures"},
      {"first usable line wins",
       "XDG_PICTURES_DIR=Fotos\n  XDG_PICTURES_DIR = \"/x\"\n\tXDG_PICTURES_DIR=  \"/srv/fotos\"  \n"
       "XDG_PICTURES_DIR=/later\n",
       "/srv/fotos"},
      {"empty value", "XDG_PICTURES_DIR=\"\"\n", home.path() / "Pictures"},
      // The system would read the first as /srv/a and put the card there.
      {"a NUL in the value", "XDG_PICTURES_DIR=\"/srv/a\0b\"\r\nXDG_PICTURES_DIR=\"$HOME/Fotos\"\r\n"s,
       home.path() / "Fotos"},
      {"no file", std::nullopt, home.path() / "Pictures"},
      {"a file too large to be one", "XDG_PICTURES_DIR=/srv/fotos\n" + std::string(MAX_USER_DIRS_BYTES, '#'),
       home.path() / "Pictures"},
  };
  const auto env = env_of({{"HOME", h}, {"XDG_CONFIG_HOME", config.string()}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(config / "user-dirs.dirs");
    if (c.file) put_file(config / "user-dirs.dirs", *c.file);
    EXPECT_EQ(pictures_dir_for(platform::Os::other, env, NO_ACCOUNT), c.want);
  }
  // A link is followed (dotfile managers link it in); a FIFO is not opened, so the share does not hang.
  fs::remove(config / "user-dirs.dirs");
  put_file(home.path() / "dotfiles", "XDG_PICTURES_DIR=\"$HOME/Linked\"\n");
  fs::create_symlink(home.path() / "dotfiles", config / "user-dirs.dirs");
  EXPECT_EQ(pictures_dir_for(platform::Os::other, env, NO_ACCOUNT), home.path() / "Linked");
  fs::remove(config / "user-dirs.dirs");
  ASSERT_EQ(::mkfifo((config / "user-dirs.dirs").c_str(), 0600), 0);
  EXPECT_EQ(pictures_dir_for(platform::Os::other, env, NO_ACCOUNT), home.path() / "Pictures");
  // Without XDG_CONFIG_HOME (or with it empty) the file is in ~/.config.
  fs::create_directories(home.path() / ".config");
  put_file(home.path() / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Imagenes\"\n");
  for (const auto& vars : {std::map<std::string, std::string>{{"HOME", h}},
                           std::map<std::string, std::string>{{"HOME", h}, {"XDG_CONFIG_HOME", ""}}})
    EXPECT_EQ(pictures_dir_for(platform::Os::other, env_of(vars), NO_ACCOUNT), home.path() / "Imagenes");
  // macOS and Windows (the known folder is Windows-only) read no such file.
  EXPECT_EQ(pictures_dir_for(platform::Os::macos, env_of({{"HOME", h}}), NO_ACCOUNT), home.path() / "Pictures");
  EXPECT_EQ(pictures_dir_for(platform::Os::windows, env_of({{"USERPROFILE", "C:\\Users\\ana"}}), NO_ACCOUNT),
            fs::path("C:\\Users\\ana") / "Pictures");
  EXPECT_EQ(pictures_dir_for(platform::Os::other, env_of({}), NO_ACCOUNT), fs::path());
}

// A FIFO in its place once hung the share for ever; a link, as tools that
// manage such settings make, is followed.
TEST(PicturesDir, TheUserDirsFileIsReadOnlyWhenItIsAPlainFile) {
  TempDir home;
  const fs::path config = home.path() / "conf", file = config / "user-dirs.dirs", real = home.path() / "real.dirs";
  fs::create_directories(config);
  put_file(real, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  const auto env = env_of({{"HOME", home.path().string()}, {"XDG_CONFIG_HOME", config.string()}});

  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  const std::string fifo = run_in_child(
      [&]() -> std::string {
        return pictures_dir_for(platform::Os::other, env, NO_ACCOUNT) == home.path() / "Pictures" ? "" : "not Pictures";
      },
      20);
  EXPECT_EQ(fifo, "");

  fs::remove(file);
  fs::create_symlink(real, file);
  EXPECT_EQ(pictures_dir_for(platform::Os::other, env, NO_ACCOUNT), home.path() / "Bilder");
}

TEST(ShareDir, ChosenFolderPicturesOrTheDataFolder) {
  TempDir t;
  const std::string h = t.path().string();
  // VEXTARIS_SHARE_DIR is made with its parents.
  const fs::path chosen = t.path() / "a" / "b";
  EXPECT_EQ(share_dir_for(platform::Os::other, env_of({{"HOME", h}, {"VEXTARIS_SHARE_DIR", chosen.string()}})), chosen);
  EXPECT_TRUE(fs::is_directory(chosen));
  // Below a file it cannot be made: no folder, and no falling back.
  put_file(t.path() / "file", "x");
  EXPECT_EQ(share_dir_for(platform::Os::other,
                          env_of({{"HOME", h}, {"VEXTARIS_SHARE_DIR", (t.path() / "file" / "cards").string()}})),
            std::nullopt);
  // Otherwise the game's folder in the pictures folder.
  const auto vars = env_of({{"HOME", h}, {"XDG_CONFIG_HOME", h + "/none"}, {"XDG_DATA_HOME", h + "/data"}});
  EXPECT_EQ(share_dir_for(platform::Os::other, vars), t.path() / "Pictures" / "VextarisKORVANE");
  // A pictures folder that cannot hold it sends the card to the data folder.
  fs::remove_all(t.path() / "Pictures");
  put_file(t.path() / "Pictures", "not a folder");
  EXPECT_EQ(share_dir_for(platform::Os::other, vars), t.path() / "data" / "VextarisKORVANE");
  EXPECT_TRUE(fs::is_directory(t.path() / "data" / "VextarisKORVANE"));
}

TEST(CardFilename, ScoreLimitedAndLocalTime) {
  const std::tm now = day(31, 1, 2024, 23, 59, 59);
  for (const auto& [score, part] : std::vector<std::pair<json, std::string>>{{12345, "12345"},
                                                                             {1e13, "1000000000000"},
                                                                             {1000000000000LL, "1000000000000"},
                                                                             {-5, "0"},
                                                                             {nullptr, "0"},
                                                                             {"77.9", "77"},
                                                                             {"many", "0"}})
    EXPECT_EQ(card_filename(score, now), "vextaris-korvane-" + part + "-20240131-235959.png") << score.dump();
}

// What happens to the names in one folder from now on, as the kernel reports
// it: each event with its name, its kind and the cookie that pairs the two
// halves of a rename.
class FolderEvents {
 public:
  struct Event {
    std::string name;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
  };
  explicit FolderEvents(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(),
                                      IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~FolderEvents() {
    if (fd_ >= 0) close(fd_);
  }
  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;
  bool ok() const { return fd_ >= 0; }
  // The events so far; the kernel queues each before the call that caused it returns.
  std::vector<Event> take() {
    std::vector<Event> out;
    alignas(inotify_event) char buf[8192];
    for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + n;) {
        inotify_event e;
        std::memcpy(&e, p, sizeof e);
        out.push_back({e.len ? std::string(p + sizeof e) : std::string(), e.mask, e.cookie});
        p += sizeof e + e.len;
      }
    return out;
  }

 private:
  int fd_;
};

class Share : public CardFixture {
 protected:
  TempDir t;
  fs::path folder = t.path() / "cards" / "new";
  ScopedEnv share_env{"VEXTARIS_SHARE_DIR", folder.string()};
  std::tm now = day(31, 1, 2024, 23, 59, 59);

  ShareResult share(const json& run, const std::string& initials, bool window = false) {
    ShareOptions o;
    o.now = now;
    o.has_window = window;
    return share_run(card, run, initials, o);
  }
};

TEST_F(Share, SavesAnOpaquePngOfTheCardWithoutAWindow) {
  const ShareResult r = share(SAMPLE_RUN, "ana");
  ASSERT_TRUE(r.ok);
  const fs::path file = folder / "vextaris-korvane-12345-20240131-235959.png";
  EXPECT_EQ(r.path, file.string());
  EXPECT_EQ(r.folder, folder.string());
  EXPECT_FALSE(r.copied);  // no window, no clipboard
  platform::SurfacePtr back(IMG_Load(file.c_str()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->format->Amask, 0u);
  platform::SurfacePtr back32(SDL_ConvertSurfaceFormat(back.get(), SDL_PIXELFORMAT_RGB888, 0));
  const auto drawn = card.render_card(SAMPLE_RUN, "ana", std::nullopt, now);
  EXPECT_EQ(pixels(back32.get()), pixels(drawn.get()));
}

TEST_F(Share, SameSecondReplacesTheCardAndTheNameTakesTheScore) {
  const ShareResult a = share(SAMPLE_RUN, "ANA");
  const std::string first = file_text(*a.path);
  const ShareResult b = share(SAMPLE_RUN, "BEA");
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(a.path, b.path);
  EXPECT_NE(file_text(*b.path), first);
  EXPECT_EQ(files_in(folder), std::vector<fs::path>{"vextaris-korvane-12345-20240131-235959.png"});
  // The sector in `wave` is not the score.
  fs::remove_all(folder);
  EXPECT_EQ(fs::path(*share({{"score", 5e13}, {"wave", 7}}, "ANA").path).filename(),
            "vextaris-korvane-1000000000000-20240131-235959.png");
  EXPECT_EQ(fs::path(*share({{"wave", 7}}, "ANA").path).filename(), "vextaris-korvane-0-20240131-235959.png");
}

// A crash while a card is written must never leave half a PNG under its
// name: the card is written under another name in the same folder and then
// renamed over the target, which stays as it was until that moment.
TEST_F(Share, TheCardIsWrittenBesideItsNameAndRenamedOverIt) {
  const ShareResult first = share(SAMPLE_RUN, "ANA");
  ASSERT_TRUE(first.ok);
  const fs::path target = *first.path;
  const std::string old_card = file_text(target);
  // A second name for the old card's file: anything written into that file
  // shows through it.
  const fs::path old_file = t.path() / "old-card.png";
  fs::create_hard_link(target, old_file);
  FolderEvents events(folder);
  ASSERT_TRUE(events.ok()) << std::strerror(errno);

  const ShareResult second = share(SAMPLE_RUN, "BEA");
  ASSERT_TRUE(second.ok);
  ASSERT_EQ(second.path, first.path);
  // Compared whole, not printed: they are PNGs.
  EXPECT_TRUE(file_text(old_file) == old_card) << "the old card's file was written into";
  EXPECT_FALSE(fs::equivalent(target, old_file)) << "the card's name still leads to the old file";
  EXPECT_TRUE(file_text(target) != old_card) << "the new card is not under its name";

  // In the folder: another name made, written and closed, then renamed onto
  // the card's name, which is never opened for writing itself.
  std::string temp;
  std::uint32_t moved_from = 0;
  bool written = false, renamed = false;
  for (const FolderEvents::Event& e : events.take()) {
    SCOPED_TRACE(testing::Message() << e.name << " mask 0x" << std::hex << e.mask);
    if (e.name == target.filename()) {
      ASSERT_EQ(e.mask, std::uint32_t{IN_MOVED_TO}) << "the card's own name was written";
      EXPECT_EQ(e.cookie, moved_from);  // the other half of the temporary's rename
      renamed = true;
      continue;
    }
    if (e.mask & IN_CREATE) temp = e.name;
    EXPECT_EQ(e.name, temp) << "only one other name";
    EXPECT_FALSE(renamed) << "after the rename";
    if (e.mask & IN_CLOSE_WRITE) written = true;
    if (e.mask & IN_MOVED_FROM) moved_from = e.cookie;
  }
  EXPECT_FALSE(temp.empty());
  EXPECT_NE(temp, target.filename().string());
  EXPECT_TRUE(written);
  EXPECT_NE(moved_from, 0u);
  EXPECT_TRUE(renamed);
  EXPECT_EQ(files_in(folder), std::vector<fs::path>{target.filename()});  // nothing left behind
}

TEST_F(Share, AFolderThatCannotBeMadeFailsTheShare) {
  put_file(t.path() / "file", "x");
  ScopedEnv below_file{"VEXTARIS_SHARE_DIR", (t.path() / "file" / "cards").string()};
  const ShareResult r = share(SAMPLE_RUN, "ANA");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.path);
  EXPECT_FALSE(r.folder);
  EXPECT_FALSE(r.copied);
}

TEST_F(Share, WithAWindowTheFullTextGoesToTheClipboard) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    platform::WindowPtr w(SDL_CreateWindow("t", 0, 0, 64, 64, SDL_WINDOW_HIDDEN));
    ASSERT_TRUE(w);
    const ShareResult r = share(SAMPLE_RUN, "ANA", true);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.copied);
    char* text = SDL_GetClipboardText();
    EXPECT_EQ(std::string(text), build_share_text(SAMPLE_RUN, true));
    SDL_free(text);
    EXPECT_FALSE(copy_text("x", false));
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  EXPECT_FALSE(copy_text("x", true));  // the video subsystem is down
}

TEST_F(Share, OpensTheFileManagerOnlyWhenAsked) {
  std::vector<fs::path> revealed;
  ShareOptions o;
  o.now = now;
  o.reveal = [&](const fs::path& p) {
    revealed.push_back(p);
    return true;
  };
  const ShareResult quiet = share_run(card, SAMPLE_RUN, "ANA", o);
  EXPECT_TRUE(revealed.empty());
  o.open_folder = true;
  const ShareResult shown = share_run(card, SAMPLE_RUN, "ANA", o);
  ASSERT_EQ(revealed.size(), 1u);
  EXPECT_EQ(revealed[0].string(), *shown.path);
  // A file manager that cannot start changes nothing.
  o.reveal = [](const fs::path&) -> bool { throw std::runtime_error("no file manager"); };
  EXPECT_TRUE(share_run(card, SAMPLE_RUN, "ANA", o).ok);
}

class Reveal : public ::testing::Test {
 protected:
  FakeOpener opener;
  TempDir t;
};

TEST_F(Reveal, StartsTheFileManagerOnTheFolderWithoutAShellOrAZombie) {
  // Shell syntax in the path stays text.
  const fs::path folder = t.path() / "a b;$(touch pwned)";
  fs::create_directories(folder);
  ASSERT_TRUE(reveal(folder / "card.png"));
  ASSERT_TRUE(opener.wrote());
  EXPECT_EQ(file_text(opener.log()), folder.string() + "\n/dev/null\n");
  EXPECT_FALSE(fs::exists(t.path() / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
  // The middle process is reaped and the file manager is not ours to wait for.
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(Reveal, FalseWhenThereIsNoFileManager) {
  fs::remove(opener.bin() / "xdg-open");
  EXPECT_FALSE(reveal(t.path() / "card.png"));
  // A file that is there but cannot run is no file manager either.
  put_file(opener.bin() / "xdg-open", "#!/bin/sh\n");
  fs::permissions(opener.bin() / "xdg-open", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(reveal(t.path() / "card.png"));
}

}  // namespace
}  // namespace vextaris::sharecard
