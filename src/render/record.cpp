#include "render/record.hpp"

#include <algorithm>
#include <utility>

#include "render/pixel_kit.hpp"

namespace vextaris::render {

namespace {

// The one recorder recording now; frames are drawn on one thread.
thread_local Recorder* active = nullptr;
thread_local const SDL_Surface* active_target = nullptr;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

std::uint64_t rect_bits(const SDL_Rect& r) {
  return (static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.x)) << 48) ^
         (static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.y)) << 32) ^
         (static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.w)) << 16) ^ static_cast<std::uint16_t>(r.h);
}

bool same_rect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

Recorder* recording(const SDL_Surface* s) { return s && s == active_target ? active : nullptr; }

Recorder::~Recorder() {
  if (active == this) active = nullptr, active_target = nullptr;
  _release(_cur);
  _release(_prev);
}

std::uint64_t Recorder::Step::hash() const {
  std::uint64_t h = static_cast<std::uint64_t>(kind);
  h = mix(h, rect_bits(box));
  switch (kind) {
    case Kind::fill: h = mix(h, pixel); break;
    case Kind::blit:
      h = mix(h, reinterpret_cast<std::uintptr_t>(src));
      h = mix(h, rect_bits(from));
      h = mix(h,
              (static_cast<std::uint64_t>(static_cast<std::uint32_t>(at.x)) << 32) ^ static_cast<std::uint32_t>(at.y));
      break;
    case Kind::custom: h = mix(h, key); break;
  }
  return h;
}

bool Recorder::Step::same(const Step& o) const {
  if (kind != o.kind || !same_rect(box, o.box)) return false;
  switch (kind) {
    case Kind::fill: return pixel == o.pixel;
    case Kind::blit: return src == o.src && same_rect(from, o.from) && at.x == o.at.x && at.y == o.at.y;
    case Kind::custom: return key == o.key;
  }
  return false;
}

void Recorder::_release(std::vector<Step>& steps) {
  for (const Step& s : steps)
    if (s.src) SDL_FreeSurface(s.src);
  steps.clear();
}

void Recorder::begin(SDL_Surface* target) {
  // A frame recorded but never drawn leaves the target as it was: forget
  // what it was meant to show.
  if (!_cur.empty() || _recording) {
    _release(_cur);
    _draws.clear();
    _known = false;
  }
  if (target != _target || !target || target->w != _w || target->h != _h) _known = false;
  _target = target;
  _w = target ? target->w : 0;
  _h = target ? target->h : 0;
  _extra.reset(_w, _h);
  _recording = target != nullptr;
  active = _recording ? this : nullptr;
  active_target = _recording ? target : nullptr;
}

void Recorder::end() {
  if (active == this) active = nullptr, active_target = nullptr;
  _recording = false;
  _compare();
  _rects = _changed.rects();
}

void Recorder::fill(const SDL_Rect& r, Uint32 pixel) {
  Step s;
  if (!SDL_IntersectRect(&r, &_target->clip_rect, &s.box)) return;
  s.kind = Kind::fill;
  s.pixel = pixel;
  _cur.push_back(s);
}

void Recorder::blit(SDL_Surface* src, const SDL_Rect* from, SDL_Point at) {
  if (!src) return;
  Step s;
  s.kind = Kind::blit;
  s.from = from ? *from : SDL_Rect{0, 0, src->w, src->h};
  s.at = at;
  // Where it lands, clipped as SDL clips an unscaled blit: the source rect
  // to the source, then the destination to the clip rectangle.
  int sx = s.from.x, sy = s.from.y, w = s.from.w, h = s.from.h, dx = at.x, dy = at.y;
  if (sx < 0) w += sx, dx -= sx, sx = 0;
  if (sy < 0) h += sy, dy -= sy, sy = 0;
  w = std::min(w, src->w - sx);
  h = std::min(h, src->h - sy);
  const SDL_Rect lands{dx, dy, w, h};
  if (w <= 0 || h <= 0 || !SDL_IntersectRect(&lands, &_target->clip_rect, &s.box)) return;
  ++src->refcount;
  s.src = src;
  _cur.push_back(s);
}

void Recorder::custom(std::uint64_t key, const SDL_Rect& box, std::function<void(SDL_Surface*)> draw) {
  Step s;
  if (!SDL_IntersectRect(&box, &_target->clip_rect, &s.box)) return;
  s.kind = Kind::custom;
  s.key = key;
  s.draw = static_cast<int>(_draws.size());
  _draws.push_back(std::move(draw));
  _cur.push_back(s);
}

