// Calendar time through the system's thread-safe calls, and the zone's offset.
#include "platform/clock.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

using namespace vextaris::platform;

namespace {

// Sets TZ for the test's duration.
struct Zone {
  explicit Zone(const char* tz) {
    setenv("TZ", tz, 1);
    // The C library keeps the zone it last read, and localtime_r need not look at TZ again, so
    // tzset makes the change take effect.
    tzset();
  }
  ~Zone() {
    unsetenv("TZ");
    tzset();
  }
};

std::string text(const std::tm& t) {
  char out[32];
  // strftime returns the number of characters written, 19 for these dates, and the string takes
  // just those.
  return std::string(out, std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &t));
}

}  // namespace

TEST(Clock, LocalTimeAndOffsetFollowTheZoneAndItsSummerTime) {
  constexpr std::time_t WINTER = 1700000000;  // 2023-11-14 22:13:20 UTC
  constexpr std::time_t SUMMER = 1690000000;  // 2023-07-22 04:26:40 UTC
  struct Case {
    // POSIX TZ strings count hours west of UTC as positive, so "IST-5:30" lies 5 h 30 min east:
    // 22:13:20 becomes 03:43:20 the next day, and the offset is +19800 seconds.
    const char* tz;
    std::time_t t;
    const char* local;
    long offset;
  } cases[] = {
      {"UTC0", WINTER, "2023-11-14 22:13:20", 0},
      {"IST-5:30", WINTER, "2023-11-15 03:43:20", 5 * 3600 + 30 * 60},
      {"CET-1CEST,M3.5.0,M10.5.0/3", WINTER, "2023-11-14 23:13:20", 3600},
      {"CET-1CEST,M3.5.0,M10.5.0/3", SUMMER, "2023-07-22 06:26:40", 7200},
      {"EST5EDT,M3.2.0,M11.1.0", SUMMER, "2023-07-22 00:26:40", -4 * 3600},
  };
  for (const Case& c : cases) {
    // Built and destroyed on each pass, so no case runs in the zone of the one before.
    const Zone zone(c.tz);
    std::tm local{}, utc{};
    ASSERT_TRUE(local_time(c.t, local)) << c.tz;
    ASSERT_TRUE(utc_time(c.t, utc)) << c.tz;
    EXPECT_EQ(text(local), c.local) << c.tz;
    EXPECT_EQ(text(utc), c.t == WINTER ? "2023-11-14 22:13:20" : "2023-07-22 04:26:40") << c.tz;
    EXPECT_EQ(utc_offset(c.t), c.offset) << c.tz;
  }
}
