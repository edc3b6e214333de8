#pragma once
// A leaderboard that keeps what was submitted and answers as told, for
// checking what the App hands on.
#include <string>
#include <utility>
#include <vector>

#include "leaderboard/leaderboard_interface.hpp"

class RecordingBoard final : public vextaris::leaderboard::LeaderboardInterface {
 public:
  std::vector<std::pair<std::string, nlohmann::json>> submitted;
  std::string submit_status = "idle";  // what the snapshot says of the last submission

  vextaris::leaderboard::Snapshot snapshot() const override {
    vextaris::leaderboard::Snapshot s;
    s.submit_status = submit_status;
    return s;
  }
  bool refresh(const Callback& = {}) override { return true; }
  bool submit(std::string_view name, const nlohmann::json& run, const Callback& = {}) override {
    submitted.emplace_back(std::string(name), run);
    submit_status = "sending";
    return true;
  }
};
