#pragma once
// A small, imperfect bot that plays from the game's public state alone: it
// steers sideways by a short lookahead, drifts back to its resting height,
// always fires, asks for the EMP when things look bad and picks upgrades by
// a fixed priority. It draws no random numbers and changes nothing.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/game.hpp"

namespace vextaris::core {

inline constexpr int AP_LOOKAHEAD = 6;
// Tried after the chase move, in this order.
inline constexpr std::array<double, 5> AP_MOVES{-6.5, -3, 0, 3, 6.5};
inline constexpr std::array<UpgradeId, 7> AUTOPILOT_PRIORITY{
    UpgradeId::pierce,   UpgradeId::spread,    UpgradeId::rapid, UpgradeId::plating,
    UpgradeId::emp_plus, UpgradeId::overdrive, UpgradeId::magnet};

// Something that may hit the player, flying in a straight line.
struct Threat {
  double x = 0, y = 0, vx = 0, vy = 0;
  double margin = 0;  // 0 for bullets, 8 for bodies
};

// The card to take in upgrade_options, or -1 when there is none.
int autopilot_pick_upgrade(const Game& g);
// The next tick's input. When `emp` is set the caller fires the EMP first.
Input autopilot_input(const Game& g);

// A seeded autopilot game replayed as one JSON line per tick (and one for
// the state after creation), for regression checks and for comparing
// builds. Stops after `ticks` steps or after the line of the tick in which
// the game ended.
struct TraceSpec {
  json options = json::object();  // game options: geometry, difficulty, ship, start_wave
  json seed = 1;                  // for create_rng
  long long ticks = 600;
};
void autopilot_trace(const TraceSpec& spec, const std::function<void(const std::string& line)>& out);
// The same game without the lines: `each` sees the state after creation and
// after every step, and the game's events go to `on_event`.
void autopilot_play(const TraceSpec& spec, const std::function<void(const Game&)>& each, OnEvent on_event = nullptr);

}  // namespace vextaris::core
