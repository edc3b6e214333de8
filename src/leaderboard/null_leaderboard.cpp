/*
 * Copies the offline board's fields into a Snapshot, in that struct's member order.
 */
#include "leaderboard/null_leaderboard.hpp"

namespace vextaris::leaderboard {

Snapshot NullLeaderboard::snapshot() const { return {entries, status, last_error, submit_status}; }

}  // namespace vextaris::leaderboard
