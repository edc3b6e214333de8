// The leaderboard start-up hands the App, and what the scores screen shows
// with and without a service.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/startup/startup.hpp"
#include "app/state/app.hpp"
#include "leaderboard/leaderboard_client.hpp"
#include "leaderboard/null_leaderboard.hpp"
#include "loopback_server.hpp"
#include "storage/records.hpp"
#include "temp_dir.hpp"

using namespace vextaris;
using json = nlohmann::json;

namespace {

// Points the two variables somewhere for one test, and clears them after.
struct ServiceEnv {
  explicit ServiceEnv(const std::string& url) {
    setenv("VEXTARIS_SUPABASE_URL", url.c_str(), 1);
    setenv("VEXTARIS_SUPABASE_KEY", "test_publishable_0123456789abcdefghijklmnop_xy", 1);
  }
  ~ServiceEnv() {
    unsetenv("VEXTARIS_SUPABASE_URL");
    unsetenv("VEXTARIS_SUPABASE_KEY");
  }
};

std::vector<std::string> names(const std::vector<app::BoardRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name);
  return out;
}

}  // namespace

TEST(MakeLeaderboard, OfflineWithoutAServiceAndTheClientWithOne) {
  unsetenv("VEXTARIS_SUPABASE_URL");
  EXPECT_TRUE(dynamic_cast<leaderboard::NullLeaderboard*>(app::make_leaderboard().get()));
  const ServiceEnv env("https://scores.example.org/");
  const auto made = app::make_leaderboard();
  const auto* client = dynamic_cast<leaderboard::LeaderboardClient*>(made.get());
  ASSERT_TRUE(client);
  EXPECT_EQ(client->url(), "https://scores.example.org");
}

// The game asks for the table as it starts; once it is there the scores
// screen lists the global rows, and without a service the local records.
TEST(MakeLeaderboard, TheScoresScreenShowsGlobalRowsFromTheServiceElseLocalOnes) {
  TempDir dir;
  storage::add_score("LOC", {{"score", 50}, {"wave", 2}, {"duration_s", 60}, {"difficulty", "NORMAL"}}, dir.path());

  LoopbackServer server;
  Signal fetched;
  server.on_get([&](int, const httplib::Request&, httplib::Response& r) {
    r.set_content(R"([{"name":"GLO","score":9000,"difficulty":"HARDCORE"}])", "application/json");
  });
  {
    const ServiceEnv env(server.url());
    const auto board = app::make_leaderboard();
    app::App game(nullptr, board.get(), dir.path());
    // The worker fetches on its own time: wait for its answer (the bound
    // only ends a hang).
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto waiting = [&] {
      const std::string s = board->snapshot().status;
      return s == "idle" || s == "loading";
    };
    while (waiting() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(board->snapshot().status, "ok");
    EXPECT_EQ(server.count("GET"), 1);
    EXPECT_EQ(names(game.board_rows()), std::vector<std::string>{"GLO"});
    EXPECT_EQ(game.high_score(), 9000);
    EXPECT_EQ(game.board_note(), "");
    game.close();
  }
  const auto offline = app::make_leaderboard();
  app::App game(nullptr, offline.get(), dir.path());
  EXPECT_EQ(names(game.board_rows()), std::vector<std::string>{"LOC"});
  game.close();
}
