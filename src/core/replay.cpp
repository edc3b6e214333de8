/*
 * Records a game as runs of equal inputs, packs them into bytes and plays them back to check the
 * claimed result. Inputs pass through replay_input before they are played and recorded, so both
 * sides see the same rounded values. write_replay lays out the body through Writer and compresses
 * it; read_replay checks the header, inflates and takes the same fields in the same order through
 * Reader, so the two must change together. verify_replay then simulates the runs from the seed and
 * compares summaries.
 */
#include "core/replay.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/autopilot.hpp"

namespace vextaris::core {

namespace {

// "VXRP" and the format as two bytes, low first; then the zlib body.
constexpr std::array<std::uint8_t, 4> MAGIC{'V', 'X', 'R', 'P'};
constexpr std::size_t HEADER_BYTES = MAGIC.size() + 2;

// Which parts of an input a run carries.
enum : std::uint8_t {
  // These bits are stored in the recording, so their values are part of the format. Fire and EMP
  // are complete in their bit; the other four say that the run has an entry in a later column.
  F_FIRE = 1,
  F_EMP = 2,
  F_TARGET = 4,
  F_PICK = 8,
  F_DX = 16,
  F_DY = 32,
  F_ALL = 63,
};

// The bounds in grid units: 4096 * 256 = 1,048,576 for a move and 65536 * 256 = 16,777,216 for a
// target.
constexpr long long STEP_Q = static_cast<long long>(REPLAY_MAX_STEP_PX * REPLAY_GRID);
constexpr long long TARGET_Q = static_cast<long long>(REPLAY_MAX_TARGET_PX * REPLAY_GRID);

// Rounding a value twice changes nothing, since multiples of 1/256 in this range are exact in a
// double. For example 1.3 becomes 333 / 256 = 1.30078125.
double _on_grid(double v, double bound) {
  if (!std::isfinite(v)) return 0;
  return std::round(std::clamp(v, -bound, bound) * REPLAY_GRID) / REPLAY_GRID;
}

long long _quanta(double v) { return std::llround(v * REPLAY_GRID); }

// Exact comparison of doubles works because both inputs are already on the grid and hold no NaN,
// which would not equal itself.
bool _same(const Input& a, const Input& b) {
  const bool same_target = a.target.has_value() == b.target.has_value() &&
                           (!a.target || (a.target->x == b.target->x && a.target->y == b.target->y));
  return same_target && a.dx == b.dx && a.dy == b.dy && a.fire == b.fire && a.pick == b.pick && a.emp == b.emp;
}

std::uint8_t _flags(const Input& in) {
  std::uint8_t f = 0;
  if (in.fire) f |= F_FIRE;
  if (in.emp) f |= F_EMP;
  if (in.target) f |= F_TARGET;
  if (in.pick) f |= F_PICK;
  // A zero move leaves its bit clear and takes no column entry; read_replay refuses a set bit
  // whose value is 0.
  if (in.dx != 0) f |= F_DX;
  if (in.dy != 0) f |= F_DY;
  return f;
}

// Folds the sign into the low bit so that small differences of either sign give short varints: 0,
// -1, 1, -2 become 0, 1, 2, 3.
std::uint64_t _zigzag(long long v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
long long _unzigzag(std::uint64_t u) { return static_cast<long long>(u >> 1) ^ -static_cast<long long>(u & 1); }

struct Writer {
  std::vector<std::uint8_t> out;
  void byte(std::uint8_t b) { out.push_back(b); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Seven bits per byte, lowest first, with the high bit set while more follow: 300 is written as
  // 0xAC 0x02.
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    byte(static_cast<std::uint8_t>(v));
  }
  void svarint(long long v) { varint(_zigzag(v)); }
};

// Reads the body; the first fault it meets sticks and every later read gives 0.
struct Reader {
  // A view, not a copy: the inflated body must outlive the Reader.
  std::span<const std::uint8_t> in;
  std::size_t at = 0;
  bool bad = false;
  std::uint8_t byte() {
    if (bad || at >= in.size()) {
      bad = true;
      return 0;
    }
    return in[at++];
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return v;
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    // At most ten bytes are taken. The tenth sits at shift 63 and has room for one bit, so a value
    // above 1 there is a fault.
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = byte();
      if (bad) return 0;
      if (shift == 63 && b > 1) break;  // past 64 bits
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    bad = true;
    return 0;
  }
  // A count from 0 to `max`.
  long long count(long long max) {
    const std::uint64_t v = varint();
    // Compared unsigned, so `max` must not be negative; passing the test also makes the cast to
    // long long fit.
    if (v > static_cast<std::uint64_t>(max)) bad = true;
    return bad ? 0 : static_cast<long long>(v);
  }
  // The next value of a column of differences, kept within +-bound.
  long long next(long long& last, long long bound) {
    const long long d = _unzigzag(varint());
    // The widest honest difference is 2 * bound, from one edge to the other. Testing d alone first
    // keeps last + d from overflowing on a huge value.
    if (d < -2 * bound || d > 2 * bound || last + d < -bound || last + d > bound) bad = true;
    if (bad) return 0;
    return last += d;
  }
};

std::vector<std::uint8_t> _deflate(const std::vector<std::uint8_t>& body) {
  // compressBound gives the worst-case size; compress2 replaces it with the real one, which trims
  // the buffer. On failure the result is empty, so write_replay returns a bare header that
  // read_replay refuses as truncated.
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, body.data(), static_cast<uLong>(body.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
  out.resize(size);
  return out;
}

// The body behind the header, inflated no further than the bound.
ReplayError _inflate(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& body) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return ReplayError::damaged;
  // zlib declares the input pointer non-const but inflate does not write through it. The size fits
  // uInt because read_replay has already applied REPLAY_MAX_BYTES.
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  std::array<std::uint8_t, 1 << 16> chunk{};
  ReplayError err = ReplayError::none;
  for (;;) {
    zs.next_out = chunk.data();
    zs.avail_out = static_cast<uInt>(chunk.size());
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t got = chunk.size() - zs.avail_out;
    // Checked before the chunk is appended, so the body never grows past the bound however well
    // the input compresses. Errors break instead of returning so that inflateEnd still releases
    // the stream.
    if (body.size() + got > REPLAY_MAX_INFLATED) {
      err = ReplayError::too_big;
      break;
    }
    body.insert(body.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (rc == Z_STREAM_END) {
      if (zs.avail_in != 0) err = ReplayError::damaged;  // bytes after the stream
      break;
    }
    // Z_BUF_ERROR means no progress was possible. Z_OK that still produced output is not an end:
    // zlib may hold more, so the loop goes round again.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_in == 0 && got == 0)) {
      err = ReplayError::truncated;  // the input ran out mid-stream
      break;
    }
    if (rc != Z_OK) {
      err = ReplayError::damaged;
      break;
    }
  }
  inflateEnd(&zs);
  return err;
}

ReplayRead _refuse(ReplayError e) { return {e, std::nullopt}; }

}  // namespace

Input replay_input(const Input& in) {
  Input out;
  if (in.target)
    out.target = Point{_on_grid(in.target->x, REPLAY_MAX_TARGET_PX), _on_grid(in.target->y, REPLAY_MAX_TARGET_PX)};
  out.dx = _on_grid(in.dx, REPLAY_MAX_STEP_PX);
  out.dy = _on_grid(in.dy, REPLAY_MAX_STEP_PX);
  out.fire = in.fire;
  // 2.6 becomes card 3, -5 becomes -1 and 100 becomes 64; a pick of -1 stays distinct from no pick
  // at all.
  if (in.pick && std::isfinite(*in.pick)) out.pick = std::clamp(std::round(*in.pick), -1.0, double{REPLAY_MAX_PICK});
  out.emp = in.emp;
  return out;
}

// Both autopilot_replay and simulate_replay step the game through here, which keeps the order of
// EMP and tick identical in recording and playback.
void play_step(Game& g, const Input& in) {
  if (in.emp) g.emp();
  g.step(in);
}

ReplaySummary replay_summary(const Game& g) {
  return {g.score, g.wave, static_cast<long long>(js_round(g.duration_seconds())), g.tick};
}

long long Replay::steps() const {
  long long n = 0;
  for (const ReplayRun& r : runs) n += r.count;
  return n;
}

Game replay_game(const Replay& r, OnEvent on_event) {
  json extra = {{"difficulty", r.difficulty}, {"ship", r.ship}};
  // The key is left out when there is no start wave, so desktop_options sees no such setting.
  if (r.start_wave) extra["start_wave"] = *r.start_wave;
  return Game(desktop_options(extra), create_rng(r.seed), std::move(on_event));
}

void record_step(Replay& r, const Input& in) {
  const Input q = replay_input(in);
  // A full counter starts a new run instead of wrapping to 0. Three equal steps and then a
  // different one give counts 3 and 1.
  if (!r.runs.empty() && r.runs.back().count < UINT32_MAX && _same(r.runs.back().input, q))
    ++r.runs.back().count;
  else
    r.runs.push_back({q, 1});
}

Replay autopilot_replay(Replay start, long long max_ticks) {
  // `start` is a copy: its seed, difficulty, ship and start wave are used, while its old runs and
  // claim are replaced.
  start.runs.clear();
  Game g = replay_game(start);
  // The autopilot takes a card at once, so the upgrade screen's steps stay few.
  for (long long i = 0; g.tick < max_ticks && !g.over && i < REPLAY_MAX_STEPS; ++i) {
    // Rounded before it is played, so the game acts on exactly what is recorded. The loop also
    // counts steps because the upgrade screen does not advance g.tick.
    const Input in = replay_input(autopilot_input(g));
    play_step(g, in);
    record_step(start, in);
  }
  start.claimed = replay_summary(g);
  return start;
}

std::vector<std::uint8_t> write_replay(const Replay& r) {
  Writer b;
  b.u32(r.game_version);
  b.u32(r.seed);
  b.byte(static_cast<std::uint8_t>(r.difficulty));
  b.byte(static_cast<std::uint8_t>(r.ship));
  // 0 stands for no start wave, which is why a real one is clamped to at least 1.
  b.varint(r.start_wave ? static_cast<std::uint64_t>(std::clamp<long long>(*r.start_wave, 1, LIMITS.MAX_WAVE)) : 0);
  for (long long v : {r.claimed.score, r.claimed.wave, r.claimed.duration_s, r.claimed.ticks})
    b.varint(static_cast<std::uint64_t>(std::max(0LL, v)));
  // Column by column: like values sit together, which is what zlib likes.
  b.varint(r.runs.size());
  for (const ReplayRun& run : r.runs) b.varint(run.count);
  for (const ReplayRun& run : r.runs) b.byte(_flags(run.input));
  // Each column stores differences from its previous entry, starting from 0: quanta 512, 512, 256
  // are written as 512, 0, -256. Runs without the value are skipped and leave `last` alone.
  long long last_dx = 0, last_dy = 0, last_tx = 0, last_ty = 0;
  auto column = [&](auto has, auto value, long long& last) {
    for (const ReplayRun& run : r.runs) {
      if (!has(run.input)) continue;
      const long long q = value(run.input);
      b.svarint(q - last);
      last = q;
    }
  };
  column([](const Input& in) { return in.dx != 0; }, [](const Input& in) { return _quanta(in.dx); }, last_dx);
  column([](const Input& in) { return in.dy != 0; }, [](const Input& in) { return _quanta(in.dy); }, last_dy);
  column([](const Input& in) { return in.target.has_value(); }, [](const Input& in) { return _quanta(in.target->x); },
         last_tx);
  column([](const Input& in) { return in.target.has_value(); }, [](const Input& in) { return _quanta(in.target->y); },
         last_ty);
  // Picks go last and as plain values, not differences; the reader starts each one from 0 to
  // match.
  for (const ReplayRun& run : r.runs)
    if (run.input.pick) b.svarint(static_cast<long long>(*run.input.pick));

  // The header stays uncompressed so that a reader can refuse another format before inflating
  // anything.
  std::vector<std::uint8_t> out(MAGIC.begin(), MAGIC.end());
  out.push_back(static_cast<std::uint8_t>(REPLAY_FORMAT & 0xff));
  out.push_back(static_cast<std::uint8_t>(REPLAY_FORMAT >> 8));
  const std::vector<std::uint8_t> z = _deflate(b.out);
  out.insert(out.end(), z.begin(), z.end());
  return out;
}

std::string_view replay_error_text(ReplayError e) {
  switch (e) {
    case ReplayError::none: return "";
    case ReplayError::empty: return "REPETICION VACIA";
    case ReplayError::truncated: return "REPETICION INCOMPLETA";
    case ReplayError::damaged: return "REPETICION DAÑADA";
    case ReplayError::too_big: return "REPETICION DEMASIADO GRANDE";
    case ReplayError::too_long: return "REPETICION DEMASIADO LARGA";
    case ReplayError::newer: return "REPETICION DE UNA VERSION MAS NUEVA";
    case ReplayError::older: return "REPETICION DE UNA VERSION ANTERIOR";
    case ReplayError::missing: return "REPETICION NO ENCONTRADA";
  }
  // Reached only by a value outside the enumerators, which then reads as damaged.
  return "REPETICION DAÑADA";
}

ReplayRead read_replay(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return _refuse(ReplayError::empty);
  if (bytes.size() > REPLAY_MAX_BYTES) return _refuse(ReplayError::too_big);
  // Compares just the bytes that are there, so a file cut inside the magic counts as truncated,
  // while wrong leading bytes count as damaged.
  const std::size_t magic_seen = std::min(bytes.size(), MAGIC.size());
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(magic_seen), MAGIC.begin()))
    return _refuse(ReplayError::damaged);
  if (bytes.size() < HEADER_BYTES) return _refuse(ReplayError::truncated);
  const unsigned format = bytes[4] | (unsigned{bytes[5]} << 8);
  if (format > REPLAY_FORMAT) return _refuse(ReplayError::newer);
  if (format == 0) return _refuse(ReplayError::damaged);
  if (bytes.size() == HEADER_BYTES) return _refuse(ReplayError::truncated);

