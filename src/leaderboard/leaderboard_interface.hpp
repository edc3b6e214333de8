#pragma once
// What the shell asks of the leaderboard. The offline NullLeaderboard and the
// online client both fill it. The online client works on a thread of its
// own, so the shell reads its state only as a snapshot; nothing here throws.
// The leaderboard module:
//   leaderboard_interface.hpp  this: what the shell sees
//   null_leaderboard.hpp       the offline one
//   leaderboard_client.hpp     the online one: its cache, submissions and the
//                              rules of what is sent
//   http_transport.hpp         one HTTP request; libcurl's is the real one
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vextaris::leaderboard {

// The client's public state at one moment.
struct Snapshot {
  nlohmann::json entries = nlohmann::json::array();  // the global rows, best first
  std::string status = "idle";                       // of the last refresh
  std::string last_error;                            // why the last request failed, or empty
  std::string submit_status = "idle";                // of the last submission
};

class LeaderboardInterface {
 public:
  // Runs with the board itself; the online client calls it on its worker.
  using Callback = std::function<void(LeaderboardInterface&)>;

  LeaderboardInterface() = default;
  virtual ~LeaderboardInterface() = default;
  LeaderboardInterface(const LeaderboardInterface&) = delete;
  LeaderboardInterface& operator=(const LeaderboardInterface&) = delete;

  virtual Snapshot snapshot() const = 0;
  // Asks for the table again; `done` runs once the request has finished.
  virtual bool refresh(const Callback& done = {}) = 0;
  // Sends a finished run under the player's name, then refreshes. The run's
  // "replay", when it holds the recording's bytes (a JSON binary), goes along
  // so the service can prove the score. True when
  // the run was handed on to be sent; how the sending went shows later in
  // the snapshot's submit_status.
  virtual bool submit(std::string_view name, const nlohmann::json& run, const Callback& done = {}) = 0;
};

}  // namespace vextaris::leaderboard
