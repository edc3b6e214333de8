#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "app/backdrop_app.hpp"
#include "audio/null_audio.hpp"

using namespace vextaris;
using namespace vextaris::app;

// F11 and Alt+Enter switch once per press: a held key's repeats do nothing.
TEST(BackdropApp, FullscreenKeysIgnoreKeyRepeat) {
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    Uint8 repeat;
    bool toggles;
  } cases[] = {
      {SDLK_F11, KMOD_NONE, 0, true},       {SDLK_F11, KMOD_NONE, 1, false},     {SDLK_RETURN, KMOD_LALT, 0, true},
      {SDLK_RETURN, KMOD_RALT, 0, true},    {SDLK_KP_ENTER, KMOD_LALT, 0, true}, {SDLK_RETURN, KMOD_LALT, 1, false},
      {SDLK_KP_ENTER, KMOD_RALT, 1, false}, {SDLK_RETURN, KMOD_NONE, 0, false},  {SDLK_F10, KMOD_NONE, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.key) << " mod " << c.mod << " repeat " << int{c.repeat});
    BackdropApp app(std::make_unique<audio::NullAudio>(false), nullptr, "auto", nullptr, std::nullopt);
    app.dirty = false;
    app.last_ts = 500;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = c.key;
    e.key.keysym.mod = c.mod;
    e.key.repeat = c.repeat;
    app.handle_event(e);
    EXPECT_EQ(app.fullscreen(), c.toggles);
    // A switch also redraws and restarts the clock; an ignored key leaves both.
    EXPECT_EQ(app.dirty, c.toggles);
    EXPECT_EQ(app.last_ts, c.toggles ? 0 : 500);
  }
}
