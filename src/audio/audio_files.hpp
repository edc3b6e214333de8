#pragma once
// The names of the prepared WAV files and where the game finds them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vextaris::audio {

std::string sfx_filename(std::string_view name);
// The stage has one file per intensity (clamped to 1..3); every other track one.
std::string music_filename(std::string_view name, int intensity = 1);

struct MusicFile {
  std::string track;
  int intensity = 1;
  std::string file;

  bool operator==(const MusicFile&) const = default;
};
// Every music file, in track order, the stage once per intensity.
std::vector<MusicFile> music_files();
// The nine effect files, then the seven music files.
std::vector<std::string> expected_files();
std::filesystem::path audio_dir();

}  // namespace vextaris::audio
