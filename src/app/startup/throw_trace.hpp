#pragma once
// Every C++ throw records the calls that led to it, so the crash log can show
// where a caught exception came from.

namespace vextaris::app {

// Copies the frames of this thread's most recent throw; returns their number.
int last_throw_frames(void** out, int max);

}  // namespace vextaris::app