  std::vector<std::uint8_t> body;
  if (const ReplayError e = _inflate(bytes.subspan(HEADER_BYTES), body); e != ReplayError::none) return _refuse(e);

  Reader in{body};
  Replay r;
  r.game_version = in.u32();
  if (in.bad) return _refuse(ReplayError::damaged);
  // Checked before the other fields, so a recording from another game version gets that reason
  // instead of a complaint about its contents.
  if (r.game_version > GAME_VERSION) return _refuse(ReplayError::newer);
  if (r.game_version < GAME_VERSION) return _refuse(ReplayError::older);
  r.seed = in.u32();
  const std::uint8_t difficulty = in.byte(), ship = in.byte();
  // Ranges are tested before the casts because these enums index tables.
  if (difficulty >= DIFFICULTIES.size() || ship >= SHIP_IDS.size()) return _refuse(ReplayError::damaged);
  r.difficulty = static_cast<Difficulty>(difficulty);
  r.ship = static_cast<ShipId>(ship);
  if (const long long w = in.count(LIMITS.MAX_WAVE); w > 0) r.start_wave = w;
  r.claimed.score = in.count(LIMITS.SCORE_CAP);
  r.claimed.wave = in.count(LIMITS.MAX_WAVE);
  // Duration and ticks are read with the widest limit so that an excessive claim is reported as
  // too long, not damaged.
  r.claimed.duration_s = in.count(INT64_MAX);
  r.claimed.ticks = in.count(INT64_MAX);
  if (in.bad) return _refuse(ReplayError::damaged);
  // Refused before anything is played: no believable run is this long.
  if (r.claimed.ticks > REPLAY_MAX_TICKS || r.claimed.duration_s > LIMITS.MAX_DURATION_S)
    return _refuse(ReplayError::too_long);

