// wavgen: renders the game's sound effects and music into WAV files.
//
//   wavgen OUT_DIR     writes every file the game loads into OUT_DIR
//
// The tracks are checked first; any authoring problem is printed and makes the
// exit status 1, so broken music breaks the build.
#include <cstdio>
#include <filesystem>
#include <string>

#include "audio/audio_files.hpp"
#include "audio/notation.hpp"
#include "render.hpp"
#include "wav_file.hpp"

namespace audio = vextaris::audio;
namespace wg = vextaris::wavgen;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wavgen OUT_DIR\n");
    return 2;
  }
  bool ok = true;
  for (const auto& [name, problems] : audio::validate_all())
    for (const std::string& p : problems) {
      std::fprintf(stderr, "wavgen: %s: %s\n", name.c_str(), p.c_str());
      ok = false;
    }
  if (!ok) return 1;

  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const std::string& file : audio::expected_files()) {
    const auto samples = wg::render_file(file);
    const std::string path = (dir / file).string();
    if (!samples || !wg::write_wav(path, *samples, audio::SAMPLE_RATE)) {
      std::fprintf(stderr, "wavgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
