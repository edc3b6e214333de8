#pragma once
// The backdrop behind the playfield: a tiled deep sky with stars, a slower
// layer of dim distant stars, a layer of nebula clouds and a stepped temple
// pillar on each side, scrolling down at four parallax speeds, with a frieze
// across the top. Every sector colours the same tiles with its own palette; a
// change of sector dissolves tile by tile in a 4 x 4 ordered dither. A
// sector's layers are painted at art resolution when it is first shown and
// kept only while it is on screen (two sectors during a dissolve). The
// columns and the frieze are scaled once by a whole factor and then only
// blitted; the opaque sky stays at art resolution, each row widened once as
// it is copied, and the mostly see-through star and cloud layers as runs of
// painted pixels, widened the same way. The clouds are built
// in nebula.cpp. It draws only inside the target's clip rectangle and can
// say which cells of its picture changed since it was last asked, so that a
// frame may be drawn again only where something changed.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/rules.hpp"
#include "fx/colour.hpp"
#include "platform/sdl_ptr.hpp"
#include "render/dirty.hpp"
#include "render/tiles.hpp"

namespace vextaris::render::bg {

// Sector names by sector index: the themes'.
inline constexpr const std::array<std::string_view, 4>& SECTORS = core::THEMES;

// The scrolling layers: the sky and its stars, the clouds, the side
// columns, and the distant stars behind the star field.
enum class Layer { far, mid, near, deep };
// Art pixels per ticks at full speed, as numerator and denominator, by Layer.
struct Speed {
  int n, d;
};
inline constexpr std::array<Speed, 4> SPEED{{{1, 6}, {1, 3}, {1, 2}, {1, 12}}};

// One pillar, top to bottom.
inline constexpr std::array<std::string_view, 8> PILLAR{"pillar_top", "pillar_mid", "pillar_mid", "pillar_mid",
                                                        "pillar_mid", "pillar_mid", "pillar_mid", "pillar_base"};
inline constexpr int PERIOD = 128;           // height of one pillar in art pixels
inline constexpr int RIM_W = 6;              // the rim tile's offset from the pillar tile in a side column
inline constexpr int SIDE_W = RIM_W + TILE;  // a side column's width in art pixels
// Open sky in four scatters of specks; a sky cell that is not "sky_b" takes
// one of them by its hash, so that no two neighbours need repeat.
inline constexpr std::array<std::string_view, 4> OPEN_SKY{"sky_a", "sky_c", "sky_d", "sky_e"};
// Tiles whose role 0 is painted; in all others it is see-through.
inline constexpr std::array<std::string_view, 6> OPAQUE{"sky_a", "sky_b", "sky_c", "sky_d", "sky_e", "frieze"};
inline constexpr std::array<int, 16> BAYER4{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
inline constexpr int SWAP_STEPS = 8;
inline constexpr int SWAP_TICKS = 3;

// A deterministic integer hash of two words (their low 32 bits).
std::uint32_t hash(std::int64_t a, std::int64_t b);
// Device pixels per art pixel for a view scale: at least 2.
int tile_scale(double px_scale);
// A number's sector index (floor, mod 4, never negative), a name's index in
// SECTORS (upper-cased), 0 for a name not there.
int sector_index(double sector);
int sector_index(std::string_view sector);
// How far a layer has scrolled, in art pixels, after half_ticks half steps;
// wrapped by period when period > 0.
long long layer_offset(double half_ticks, Layer layer, long long period);
// The dissolve's level, 0 to 16, t ticks after it started.
int swap_level(double t);
// A tile's 256 pixels, row by row, coloured by the sector's palette; absent
// where the tile is see-through. All see-through for an unknown tile or sector.
std::array<std::optional<fx::Rgb>, TILE * TILE> tile_pixels(const TileSet& tiles, std::string_view name,
                                                            std::string_view sector);

// The sky tile of cell (q, r): "sky_b" where hash(q, r) mod 5 is 0, else one
// of OPEN_SKY by the rest of the same hash, which also says whether it is
// drawn mirrored left to right.
struct SkyCell {
  std::string_view tile;
  bool mirrored = false;
  bool operator==(const SkyCell&) const = default;
};
SkyCell sky_cell(int q, int r);

struct Placement {
  std::string_view tile;
  int x = 0, y = 0;  // art pixels
  bool operator==(const Placement&) const = default;
};
struct Placements {
  std::vector<Placement> stars;
  std::vector<Placement> nebulae;  // four tiles to a cluster, in cluster order
  std::vector<Placement> deep;     // the distant stars, "deep_a" and "deep_b"
};
// Where the stars, nebula tiles and distant stars of an aw x ah art strip lie.
Placements placements(int aw, int ah);

// The clouds of an aw x strip_h strip as roles, row by row: 0 where clear,
// else 1 at the rims to 3 at the hearts. Each nebula tile is a puff whose
// digits weigh how dense it is; the puffs of a cluster are pulled in and
// shifted by their hash so that they overlap into one cloud with its heart
// where the four tiles meet, softened, and ordered-dithered between the
// roles in narrow bands. Wraps vertically with the strip; cut at the sides.
std::vector<std::uint8_t> nebula_roles(const TileSet& tiles, const std::vector<Placement>& nebulae, int aw,
                                       int strip_h);

// A mostly see-through layer as the runs of painted pixels of each art row:
// a small part of the memory of the scaled strip, drawn as that strip would
// be blitted.
class Runs {
 public:
  Runs() = default;
  // The pixels of a keyed 32-bit surface other than its key.
  explicit Runs(const SDL_Surface* art);
  // Device rows [sy, sy + h) of the layer scaled by k, onto target from row
  // dy down, from column 0; clipped as a blit is.
  void draw(SDL_Surface* target, int k, int sy, int h, int dy) const;
  // Marks in out the cells of every pixel that draw with the same numbers
  // paints onto a picture of out's size.
  void mark(Dirty& out, int k, int sy, int h, int dy) const;

 private:
  struct Span {
    int x, n;        // art pixels
    std::size_t at;  // first colour in _colours
  };
  int _w = 0, _h = 0;
  Uint32 _format = 0;
  std::vector<int> _rows;  // each art row's first span; one more at the end
  std::vector<Span> _spans;
  std::vector<Uint32> _colours;
  // For mark: by art row, the columns of cells its spans touch at width
  // factor _mask_k, one bit a column; built on first use.
  mutable int _mask_k = 0;
  mutable std::vector<std::uint64_t> _masks;
};

class Bg {
 public:
  explicit Bg(const TileSet& tiles = VEXTARIS_TILES);

  // Rebuilds every layer when the surface size or the scale changed; true
  // when it rebuilt. A scale of 0 counts as 2.
  bool resize(int width, int height, double scale = 2);
  // Switches the sector, by name or number, dissolving unless `instant`.
  void set_sector(std::string_view sector, bool instant = false);
  void set_sector(double sector, bool instant = false);
  // One tick: full speed at 1, half speed below it.
  void update(double speed = 1);
  // The backdrop onto `surface`; the frieze at frieze_y (device pixels), none when absent.
  // Only inside the surface's clip rectangle, and only the work that lies there.
  void draw(SDL_Surface* surface, std::optional<int> frieze_y = std::nullopt);
  // The sky with its two star layers alone: no clouds, columns or frieze.
  // The quiet backdrop behind the menus.
  void draw_sky(SDL_Surface* surface);
  // Marks in out (the surface's size) every pixel where what draw(surface,
  // frieze_y), or draw_sky when sky_only, paints now may differ from what it
  // painted in the state last asked about, and takes the current state as
  // the one shown. From the layers' offsets and runs, never by comparing
  // pixels: all of it after a rebuild, a change of sector or of the way it
  // is drawn, or across a dissolve; else only where a moved layer lies.
  void changes(Dirty& out, std::optional<int> frieze_y, bool sky_only = false);

  std::string_view sector() const { return SECTORS[static_cast<std::size_t>(_cur)]; }
  bool swapping() const { return _swap_t >= 0; }
  int scale() const { return _S; }
  int side_width() const { return SIDE_W * _S; }
  int frieze_height() const { return TILE * _S; }

 private:
  // far is the opaque sky; stars moves with it, deep more slowly below it.
  struct Slot {
    platform::SurfacePtr far, left, right, frieze;
    Runs deep, stars, mid;
  };
  // What changes compares with the next time.
  struct Shown {
    long long builds = 0, swaps = 0;
    int w = 0, h = 0;
    int sector = 0;
    bool swapping = false;
    std::optional<int> frieze_y;
    bool sky_only = false;
    long long half = 0;
  };
  // Where a wrapping strip is drawn: its bottom rows on top, the rest below them.
  struct Piece {
    int sy, h, dy;  // device pixels
  };
  std::array<Piece, 2> _pieces(Layer layer, long long half) const;
  SDL_Surface* tile_image(int sector, std::string_view name, bool mirrored = false);
  void paint_sector(int sector);
  // Paints the sectors the next frame shows and lets the others go.
  void _keep_shown();
  void _draw(SDL_Surface* surface, std::optional<int> frieze_y, bool sky_only);
  // oy: the picture's row drawn at the target's top.
  void draw_sector(SDL_Surface* target, int sector, std::optional<int> frieze_y, bool sky_only, int oy = 0);
  void _switch(int sector, bool instant);

  TileSet tiles;  // a copy of the spans, so a temporary set may be passed
  // By sector index, tile name and whether mirrored.
  std::map<std::tuple<int, std::string, bool>, platform::SurfacePtr> _tile_cache;
  std::array<Slot, 4> _slots{};
  std::array<bool, 4> _slot_painted{};
  // Where things lie and the clouds: the same in every sector, kept per size.
  Placements _where;
  std::vector<std::uint8_t> _clouds;
  bool _painted = false;
  int _cw = 0, _ch = 0;
  int _S = 2;
  int _aw = 0, _ah = 0;
  int _strip_h = 0;
  long long _half = 0;
  int _cur = 0;
  int _prev = 0;
  int _swap_t = -1;
  long long _builds = 0;  // layer rebuilds
  long long _swaps = 0;   // dissolves started
  std::optional<Shown> _shown;
  platform::SurfacePtr _scratch;  // one row of cells of the sector a dissolve brings in
};

// A new background for the tile set.
std::unique_ptr<Bg> create(const TileSet& tiles = VEXTARIS_TILES);

}  // namespace vextaris::render::bg
