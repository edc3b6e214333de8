#pragma once
// The online leaderboard: a small copy of the global top rows, kept fresh
// and fed with the player's plausible runs over the service's REST
// interface. All network work runs on one short-lived worker thread, so the
// frame loop never waits; failures only show in the status fields.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "leaderboard/http_transport.hpp"
#include "leaderboard/leaderboard_interface.hpp"

namespace vextaris::leaderboard {

inline constexpr double TIMEOUT_S = 5.0;
inline constexpr int LEADERBOARD_LIMIT = 8;
extern const std::string USER_AGENT;

inline constexpr std::string_view ENV_URL = "VEXTARIS_SUPABASE_URL";
inline constexpr std::string_view ENV_KEY = "VEXTARIS_SUPABASE_KEY";

// The error code the table gives a post it will not take from this client
// now (too many from one address); the REST layer names it in the body of
// its answer, a 429 or, behind an older layer, a 400.
inline constexpr std::string_view BOARD_REFUSAL = "PT429";

class LeaderboardClient;

struct ClientOptions {
  // Empty: the environment variable, then the build's default.
  std::string url;
  std::string key;
  Transport transport;  // libcurl when empty
  double timeout = TIMEOUT_S;
  int limit = LEADERBOARD_LIMIT;
  // After every finished job and after a submission's local update.
  std::function<void(LeaderboardClient&)> on_change;
};

// The base URL and key a client made with `options` uses: the option, else
// the environment variable, else the build's default; empty counts as not
// given, trailing "/" come off the URL.
std::string resolve_url(const ClientOptions& options = {});
std::string resolve_key(const ClientOptions& options = {});

// The rows of a fetched table: objects only, in the service's order, with
// lenient name, score and difficulty, the score within 0 to SCORE_CAP, and
// "verified": true on the rows the service says it proved; at most limit of
// them.
nlohmann::json _parse_rows(const nlohmann::json& rows, std::size_t limit);

class LeaderboardClient final : public LeaderboardInterface {
 public:
  explicit LeaderboardClient(ClientOptions options = {});
  // Never waits for a request in flight: the worker is told to give up and
  // left to end on its own; no callback runs after this.
  ~LeaderboardClient() override;

  const std::string& url() const;
  const std::string& key() const;
  double timeout() const;
  int limit() const;

  Snapshot snapshot() const override;
  bool refresh(const Callback& done = {}) override;
  bool submit(std::string_view name, const nlohmann::json& run, const Callback& done = {}) override;

  struct State;  // shared with the worker, which may outlive the client

 private:
  std::shared_ptr<State> s_;
};

}  // namespace vextaris::leaderboard
