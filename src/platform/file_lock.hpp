#pragma once
// An advisory lock on a file between processes: flock, or LockFileEx on
// Windows. Only the calls; who holds what, and for how long, is the caller's.
#include <cstdint>
#include <filesystem>

namespace vextaris::platform {

// A descriptor or a HANDLE, whichever the system gives.
using LockHandle = std::intptr_t;
inline constexpr LockHandle NO_LOCK = -1;

// The lock file, created when missing, open for locking; NO_LOCK when it
// cannot be opened. A link is never followed (it could make the game create a
// file anywhere), and only a plain file is kept: not_plain is set when a
// link, FIFO, device or socket sits under the name (a folder, like a missing
// one, simply cannot be opened).
LockHandle open_lock_file(const std::filesystem::path& path, bool& not_plain);

enum class TryLock { taken, busy, unsupported };
// Never waits: busy while another process holds the lock.
TryLock try_lock(LockHandle lock);
// Explicit, so a child that inherited the handle cannot keep the lock.
void unlock(LockHandle lock);
void close_lock(LockHandle lock);

}  // namespace vextaris::platform
