#include "storage/replays.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "platform/files.hpp"
#include "storage/data_dir.hpp"

namespace vextaris::storage {

bool replay_name_ok(std::string_view name) {
  if (name.size() <= REPLAY_SUFFIX.size() || name.size() > REPLAY_NAME_MAX || !name.ends_with(REPLAY_SUFFIX))
    return false;
  const std::string_view stem = name.substr(0, name.size() - REPLAY_SUFFIX.size());
  return std::all_of(stem.begin(), stem.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; });
}

std::filesystem::path replays_folder(const std::filesystem::path& directory) { return path(REPLAYS_DIR, directory); }

core::ReplayRead load_replay_file(const std::filesystem::path& file) {
  std::string bytes;
  switch (platform::read_plain_file(file, core::REPLAY_MAX_BYTES, bytes)) {
    case platform::FileRead::read: break;
    case platform::FileRead::too_large: return {core::ReplayError::too_big, std::nullopt};
    default: return {core::ReplayError::missing, std::nullopt};
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return core::read_replay(std::span<const std::uint8_t>(data, bytes.size()));
}

core::ReplayRead load_replay(std::string_view name, const std::filesystem::path& directory) {
  if (!replay_name_ok(name)) return {core::ReplayError::missing, std::nullopt};
  return load_replay_file(replays_folder(directory) / std::string(name));
}

}  // namespace vextaris::storage
