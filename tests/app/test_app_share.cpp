// The game-over share through the App's own sharer: the card lands in the
// share folder and the status line follows it over time.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/state/app.hpp"
#include "app_fixture.hpp"
#include "fake_opener.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using namespace vextaris::app;

namespace {

namespace fs = std::filesystem;

TEST(AppShare, DefaultSharerSavesTheCardAndTheLineFollowsIt) {
  TempDir data, pictures;
  const fs::path folder = pictures.path() / "Bilder" / "VextarisKORVANE";
  ScopedEnv share_dir{"VEXTARIS_SHARE_DIR", folder.string()};
  FakeOpener opener;  // without a window the App asks for the folder to be shown
  App app(nullptr, nullptr, data.path());
  ASSERT_TRUE(app.sharer());
  app.begin_run();
  app.game()->score = 4321;
  app.set_state(State::GAME_OVER);
  app.share_card();
  ASSERT_TRUE(app.share());
  ASSERT_TRUE(app.share()->ok);
  ASSERT_TRUE(app.share()->path);
  EXPECT_EQ(app.share()->folder, folder.string());
  const fs::path file = *app.share()->path;
  EXPECT_EQ(file.parent_path(), folder);
  EXPECT_EQ(file.filename().string().rfind("vextaris-korvane-4321-", 0), 0u);
  platform::SurfacePtr card(IMG_Load(file.c_str()));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->w, 1080);
  EXPECT_EQ(card->h, 1350);
  // No window, no clipboard: the line says only that the card was saved.
  EXPECT_FALSE(app.share()->copied);
  for (const auto& [age, line] : {std::pair{0, "TARJETA GUARDADA"},
                                  {179, "TARJETA GUARDADA"},
                                  {180, "CARPETA: Bilder/VextarisKORVANE"},
                                  {359, "CARPETA: Bilder/VextarisKORVANE"},
                                  {360, ""}}) {
    tick_until(app, app.share()->t0 + age);
    EXPECT_EQ(app.share_message(), std::make_pair(std::string(line), false)) << "age " << age;
  }
  ASSERT_TRUE(opener.wrote());
  EXPECT_EQ(file_text(opener.log()), folder.string() + "\n/dev/null\n");

  // A share folder that cannot be made is the failure line.
  put_file(pictures.path() / "file", "x");
  ScopedEnv blocked{"VEXTARIS_SHARE_DIR", (pictures.path() / "file" / "cards").string()};
  app.share_card();
  EXPECT_EQ(app.share_message(), std::make_pair(std::string("NO SE PUDO CREAR LA IMAGEN"), true));
}

}  // namespace
