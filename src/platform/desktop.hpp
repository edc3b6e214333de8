#pragma once
// What the desktop offers a program: the user's known folders, the file
// manager, other programs started on their own, and a message box.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vextaris::platform {

// The current user's Pictures folder as the shell knows it (Windows' known
// folders); absent where there is no such registry of folders, or no entry.
std::optional<std::filesystem::path> known_pictures_folder();

// Opens the system's file manager on the file (absolute) without waiting for
// it: explorer with the file selected, Finder's "open -R", or xdg-open on its
// folder. True when the program was started.
bool reveal_in_file_manager(const std::filesystem::path& file);

// Starts args[0] with args, output discarded, never through a shell, and does
// not wait for it; the program is never left as our child. A name without a
// slash is looked for in the absolute folders of PATH; on Windows args[0] is
// a full path. True when the program really started.
bool start_detached(const std::vector<std::string>& args);

// A native message box with an OK button, type as in the system's flags (16:
// an error); false when it could not be shown. has_message_box() is false
// where the system has none to show.
bool has_message_box();
bool show_message_box(const std::u16string& title, const std::u16string& text, unsigned type);

}  // namespace vextaris::platform