  // Every run takes at least its count and its flags in the body. The
  // counts are checked before the runs take their room.
  const long long n = in.count(static_cast<long long>(body.size() / 2));
  if (in.bad) return _refuse(ReplayError::damaged);
  if (n > REPLAY_MAX_RUNS) return _refuse(ReplayError::too_big);
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(n));
  long long steps = 0;
  for (std::uint32_t& c : counts) {
    c = static_cast<std::uint32_t>(in.count(UINT32_MAX));
    // write_replay's runs hold at least one step, so a count of 0 is refused. The running total is
    // tested after each addition, which keeps it far from overflow.
    if (c == 0 || in.bad) return _refuse(ReplayError::damaged);
    steps += c;
    if (steps > REPLAY_MAX_STEPS) return _refuse(ReplayError::too_long);
  }
  r.runs.resize(counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i) r.runs[i].count = counts[i];
  std::vector<std::uint8_t> flags(r.runs.size());
  for (std::uint8_t& f : flags) {
    f = in.byte();
    if (f & ~F_ALL) in.bad = true;
  }
  if (in.bad) return _refuse(ReplayError::damaged);
  long long last_dx = 0, last_dy = 0, last_tx = 0, last_ty = 0;
  // One loop per column, in the order written, because Reader moves forward only and the next
  // column starts where this one ends.
  for (std::size_t i = 0; i < r.runs.size(); ++i)
    if (flags[i] & F_DX) r.runs[i].input.dx = static_cast<double>(in.next(last_dx, STEP_Q)) / REPLAY_GRID;
  for (std::size_t i = 0; i < r.runs.size(); ++i)
    if (flags[i] & F_DY) r.runs[i].input.dy = static_cast<double>(in.next(last_dy, STEP_Q)) / REPLAY_GRID;
  // Creates the target with y at 0; the loop after it fills in y and relies on the target
  // existing.
  for (std::size_t i = 0; i < r.runs.size(); ++i)
    if (flags[i] & F_TARGET)
      r.runs[i].input.target = Point{static_cast<double>(in.next(last_tx, TARGET_Q)) / REPLAY_GRID, 0};
  for (std::size_t i = 0; i < r.runs.size(); ++i)
    if (flags[i] & F_TARGET) r.runs[i].input.target->y = static_cast<double>(in.next(last_ty, TARGET_Q)) / REPLAY_GRID;
  for (std::size_t i = 0; i < r.runs.size(); ++i) {
    Input& inp = r.runs[i].input;
    inp.fire = flags[i] & F_FIRE;
    inp.emp = flags[i] & F_EMP;
    if (flags[i] & F_PICK) {
      long long last = 0;
      inp.pick = static_cast<double>(in.next(last, REPLAY_MAX_PICK));
      // next() accepts -64 to 64 here, so picks below -1 need their own refusal.
      if (*inp.pick < -1) in.bad = true;
    }
    // A present move of 0 is not how the writer puts it.
    if (((flags[i] & F_DX) && inp.dx == 0) || ((flags[i] & F_DY) && inp.dy == 0)) in.bad = true;
  }
  // Bytes left over after the last column also count as damage.
  if (in.bad || in.at != body.size()) return _refuse(ReplayError::damaged);
  return {ReplayError::none, std::move(r)};
}

ReplaySummary simulate_replay(const Replay& r) {
  Game g = replay_game(r);
  for (const ReplayRun& run : r.runs)
    for (std::uint32_t i = 0; i < run.count; ++i) play_step(g, run.input);
  return replay_summary(g);
}

ReplayCheck verify_replay(const Replay& r) {
  ReplayCheck c;
  c.claimed = r.claimed;
  c.actual = simulate_replay(r);
  // All four summary fields must match; a score one point off already gives differs.
  c.verdict = c.actual == c.claimed ? ReplayVerdict::reproduces : ReplayVerdict::differs;
  return c;
}

ReplayCheck verify_replay(std::span<const std::uint8_t> bytes) {
  const ReplayRead read = read_replay(bytes);
  // Nothing is simulated here: both summaries keep their defaults and the read error gives the
  // reason.
  if (!read.replay) return {ReplayVerdict::unreadable, read.error, {}, {}};
  return verify_replay(*read.replay);
}

}  // namespace vextaris::core
