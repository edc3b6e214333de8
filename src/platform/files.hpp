#pragma once
// Files as the system offers them: reading a file that comes from outside the
// program (the player's records, the desktop's settings) without trusting
// what sits under its name (a FIFO would hold a plain open for ever, a device
// may do anything on open, a link may point anywhere); creating owner-only
// files and folders; replacing a file by a rename; and the descriptor calls
// the crash log makes, which are safe in a fatal-signal handler.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// Descriptors are the C runtime's on every system, so the error stream is 2
// everywhere.
inline constexpr int STDERR_FD = 2;
// Room for a path in the buffers of the fatal-signal path.
inline constexpr std::size_t PATH_BYTES = 4096;

// A new file open for writing, the owner's alone (0600): -1 when it could not
// be made, with exists set when a file by that name was there already.
int create_private_file(const std::filesystem::path& path, bool& exists);
// A plain file open for appending, created owner-only when missing; -1 for a
// link (it could point anywhere) and anything but a plain file, which is
// never opened for writing (a FIFO would hold the open for ever). Safe in a
// fatal-signal handler where the system has such a thing.
int open_private_append(const char* path);
int open_private_append(const std::filesystem::path& path);
// All of text, retrying what the system cut short; signal-safe.
bool write_all(int fd, std::string_view text);
// What was written reaches the disk before the call returns; best effort.
void flush_to_disk(int fd);
// False when the system reports the close failed, which can mean lost data.
bool close_file(int fd);

enum class Replace {
  done,
  busy,    // access denied, often for a moment (a virus scanner, an editor): worth another try
  failed,  // anything else
};
// Moves from over to, replacing it in one step: anyone who opens to sees the
// old file or the new one, never a mix.
Replace replace_file(const std::filesystem::path& from, const std::filesystem::path& to);
// Makes a rename in folder survive a power cut where the system needs asking;
// best effort.
void sync_folder(const std::filesystem::path& folder);

// Makes the folder with its missing parents, each new one open to its owner
// only (0700) where the system has such modes; folders that exist are left as
// they are. True when the folder is there. The char* form allocates nothing,
// for the fatal-signal path.
bool create_private_folders(const std::filesystem::path& folder);
bool create_private_folders(const char* folder);
// A new folder named prefix and six random characters, open to its owner
// only; absent, with errno saying why, when it could not be made.
std::optional<std::filesystem::path> make_unique_folder(const std::string& prefix);
// The wanted folder in the shared temporary folder when it is this user's
// alone: made at once when missing (0700), so no one can slip one in first.
// When one by that name is there but is not (another owner, open to others,
// a link), a new private folder with a random name beside it, and it is made
// known on the error stream. The same answer for the rest of the process.
// Where temporary folders are per user already, the wanted folder as it is.
std::filesystem::path trusted_temp_folder(const std::filesystem::path& wanted);

}  // namespace vextaris::platform
