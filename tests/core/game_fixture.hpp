#pragma once
// Games on the desktop field with a recorded event log.
#include <string>
#include <utility>
#include <vector>

#include "core/game.hpp"
#include "core/game_steps.hpp"

namespace testing_core {

using vextaris::core::json;

using vextaris::core::desktop_options;

struct EventLog {
  std::vector<std::pair<std::string, json>> events;
  vextaris::core::OnEvent callback() {
    return [this](const vextaris::core::GameEvent& e) {
      events.emplace_back(std::string(vextaris::core::name(e.type)), json(e));
    };
  }
  std::vector<std::string> types() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.first);
    return out;
  }
  void clear() { events.clear(); }
  // The data of every event of one type, in order.
  std::vector<json> of(const std::string& type) const {
    std::vector<json> out;
    for (const auto& e : events)
      if (e.first == type) out.push_back(e.second);
    return out;
  }
};

// A random source that hands out chosen draws and counts them.
struct Script {
  std::vector<double> draws;
  std::size_t used = 0;
  double fallback = 0.5;
  vextaris::core::Rng rng() {
    return [this] { return used < draws.size() ? draws[used++] : (++used, fallback); };
  }
};

}  // namespace testing_core
