#pragma once
// Reading a small text file that the player, or anyone with access to the
// folder, may have put there. A giant would stall the start and eat memory,
// and a FIFO or a device could hold the open or the read for ever, so only a
// plain file up to a size is read.
#include <cstddef>
#include <filesystem>
#include <string>

namespace vextaris::platform {

enum class SmallFileStatus {
  read,
  missing,
  not_plain,  // a folder, FIFO, device or socket; a link where links are refused
  too_large,
  unreadable,
};

struct SmallFile {
  SmallFileStatus status = SmallFileStatus::missing;
  std::string text;  // the whole file when read, else empty
};

enum class Links { follow, refuse };

// Never reads more than max_bytes + 1 bytes, and never opens what is not a
// plain file when it is looked at. Never throws.
SmallFile read_small_file(const std::filesystem::path& path, std::size_t max_bytes, Links links);

}  // namespace vextaris::platform
