// The main of the benchmarks that present frames: the game's own media
// start-up and shut-down around them.
#include <benchmark/benchmark.h>

#include "app/startup/media.hpp"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!vextaris::app::init_media()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vextaris::app::quit_media();
  return 0;
}
