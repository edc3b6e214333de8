// The audio object start-up hands the App.
#include <gtest/gtest.h>

#include "app/startup/startup.hpp"
#include "app/state/app.hpp"
#include "audio/audio.hpp"
#include "audio/null_audio.hpp"
#include "fake_opener.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

namespace audio = vextaris::audio;
using vextaris::app::make_audio;

TEST(MakeAudio, GivesTheMixerBackedObjectWithTheSavedChoices) {
  TempDir tmp;
  put_file(tmp.path() / "settings.json", R"({"music": false})");
  auto made = make_audio(true, tmp.path());
  ASSERT_TRUE(dynamic_cast<audio::Audio*>(made.get()));
  EXPECT_FALSE(made->music_enabled);
  EXPECT_FALSE(made->muted);
  const nlohmann::json settings = {{"music", true}};
  EXPECT_TRUE(make_audio(true, tmp.path(), &settings)->music_enabled);

  made->close();

  // The saved flag is read at start (the App saves each change).
  put_file(tmp.path() / "audio.json", R"({"muted": true})");
  EXPECT_TRUE(make_audio(true, tmp.path())->muted);
  const auto silent = make_audio(false, tmp.path());
  EXPECT_TRUE(dynamic_cast<audio::NullAudio*>(silent.get()));
  EXPECT_TRUE(silent->muted);
}

TEST(MakeAudio, WithoutASoundDeviceTheMenusShowSoundAndMusicOff) {
  TempDir tmp;
  put_file(tmp.path() / "asound.conf", "");
  ScopedEnv driver{"SDL_AUDIODRIVER", "alsa"};
  ScopedEnv config{"ALSA_CONFIG_PATH", (tmp.path() / "asound.conf").string()};
  auto made = make_audio(true, tmp.path());
  ASSERT_TRUE(dynamic_cast<audio::Audio*>(made.get()));
  EXPECT_FALSE(made->available());
  EXPECT_FALSE(made->muted);
  EXPECT_TRUE(made->music_enabled);
  vextaris::app::App app(std::move(made), nullptr, tmp.path());
  EXPECT_FALSE(app.panel_view().audio_available);
  EXPECT_FALSE(app.panel_view().audio_muted);
  // The switches still work and are saved, for a start with sound.
  app.activate("sfx");
  EXPECT_TRUE(vextaris::storage::load_muted(tmp.path()));
  app.close();

  // With a device (SDL's dummy one) sound is there from the start.
  ScopedEnv dummy{"SDL_AUDIODRIVER", "dummy"};
  auto heard = make_audio(true, tmp.path());
  EXPECT_TRUE(heard->available());
  heard->close();
  EXPECT_FALSE(make_audio(false, tmp.path())->available());
}
