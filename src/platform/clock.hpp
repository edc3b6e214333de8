#pragma once
// The calendar time of a moment, through the system's thread-safe calls.
#include <ctime>
#include <string>

namespace vextaris::platform {

// The broken-down time of t in UTC / in the local zone; false (out left
// zeroed) when the system cannot give it.
bool utc_time(std::time_t t, std::tm& out);
bool local_time(std::time_t t, std::tm& out);
// Seconds east of UTC of the local zone at t, summer time included.
long utc_offset(std::time_t t);
// The local date and time now (zeroed when the system cannot give it).
std::tm local_now();
// Now in UTC as strftime writes it with `format` (at most 63 characters);
// empty when the system cannot give the time.
std::string utc_now_text(const char* format);

}  // namespace vextaris::platform