void Recorder::_compare() {
  _changed.reset(_w, _h);
  // This frame's steps by hash; last frame's were sorted when it was compared.
  _sorted_cur.resize(_cur.size());
  for (std::size_t i = 0; i < _cur.size(); ++i) _sorted_cur[i] = {_cur[i].hash(), static_cast<int>(i)};
  std::sort(_sorted_cur.begin(), _sorted_cur.end());
  if (!_known) {
    _changed.add_all();
    return;
  }
  _changed.add(_extra);
  // A step is kept when the same step comes as often in both frames.
  const auto& hc = _sorted_cur;
  const auto& hp = _sorted_prev;
  std::vector<char> kept_cur(_cur.size(), 0), kept_prev(_prev.size(), 0);
  std::size_t i = 0, j = 0;
  while (i < hc.size() && j < hp.size()) {
    if (hc[i].first < hp[j].first) {
      ++i;
    } else if (hp[j].first < hc[i].first) {
      ++j;
    } else {
      const std::uint64_t h = hc[i].first;
      std::size_t ie = i, je = j;
      while (ie < hc.size() && hc[ie].first == h) ++ie;
      while (je < hp.size() && hp[je].first == h) ++je;
      bool same = ie - i == je - j;
      for (std::size_t k = 0; same && k < ie - i; ++k) same = _cur[hc[i + k].second].same(_prev[hp[j + k].second]);
      if (same)
        for (std::size_t k = 0; k < ie - i; ++k) kept_cur[hc[i + k].second] = kept_prev[hp[j + k].second] = 1;
      i = ie;
      j = je;
    }
  }
  for (std::size_t k = 0; k < _cur.size(); ++k)
    if (!kept_cur[k]) _mark(_cur[k]);
  for (std::size_t k = 0; k < _prev.size(); ++k)
    if (!kept_prev[k]) _mark(_prev[k]);
  // The kept steps in drawing order, in both frames: where their order
  // differs, what lies between the first and the last difference is drawn
  // again as well.
  std::vector<int> sc, sp;
  for (std::size_t k = 0; k < _cur.size(); ++k)
    if (kept_cur[k]) sc.push_back(static_cast<int>(k));
  for (std::size_t k = 0; k < _prev.size(); ++k)
    if (kept_prev[k]) sp.push_back(static_cast<int>(k));
  std::size_t a = 0, b = sc.size();
  while (a < b && _cur[sc[a]].same(_prev[sp[a]])) ++a;
  while (b > a && _cur[sc[b - 1]].same(_prev[sp[b - 1]])) --b;
  for (std::size_t k = a; k < b; ++k) {
    _mark(_cur[sc[k]]);
    _mark(_prev[sp[k]]);
  }
}

void Recorder::_draw(const Step& s, const SDL_Rect& clip) {
  switch (s.kind) {
    case Kind::fill: fill_pixels(_target, clip, s.pixel); return;
    case Kind::blit: {
      SDL_SetClipRect(_target, &clip);
      SDL_Rect from = s.from, at{s.at.x, s.at.y, 0, 0};
      SDL_BlitSurface(s.src, &from, _target, &at);
      return;
    }
    case Kind::custom:
      SDL_SetClipRect(_target, &clip);
      _draws[static_cast<std::size_t>(s.draw)](_target);
      return;
  }
}

void Recorder::replay() {
  if (!_target || _recording) return;
  SDL_Rect whole;
  SDL_GetClipRect(_target, &whole);
  for (const SDL_Rect& r : _rects) {
    // What lies under the last fill that covers the whole box is hidden:
    // a panel's back, say, hides the backdrop and the scene behind it.
    std::size_t first = _cur.size();
    while (first > 0) {
      const Step& s = _cur[first - 1];
      if (s.kind == Kind::fill && s.box.x <= r.x && s.box.y <= r.y && s.box.x + s.box.w >= r.x + r.w &&
          s.box.y + s.box.h >= r.y + r.h)
        break;
      --first;
    }
    if (first > 0) --first;
    for (std::size_t i = first; i < _cur.size(); ++i) {
      const Step& s = _cur[i];
      SDL_Rect clip;
      if (SDL_IntersectRect(&s.box, &r, &clip)) {
        _draw(s, clip);
        // Fills leave the clip alone; the others set it for themselves.
        if (s.kind != Kind::fill) SDL_SetClipRect(_target, &whole);
      }
    }
  }
  SDL_SetClipRect(_target, &whole);
  _release(_prev);
  _prev.swap(_cur);
  _sorted_prev.swap(_sorted_cur);
  _draws.clear();
  _known = true;
}

}  // namespace vextaris::render
