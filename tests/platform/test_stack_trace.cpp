// The calls that led somewhere, and those recorded for a throw.
#include "platform/stack_trace.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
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
// What a throw hook does before the throw goes on.
[[gnu::noinline]] void throw_probe_hook(const void* thrown) {
  record_throw(thrown);
  asm volatile("");
}
[[gnu::noinline]] void throw_probe_thrower(const void* thrown) {
  throw_probe_hook(thrown);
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

// The frames belong to the object recorded, until it is handled: an
// exception thrown where no hook saw it gets none, never those of an earlier
// throw.
TEST(StackTrace, ThrownFramesAreThoseOfTheObjectRecorded) {
  void* frames[MAX_FRAMES];
  EXPECT_EQ(thrown_frames(std::exception_ptr(), frames, MAX_FRAMES), 0);
  // This program's throws pass no hook: the runtime's own __cxa_throw is
  // left alone, and nothing is recorded.
  try {
    throw std::runtime_error("unrecorded");
  } catch (...) {
    EXPECT_EQ(thrown_frames(std::current_exception(), frames, MAX_FRAMES), 0);
  }

  try {
    throw std::runtime_error("recorded");
  } catch (const std::runtime_error& e) {
    throw_probe_thrower(&e);
    const int n = thrown_frames(std::current_exception(), frames, MAX_FRAMES);
    ASSERT_GT(n, 0);
    const auto lines = frame_lines(frames, n);
    EXPECT_NE(lines[0].find("throw_probe_thrower"), std::string::npos) << "below the hook: " << lines[0];
    EXPECT_EQ(thrown_frames(std::current_exception(), frames, 1), 1);
    // Another exception's end keeps the record; this one's end drops it, as
    // the hook at the end of each catch block does.
    forget_throw(std::make_exception_ptr(std::runtime_error("other")));
    EXPECT_GT(thrown_frames(std::current_exception(), frames, MAX_FRAMES), 0);
    forget_throw(std::current_exception());
    EXPECT_EQ(thrown_frames(std::current_exception(), frames, MAX_FRAMES), 0);
  }

  // A later exception may well get the freed object's address: it gets no
  // frames of the earlier throw.
  try {
    throw std::runtime_error("later");
  } catch (...) {
    EXPECT_EQ(thrown_frames(std::current_exception(), frames, MAX_FRAMES), 0);
  }
}
