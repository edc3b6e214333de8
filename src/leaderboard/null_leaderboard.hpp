#pragma once
// The offline leaderboard: the same fields and operations as the online
// client, with nothing ever sent. The scores screen then shows the local
// records.
#include "leaderboard/leaderboard_interface.hpp"

namespace vextaris::leaderboard {

class NullLeaderboard final : public LeaderboardInterface {
 public:
  nlohmann::json entries = nlohmann::json::array();
  std::string status = "idle";
  std::string last_error;
  std::string submit_status = "idle";

  Snapshot snapshot() const override;
  bool refresh(const Callback& = {}) override { return true; }
  // Nothing is sent, so nothing was handed on: the run stays local.
  bool submit(std::string_view, const nlohmann::json&, const Callback& = {}) override { return false; }
};

}  // namespace vextaris::leaderboard
