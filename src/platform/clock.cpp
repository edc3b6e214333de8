/*
 * Wraps the platform's reentrant time conversions so that a failure gives false and a zeroed tm,
 * and builds the offset, the local date and the UTC text on those wrappers.
 */
#include "platform/clock.hpp"

namespace vextaris::platform {

#if defined(_WIN32)

bool utc_time(std::time_t t, std::tm& out) {
  if (gmtime_s(&out, &t) == 0) return true;
  out = std::tm{};
  return false;
}

bool local_time(std::time_t t, std::tm& out) {
  if (localtime_s(&out, &t) == 0) return true;
  out = std::tm{};
  return false;
}

// The local wall clock read as if it were UTC, less the moment itself.
long utc_offset(std::time_t t) {
  std::tm local{};
  if (!local_time(t, local)) return 0;
  const std::time_t as_utc = _mkgmtime(&local);
  // Two hours east of UTC, the local clock read as UTC lies 7200 seconds ahead, so the result is
  // 7200; -1 is how _mkgmtime reports failure.
  return as_utc == -1 ? 0 : static_cast<long>(as_utc - t);
}

#else

bool utc_time(std::time_t t, std::tm& out) {
  if (gmtime_r(&t, &out)) return true;
  out = std::tm{};
  return false;
}

bool local_time(std::time_t t, std::tm& out) {
  if (localtime_r(&t, &out)) return true;
  out = std::tm{};
  return false;
}

long utc_offset(std::time_t t) {
  std::tm local{};
  return local_time(t, local) ? local.tm_gmtoff : 0;
}

#endif

std::tm local_now() {
  std::tm out{};
  local_time(std::time(nullptr), out);
  return out;
}

std::string utc_now_text(const char* format) {
  std::tm tm{};
  if (!utc_time(std::time(nullptr), tm)) return "";
  char buf[64];
  // strftime returns 0 when the text and its terminator do not fit, which gives an empty string.
  return std::string(buf, std::strftime(buf, sizeof buf, format, &tm));
}

}  // namespace vextaris::platform
