#pragma once
// Whether a row of the global board is proved by its recording: the
// recording plays again to exactly its claimed end, and that end is the
// row's score, wave, time and difficulty.
#include <string>
#include <string_view>

namespace vextaris::verifier {

struct Row {
  long long id = 0;
  std::string_view replay;  // the column as the database prints it: "\x" hex
  long long score = 0, wave = 0, duration_s = 0;
  std::string_view difficulty;
};

struct Verdict {
  bool verified = false;
  // "verified", "differs" (the recording does not end as it claims),
  // "other run" (it does, but not as the row says) or "unreadable: <why>".
  std::string note;
};

Verdict check_row(const Row& row);

}  // namespace vextaris::verifier
