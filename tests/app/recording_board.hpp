#pragma once
// An offline leaderboard whose state the test sets, and which remembers the
// refreshes and submissions the App asks of it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "leaderboard/leaderboard_interface.hpp"

class RecordingBoard final : public vextaris::leaderboard::LeaderboardInterface {
 public:
  nlohmann::json entries = nlohmann::json::array();
  std::string status = "idle";
  std::string submit_status = "idle";  // what the snapshot says of the last submission
  int refreshes = 0;
  std::vector<std::pair<std::string, nlohmann::json>> submitted;

  vextaris::leaderboard::Snapshot snapshot() const override { return {entries, status, "", submit_status}; }
  bool refresh(const Callback& = {}) override {
    ++refreshes;
    return true;
  }
  bool submit(std::string_view name, const nlohmann::json& run, const Callback& = {}) override {
    submitted.emplace_back(std::string(name), run);
    submit_status = "sending";
    return true;
  }
};
