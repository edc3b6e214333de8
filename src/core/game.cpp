#include "core/game.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_steps.hpp"
#include "core/waves.hpp"

namespace vextaris::core {

namespace {

// Waves past this are out of any reachable range; the cap keeps whole-number
// arithmetic on hit points and scores exact.
constexpr long long MAX_START_WAVE = 1'000'000'000;

}  // namespace

long long read_start_wave(const json& value) {
  const double n = to_number(value);
  if (!std::isfinite(n)) return 1;
  const double f = std::floor(n);
  if (f <= 0) return 1;
  return f > static_cast<double>(MAX_START_WAVE) ? MAX_START_WAVE : static_cast<long long>(f);
}

Input input_from_json(const json& in) {
  Input out;
  if (!in.is_object()) return out;
  if (const json* t = field(in, {"target"}); t && t->is_object() && !t->empty()) {
    const json* x = field(*t, {"x"});
    const json* y = field(*t, {"y"});
    if (x && y && x->is_number() && y->is_number()) out.target = Point{x->get<double>(), y->get<double>()};
  }
  if (const json* dx = field(in, {"dx"}); dx && !dx->is_null()) out.dx = or0(*dx);
  if (const json* dy = field(in, {"dy"}); dy && !dy->is_null()) out.dy = or0(*dy);
  if (const json* f = field(in, {"fire"})) out.fire = truthy(*f);
  if (const json* p = field(in, {"pick"}); p && p->is_number()) out.pick = p->get<double>();
  if (const json* e = field(in, {"emp"})) out.emp = truthy(*e);
  return out;
}

Game::Game(const json& options, Rng rng, OnEvent on_event)
    : rng_(rng ? std::move(rng) : default_rng()), on_event_(std::move(on_event)) {
  static const json NONE = json::object();
  const json& o = options.is_object() ? options : NONE;
  difficulty = difficulty_from(get_or(o, "difficulty", "NORMAL"));
  diff_ = &diff_config(difficulty);
  content_ = &content_config(difficulty);
  ship_ = &ship_by_id(get_or(o, "ship", "quetzal"));

  bounds.W = _finite_field(o, "W", bounds.W);
  bounds.H = _finite_field(o, "H", bounds.H);
  if (const json* m = field(o, {"is_mobile"}); m && !m->is_null()) bounds.is_mobile = truthy(*m);
  bounds.pillar = _finite_field(o, "pillar", bounds.pillar);
  bounds.field_top = _finite_field(o, "field_top", bounds.field_top);
  bounds.margin = _finite_field(o, "player_margin", bounds.margin);
  bounds.min_y = _finite_field(o, "player_min_y", bounds.min_y);
  bounds.max_y = _finite_field(o, "player_max_y", bounds.max_y);
  bounds.start_y = _finite_field(o, "player_start_y", bounds.start_y);
  hit_radius = _finite_field(o, "hit_radius", bounds.is_mobile ? 16 : 22);

  player.x = bounds.W / 2;
  player.y = bounds.start_y;
  player.lives = diff_->lives;
  player.shield = ship_->start_shield;
  player.ship = ship_->id;
  player.speed_mult = ship_->speed_pct / 100.0;

  wave = read_start_wave(get_or(o, "start_wave", 1));
  _enter_wave(*this, wave);
}

json desktop_options(const json& extra) {
  json o{{"W", LOGICAL_W},        {"H", LOGICAL_H},         {"is_mobile", false},
         {"pillar", PILLAR},      {"field_top", FIELD_TOP}, {"player_margin", 84},
         {"player_min_y", 306.0}, {"player_max_y", 622},    {"player_start_y", 598}};
  if (extra.is_object())
    for (auto it = extra.begin(); it != extra.end(); ++it) o[it.key()] = it.value();
  return o;
}

Game create_game(const json& options, Rng rng, OnEvent on_event) {
  return Game(options, std::move(rng), std::move(on_event));
}

double _rand(Game& g) { return g.rng_(); }

void _emit(Game& g, EventType type, EventData data) {
  if (g.on_event_) g.on_event_(GameEvent{type, std::move(data)});
}

double Game::duration_seconds() const { return static_cast<double>(tick) / TICKS_PER_SEC; }

void Game::set_bounds(const json& patch) {
  patch_bounds(bounds, patch);
  player.x = clamp(player.x, bounds.margin, bounds.W - bounds.margin);
  player.y = clamp(player.y, bounds.min_y, bounds.max_y);
}

long long _award(Game& g, double base_pts, bool chain) {
  if (chain) {
    const double m0 = combo_multiplier(g.combo);
    ++g.combo;
    g.combo_timer = COMBO_WINDOW;
    g.best_combo = std::max(g.best_combo, g.combo);
    const double m1 = combo_multiplier(g.combo);
    if (m1 > m0) _emit(g, EventType::combo_up, ComboUp{m1, g.combo});
  }
  const auto points = static_cast<long long>(js_round(base_pts * g.diff().score_mult * combo_multiplier(g.combo)));
  g.score += points;
  return points;
}

void _spawn_particles(Game& g, double x, double y, Color color, int count) {
  for (int i = 0; i < count && g.particles.size() < static_cast<std::size_t>(MAX_PARTICLES); ++i) {
    const double angle = _rand(g) * 2 * M_PI;
    const double speed = _rand(g) * 4.5 + 1;
    const int life = 18 + static_cast<int>(std::floor(_rand(g) * 14));
    g.particles.push_back({x, y, std::cos(angle) * speed, std::sin(angle) * speed, life, color});
  }
}

void _add_enemy(Game& g, Enemy e) {
  ++g.uid_counter;
  e.uid = g.uid_counter;
  g.enemies.push_back(std::move(e));
}

void _enter_wave(Game& g, long long w) {
  g.wave = w;
  const long long s = sector_for(w);
  if (s != g.sector) {
    g.sector = s;
    g.sector_tick = 0;
    g.debris_cool = 60;
    g.beam_cool = 90;
    g.hazards.clear();
    g.wind = 0;
    g.wind_warn = 0;
    g.wind_dir = 0;
    const SectorInfo info = sector_info(s);
    _emit(g, EventType::sector_start, SectorStart{info.sector, info.slot, info.theme, info.boss_id, info.new_enemy, w});
  }
  _spawn_wave(g, w);
}

void _spawn_wave(Game& g, long long w) {
  g.enemies.clear();
  g.boss.reset();
  g.pattern = pattern_for(w);
  if (is_boss_wave(w)) {
    g.boss = _make_boss(g, boss_id_for(g.sector));
    g.wave_size = 1;
    g.hazards.clear();
    g.wind = 0;
    g.wind_warn = 0;
    _emit(g, EventType::boss_spawn, BossSpawn{w, g.boss->id});
    return;
  }
  for (Enemy& e : build_formation(w, g.bounds)) _add_enemy(g, std::move(e));
  g.wave_size = static_cast<long long>(g.enemies.size());
}

void Game::step(const json& input) { step(input_from_json(input)); }

void Game::step(const Input& input) {
  auto age_particles = [this] {
    for (Particle& p : particles) {
      p.x += p.vx;
      p.y += p.vy;
      p.life -= 1;
    }
    std::erase_if(particles, [](const Particle& p) { return p.life <= 0; });
  };

  // Waiting for an upgrade card: the clock stands still; only sparks and
  // the screen effects run down, and a pick in the input is taken.
  if (state == GameState::upgrade) {
    age_particles();
    if (shake_ticks > 0) --shake_ticks;
    if (emp_flash_ticks > 0) --emp_flash_ticks;
    if (input.pick) choose_upgrade(*input.pick);
    return;
  }
  // The clock and the sparks move even after the end, so the last
  // explosion plays out; nothing else does.
  ++tick;
  age_particles();
  if (over) return;

  // Every countdown of the player and the screen.
  ++sector_tick;
  for (int* t : {&shake_ticks, &emp_flash_ticks, &player.invuln_ticks, &player.overdrive_ticks, &player.shoot_cooldown})
    if (*t > 0) --*t;

  // A combo lapses when no kill chains on in time; a long one is announced.
  if (combo_timer > 0) {
    --combo_timer;
    if (combo_timer == 0 && combo > 0) {
      if (combo >= 5) _emit(*this, EventType::combo_lost, ComboLost{combo});
      combo = 0;
    }
  }

  // The player follows the pointer by a share of the way, or moves by the
  // given steps; the wind pushes, and the ship stays inside its box.
  const double s = player.speed_mult;
  if (input.target) {
    const double k = std::min(1.0, 0.28 * s);
    player.x += (input.target->x - player.x) * k;
    player.y += (input.target->y - player.y) * k;
  } else {
    player.x += input.dx * s;
    player.y += input.dy * s;
  }
  player.x += wind;
  player.x = clamp(player.x, bounds.margin, bounds.W - bounds.margin);
  player.y = clamp(player.y, bounds.min_y, bounds.max_y);

  // Firing, when the cooldown allows.
  if (input.fire) _fire_weapon(*this);

  // Player bullets fly (the wind bends them by half) and leave past the
  // top or the pillars.
  for (PlayerBullet& b : bullets) {
    b.x += b.vx + wind / 2;
    b.y += b.vy;
  }
  std::erase_if(bullets, [this](const PlayerBullet& b) {
    return !(b.y > 10 && b.x > bounds.pillar && b.x < bounds.W - bounds.pillar);
  });

  // Enemies, the boss and the hazards act; any of them may end the run.
  _update_enemies(*this);
  _update_boss(*this);
  _update_hazards(*this);
  if (over) return;

  // Player bullets against enemies (piercing shots pass through each enemy
  // once) and then against the boss.
  std::vector<Enemy> spawned;
  for (std::size_t bi = 0; bi < bullets.size(); ++bi) {
    for (std::size_t ei = 0; ei < enemies.size(); ++ei) {
      PlayerBullet& b = bullets[bi];
      Enemy& e = enemies[ei];
      if (b.dead || e.hp <= 0) continue;
      if (std::find(b.hits.begin(), b.hits.end(), e.uid) != b.hits.end()) continue;
      if (!closer_than(b.x, b.y, e.x, e.y, 26)) continue;
      if (b.pierce > 0) {
        --b.pierce;
        b.hits.push_back(e.uid);
      } else {
        b.dead = true;
      }
      --e.hp;
      if (e.hp <= 0) {
        ++kills;
        const long long pts = _award(*this, e.pts + (e.type == EnemyType::solar ? SOLAR_BONUS : 0), true);
        _spawn_particles(*this, e.x, e.y, GOLD, 14);
        _emit(*this, EventType::enemy_kill, EnemyKill{e.type, pts, e.x, e.y, combo_multiplier(combo)});
        // Copy: the drop roll and death effects may grow other lists.
        const Enemy dead = e;
        _roll_drop(*this, dead);
        _death_effects(*this, dead, spawned);
      } else {
        _emit(*this, EventType::enemy_hit, EnemyHit{e.type});
      }
    }
    PlayerBullet& b = bullets[bi];
    if (!b.dead && boss && closer_than(b.x, b.y, boss->x, boss->y, 58)) {
      b.dead = true;
      --boss->hp;
      _spawn_particles(*this, b.x, b.y, PINK, 4);
      _emit(*this, EventType::boss_hit, NoData{});
      _check_boss_state(*this);
    }
  }

  // Clear the dead; the enemies made by deaths join at the end.
  std::erase_if(bullets, [](const PlayerBullet& b) { return b.dead; });
  std::erase_if(enemies, [](const Enemy& e) { return e.hp <= 0; });
  for (Enemy& e : spawned) enemies.push_back(std::move(e));

  // A cleared wave: after a boss the upgrade offer, else the next wave.
  if (enemies.empty() && !boss) {
    if (boss_down) {
      boss_down = false;
      _emit(*this, EventType::wave_clear, WaveClear{wave, true});
      _enter_upgrade(*this);
      return;
    }
    const long long cleared = wave;
    ++wave;
    _emit(*this, EventType::wave_clear, WaveClear{cleared});
    _enter_wave(*this, wave);
  }

  // Enemy bullets fly and may hit the player.
  for (EnemyBullet& b : enemy_bullets) {
    b.x += b.vx + wind / 2;
    b.y += b.vy;
    if (!over && player.invuln_ticks <= 0 && closer_than(b.x, b.y, player.x, player.y, hit_radius)) {
      b.dead = true;
      _damage_player(*this);
    }
  }
  std::erase_if(enemy_bullets, [this](const EnemyBullet& b) {
    return b.dead || !(b.y > -40 && b.y < bounds.H - 20 && b.x > -40 && b.x < bounds.W + 40);
  });

  // Touching an enemy destroys it and costs the player a hit.
  if (!over) {
    for (Enemy& e : enemies) {
      if (player.invuln_ticks <= 0 && closer_than(e.x, e.y, player.x, player.y, hit_radius + 6)) {
        e.hp = 0;
        _damage_player(*this);
        if (over) break;
      }
    }
    std::erase_if(enemies, [](const Enemy& e) { return e.hp <= 0; });
  }

  // Pickups fall, drift towards a magnet and are collected.
  if (over) return;
  _update_pickups(*this);
}

}  // namespace vextaris::core
