// Replays a seeded autopilot game on the desktop field and prints one JSON
// line per tick, so two builds of the simulation can be diffed.
//   trace --seed N --difficulty D --ship S --start-wave W --ticks T
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "core/autopilot.hpp"

namespace {

using vextaris::core::json;

int usage(const char* why) {
  std::fprintf(stderr,
               "trace: %s\n"
               "usage: trace [--seed N] [--difficulty CASUAL|NORMAL|HARDCORE] [--ship ID] "
               "[--start-wave W] [--ticks T]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vextaris::core::TraceSpec spec;
  json options = vextaris::core::desktop_options();
  options["difficulty"] = "NORMAL";
  options["ship"] = "quetzal";
  options["start_wave"] = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      usage("replays a seeded autopilot game");
      return 0;
    }
    if (i + 1 >= argc) return usage(("missing value for " + flag).c_str());
    const std::string value = argv[++i];
    if (flag == "--seed") {
      spec.seed = value;  // read leniently, like any outside seed
    } else if (flag == "--difficulty") {
      options["difficulty"] = value;
    } else if (flag == "--ship") {
      options["ship"] = value;
    } else if (flag == "--start-wave") {
      options["start_wave"] = value;
    } else if (flag == "--ticks") {
      const double t = vextaris::core::to_number(json(value));
      if (!(t >= 0) || t > 1e12) return usage("--ticks wants a count of ticks");
      spec.ticks = static_cast<long long>(t);
    } else {
      return usage(("unknown option " + flag).c_str());
    }
  }
  spec.options = options;
  std::ios::sync_with_stdio(false);
  vextaris::core::autopilot_trace(spec, [](const std::string& line) { std::cout << line << '\n'; });
  std::cout.flush();
  return std::cout ? 0 : 1;
}
