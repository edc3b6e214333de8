#pragma once
// The offline leaderboard: the same fields and operations as the real client,
// with nothing ever sent. The scores screen then shows the local records.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vextaris::leaderboard {

struct Snapshot {
  nlohmann::json entries = nlohmann::json::array();
  std::string status = "idle";
  std::string last_error;
  std::string submit_status = "idle";
};

class NullLeaderboard {
 public:
  using Callback = std::function<void()>;

  nlohmann::json entries = nlohmann::json::array();
  std::string status = "idle";
  std::string last_error;
  std::string submit_status = "idle";

  Snapshot snapshot() const;
  bool refresh(const Callback& = {}) { return true; }
  bool submit(std::string_view, const nlohmann::json&, const Callback& = {}) { return true; }
};

}  // namespace vextaris::leaderboard
