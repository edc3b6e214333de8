/*
 * Spells the names of the prepared WAV files and walks the effect and track tables with them, so
 * the loader and the list of expected files agree.
 */
#include "audio/audio_files.hpp"

#include "audio/notation.hpp"
#include "platform/paths.hpp"

namespace vextaris::audio {

std::string sfx_filename(std::string_view name) { return "sfx_" + std::string(name) + ".wav"; }

std::string music_filename(std::string_view name, int intensity) {
  // An intensity of 5 gives music_stage_3.wav; for every other track the intensity is ignored.
  if (name == "stage")
    return "music_stage_" + std::to_string(clamp_int(intensity, INTENSITY_MIN, INTENSITY_MAX)) + ".wav";
  return "music_" + std::string(name) + ".wav";
}

std::vector<MusicFile> music_files() {
  std::vector<MusicFile> out;
  for (std::string_view name : TRACK_NAMES) {
    const auto def = TRACK_DEFS.find(std::string(name));
    // A track without variants still counts as one layer, numbered 1, so it gets its single file.
    const int layers =
        def == TRACK_DEFS.end() || !def->contains("variants") ? 1 : static_cast<int>(variants_of(*def).size());
    for (int i = 1; i <= layers; ++i) out.push_back({std::string(name), i, music_filename(name, i)});
  }
  return out;
}

std::vector<std::string> expected_files() {
  std::vector<std::string> out;
  for (std::string_view name : SFX_NAMES) out.push_back(sfx_filename(name));
  for (const MusicFile& f : music_files()) out.push_back(f.file);
  return out;
}

std::filesystem::path audio_dir() { return platform::asset_path({"audio"}); }

}  // namespace vextaris::audio
