// The calls that led somewhere, and those of the last recorded throw.
#include "platform/stack_trace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vextaris::platform;

// Outside any anonymous namespace, so the program's symbol table names them.
[[gnu::noinline]] std::vector<std::string> trace_probe_inner(int skip) {
  void* frames[MAX_FRAMES];
  const int n = capture_frames(frames, MAX_FRAMES, skip);
  return frame_lines(frames, n);
}
[[gnu::noinline]] std::vector<std::string> trace_probe_outer(int skip) {
  auto lines = trace_probe_inner(skip);
  lines.emplace_back();  // keeps this call from becoming a jump
  return lines;
}
[[gnu::noinline]] void throw_probe_hook() { record_throw(); }
[[gnu::noinline]] void throw_probe_thrower() {
  throw_probe_hook();
  asm volatile("");
}

TEST(StackTrace, SkipLeavesOutTheNearestCallers) {
  const auto none = trace_probe_outer(0);
  ASSERT_FALSE(none.empty());
  EXPECT_NE(none[0].find("trace_probe_inner"), std::string::npos) << none[0];
  const auto one = trace_probe_outer(1);
  ASSERT_FALSE(one.empty());
  EXPECT_NE(one[0].find("trace_probe_outer"), std::string::npos) << one[0];
  void* frames[MAX_FRAMES];
  EXPECT_EQ(capture_frames(frames, 0), 0);
}

TEST(StackTrace, ThrowsAreRecordedOnlyThroughTheHook) {
  void* frames[MAX_FRAMES];
  // This program does not route its throws through a hook: a throw records
  // nothing, as the runtime's own __cxa_throw is left alone.
  try {
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(last_throw_frames(frames, MAX_FRAMES), 0);

  // What a hook records starts at the code that threw, below the hook.
  throw_probe_thrower();
  const int n = last_throw_frames(frames, MAX_FRAMES);
  ASSERT_GT(n, 0);
  const auto lines = frame_lines(frames, n);
  EXPECT_NE(lines[0].find("throw_probe_thrower"), std::string::npos) << lines[0];
  EXPECT_EQ(last_throw_frames(frames, 1), 1);
}
