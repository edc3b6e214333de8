// The audio object start-up hands the App.
#include <gtest/gtest.h>

#include "app/startup.hpp"
#include "audio/audio.hpp"
#include "audio/null_audio.hpp"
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
