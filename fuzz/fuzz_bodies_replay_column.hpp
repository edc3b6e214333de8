#pragma once
// What the replay column's fuzz target does with one input: the text the
// service gives for a row's recording, as the verifier reads it.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/replay.hpp"
#include "fuzz_bodies_replay.hpp"
#include "fuzz_check.hpp"
#include "leaderboard/bytea.hpp"
#include "verifier/check.hpp"

namespace vextaris::fuzz {

// Text that decodes is exactly its bytes' spelling, up to the case of the
// digits; the bytes then go through the reader's own checks, and a short
// recording through the verifier, which proves it for the row it claims
// exactly when it plays to that claim.
inline void replay_column_body(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = leaderboard::bytea_bytes(text, core::REPLAY_MAX_BYTES);
  const verifier::Row row{1, text, 0, 1, 0, "NORMAL"};
  if (!bytes) {
    require(!verifier::check_row(row).verified, "text that does not decode proves nothing");
    return;
  }
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  require(leaderboard::bytea_text(*bytes) == lower, "the text is its bytes' spelling");
  replay_body(bytes->data(), bytes->size());

  const core::ReplayRead read = core::read_replay(*bytes);
  if (!read.replay || read.replay->steps() > 2000) return;
  const core::Replay& r = *read.replay;
  const std::string difficulty(core::name(r.difficulty));
  const verifier::Verdict v =
      verifier::check_row({1, text, r.claimed.score, r.claimed.wave, r.claimed.duration_s, difficulty});
  require(v.verified == (core::simulate_replay(r) == r.claimed), "proved exactly when it plays to its claim");
  require(v.verified || !v.note.empty(), "a refusal says why");
}

}  // namespace vextaris::fuzz
