#pragma once
// Atomic writing of the small JSON files the game keeps, and the lock that
// keeps one read-modify-write from interleaving with another.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

namespace vextaris::storage {

using json = nlohmann::json;

// True once path holds data. The text goes to an owner-only temporary file
// beside the target, reaches the disk, and is renamed over the target, so a
// crash leaves either the old file or the new one. Never throws.
bool write_json_atomic(const std::filesystem::path& path, const json& data);
// The same, with a hook run once the new text is safely on disk, just before
// it replaces the target; when the hook returns false nothing is replaced.
bool _write_json_atomic(const std::filesystem::path& path, const json& data,
                        const std::function<bool()>& before_replace);

// The same for any bytes (a run's recording).
bool write_bytes_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// Random lower-case hex digits, different in every process and call.
std::string _random_hex(std::size_t digits);

// The one process-wide lock of the settings, scores and player files;
// re-entrant, so a locked operation may call another.
std::recursive_mutex& persistence_lock();

}  // namespace vextaris::storage
