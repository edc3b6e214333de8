#pragma once
// One question answered in a child process, so that a question that may hang
// or crash (a graphics driver's start-up, say) costs the program nothing but
// a wait. Where the system cannot fork a copy of the program (Windows), no
// child starts and no answer comes: the caller takes its safe default.
#include <functional>
#include <optional>
#include <string>

namespace vextaris::platform {

// Starts a child that runs `ask` and hands back its text, ended by a line
// break. False when no child started (one is already out, or the system
// refused or cannot).
bool start_child_answer(const std::function<std::string()>& ask);
// Waits up to `wait_ms` for the child's line and ends the child; the text
// without its line break, or absent when none came in time.
std::optional<std::string> take_child_answer(int wait_ms);
// Ends a started child without waiting for its answer.
void drop_child_answer();

}  // namespace vextaris::platform
