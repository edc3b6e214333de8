#pragma once
// Drawing a frame once, then only where it changed. While a Recorder records
// onto its target, the kit's fills and blits onto that target are kept as
// steps instead of drawn. Comparing them with the last frame's steps says
// which cells of the picture can differ; only those are drawn again, each
// step clipped to them, and the rest of the target keeps last frame's
// pixels, which are already this frame's. A step that draws the same pixels
// over the same box in both frames, in the same order among such steps,
// needs nothing; every other step's box is drawn again in both frames' place.
// Layers that change inside a step of their own (the backdrop as it
// scrolls) mark what they change themselves.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "render/dirty.hpp"

namespace vextaris::render {

class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Starts a frame onto target: its steps are kept from here to end().
  void begin(SDL_Surface* target);
  // Stops keeping steps and works out the cells to draw again.
  void end();
  // Draws this frame's steps into the cells that changed; afterwards the
  // target holds exactly what drawing every step in full would have left.
  void replay();
  // The cells end() found; valid from end() to the next begin().
  const Dirty& changed() const { return _changed; }
  const std::vector<SDL_Rect>& changed_rects() const { return _rects; }
  // Marks more cells changed; layers with steps of their own call it while
  // recording.
  Dirty& dirty() { return _extra; }
  // The target no longer shows the last frame (something else drew on it,
  // it was made anew): the next frame is drawn whole.
  void forget() { _known = false; }

  // The kit's steps. Each is clipped by the target's clip rectangle at the
  // time it is recorded, as drawing it then would have been.
  void fill(const SDL_Rect& r, Uint32 pixel);
  void blit(SDL_Surface* src, const SDL_Rect* from, SDL_Point at);
  // A step drawn by `draw`, which must honour the target's clip rectangle;
  // steps with equal keys draw the same pixels inside box, apart from what
  // they mark in dirty() themselves.
  void custom(std::uint64_t key, const SDL_Rect& box, std::function<void(SDL_Surface*)> draw);

  // How many steps this frame has; for measuring.
  std::size_t steps() const { return _cur.size(); }

 private:
  enum class Kind : std::uint8_t { fill, blit, custom };
  struct Step {
    Kind kind = Kind::fill;
    SDL_Rect box{};  // what it may write, already clipped
    Uint32 pixel = 0;
    SDL_Surface* src = nullptr;  // held while the step is kept
    SDL_Rect from{};
    SDL_Point at{};
    std::uint64_t key = 0;
    int draw = -1;  // custom: index into _draws
    std::uint64_t hash() const;
    bool same(const Step& o) const;
  };
  void _release(std::vector<Step>& steps);
  void _compare();
  void _mark(const Step& s) { _changed.add(s.box); }
  void _draw(const Step& s, const SDL_Rect& clip);

  SDL_Surface* _target = nullptr;
  bool _recording = false;
  bool _known = false;  // the target shows _prev's frame
  int _w = 0, _h = 0;
  std::vector<Step> _cur, _prev;
  std::vector<std::pair<std::uint64_t, int>> _sorted_cur, _sorted_prev;  // (hash, index), sorted
  std::vector<std::function<void(SDL_Surface*)>> _draws;
  Dirty _changed, _extra;
  std::vector<SDL_Rect> _rects;  // _changed as boxes
};

// The recorder keeping the steps drawn onto s, or null when s is drawn
// directly.
Recorder* recording(const SDL_Surface* s);

}  // namespace vextaris::render
