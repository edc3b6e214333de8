#pragma once
// Reading a file that comes from outside the program (the player's records,
// the desktop's settings) without trusting what sits under its name: a FIFO
// would hold a plain open for ever, a device may do anything on open, and a
// link may point anywhere.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vextaris::platform {

enum class FileRead {
  read,        // out holds the whole file
  missing,     // nothing by that name (or a folder on the way is missing)
  special,     // a FIFO, device, socket, folder, or a link where links are refused: never read
  too_large,   // a regular file over the limit: not read
  unreadable,  // there, but the system would not let it be read
};

enum class Links { refuse, follow };

// The whole of a regular file of at most max_bytes, into out (empty unless
// read). The name is looked at first and only a regular file is opened, with
// O_NONBLOCK and, unless links are followed, O_NOFOLLOW; fstat then checks
// what was opened, so a file swapped in between is caught too. Never more
// than max_bytes + 1 bytes are read, even when the file grows meanwhile.
// Never throws.
FileRead read_plain_file(const std::filesystem::path& path, std::uintmax_t max_bytes, std::string& out,
                         Links links = Links::refuse);

}  // namespace vextaris::platform
