// The leaderboard client against a real HTTP server on loopback.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "fake_opener.hpp"
#include "leaderboard/leaderboard_client.hpp"
#include "loopback_server.hpp"

using namespace vextaris::leaderboard;
using json = nlohmann::json;

namespace {

// Shaped like a publishable key; it opens nothing.
const std::string KEY = "test_publishable_0123456789abcdefghijklmnop_xy";

const std::string TABLE =
    R"([{"name":"AAA","score":800,"difficulty":"NORMAL","created_at":"2024-01-01T00:00:00Z"},)"
    R"({"name":"BBB","score":700,"difficulty":"HARDCORE"},{"name":"CCC","score":600,"difficulty":"CASUAL"},)"
    R"({"name":"DDD","score":500,"difficulty":"NORMAL"},{"name":"EEE","score":400,"difficulty":"NORMAL"},)"
    R"({"name":"FFF","score":300,"difficulty":"NORMAL"},{"name":"GGG","score":200,"difficulty":"NORMAL"},)"
    R"({"name":"HHH","score":100,"difficulty":"NORMAL"}])";

ClientOptions at(std::string url) {
  ClientOptions o;
  o.url = std::move(url);
  o.key = KEY;
  return o;
}

const json RUN = {{"score", 1234}, {"difficulty", "HARDCORE"}, {"wave", 3}, {"durationS", 95.6}};

// Counts the client's on_change calls. They come on the worker after the
// job's own callback, so whoever checks the count waits for it first.
class ChangeCount {
 public:
  void add() {
    {
      const std::lock_guard lock(m_);
      ++n_;
    }
    cv_.notify_all();
  }
  int now() {
    const std::lock_guard lock(m_);
    return n_;
  }
  // True once n changes have come; the bound only ends a hang.
  bool reached(int n, std::chrono::seconds bound = std::chrono::seconds(20)) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, bound, [&] { return n_ >= n; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int n_ = 0;
};

class Board : public ::testing::Test {
 protected:
  LoopbackServer server;
  ChangeCount changes;

  // Waits for the nth change, then says how many there are.
  int wait_for_changes(int n) {
    EXPECT_TRUE(changes.reached(n)) << "only " << changes.now() << " of " << n << " changes came";
    return changes.now();
  }

  std::unique_ptr<LeaderboardClient> make(double timeout = 5.0, int limit = 8, std::string url = "") {
    ClientOptions o;
    o.url = url.empty() ? server.url() + "/" : url;
    o.key = KEY;
    o.timeout = timeout;
    o.limit = limit;
    o.on_change = [this](LeaderboardClient&) { changes.add(); };
    return std::make_unique<LeaderboardClient>(std::move(o));
  }
  // Runs one job to its end.
  static void refreshed(LeaderboardClient& c) {
    Signal done;
    ASSERT_TRUE(c.refresh([&](LeaderboardInterface&) { done.raise(); }));
    ASSERT_TRUE(done.wait());
  }
  // Waits until every job queued so far has run: they run in order.
  static void drained(LeaderboardClient& c) {
    Signal done;
    while (!c.refresh([&](LeaderboardInterface&) { done.raise(); })) std::this_thread::yield();
    ASSERT_TRUE(done.wait());
  }
  static void submitted(LeaderboardClient& c, const json& run = RUN) {
    Signal done;
    ASSERT_TRUE(c.submit("abc", run, [&](LeaderboardInterface&) { done.raise(); }));
    ASSERT_TRUE(done.wait());
  }
};

}  // namespace

TEST_F(Board, FetchAsksForTheTopRowsWithItsHeadersOnly) {
  server.on_get([](int, const httplib::Request&, httplib::Response& r) {
    r.set_header("Set-Cookie", "session=kept; Path=/");
    r.set_content(TABLE, "application/json");
  });
  auto c = make(5.0, 5);
  refreshed(*c);
  refreshed(*c);
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  for (const SeenRequest& s : seen) {
    EXPECT_EQ(s.method, "GET");
    EXPECT_EQ(s.target, "/rest/v1/scores?select=name,score,difficulty,created_at,verified&order=score.desc&limit=5");
    EXPECT_EQ(s.header("User-Agent"), USER_AGENT);
    EXPECT_EQ(s.header("apikey"), KEY);
    EXPECT_EQ(s.header("Accept"), "application/json");
    EXPECT_FALSE(s.has("Authorization"));
    EXPECT_FALSE(s.has("Cookie"));  // the first answer's cookie is not kept
  }
  EXPECT_TRUE(USER_AGENT.starts_with("VextarisKORVANE-") && USER_AGENT.ends_with("/1.0")) << USER_AGENT;
  const Snapshot snap = c->snapshot();
  EXPECT_EQ(snap.status, "ok");
  EXPECT_EQ(snap.last_error, "");
  ASSERT_EQ(snap.entries.size(), 5u);  // cut to the client's limit
  EXPECT_EQ(snap.entries[1], (json{{"name", "BBB"}, {"score", 700}, {"difficulty", "HARDCORE"}}));
  EXPECT_EQ(wait_for_changes(2), 2);
}

TEST_F(Board, OddRowsAreReadLenientlyAndNonObjectsSkipped) {
  server.on_get(answer(200, R"([
    {"name": "abc", "score": "12", "difficulty": "hard"},
    7, "row", null, [1, 2], true,
    {"name": null, "score": 1.5},
    {"name": "ñuñoa", "score": true, "difficulty": false},
    {"name": 12.0, "score": NaN, "difficulty": ""},
    {"name": true, "score": "abc", "difficulty": {"a": 1}},
    {"name": {}, "score": -Infinity, "difficulty": 3.5},
    {"name": [1, 2], "score": 1e300, "difficulty": null}
  ])"));
  auto c = make();
  refreshed(*c);
  const json expected = json::parse(R"([
    {"name": "ABC", "score": 12, "difficulty": "HARD"},
    {"name": "ZOL", "score": 1.5, "difficulty": "NORMAL"},
    {"name": "ÑUÑ", "score": 1, "difficulty": "NORMAL"},
    {"name": "12", "score": 0, "difficulty": "NORMAL"},
    {"name": "TRU", "score": 0, "difficulty": "{\"A\":1}"},
    {"name": "ZOL", "score": 0, "difficulty": "3.5"},
    {"name": "[1,", "score": 999999999, "difficulty": "NORMAL"}
  ])");
  EXPECT_EQ(c->snapshot().entries, expected);
  EXPECT_EQ(c->snapshot().status, "ok");
}

// A bad answer after a good table: the rows stay, the status says what went
// wrong, and there is exactly one request per refresh.
TEST_F(Board, BadAnswersKeepTheLastRowsAndAreNotRetried) {
  struct Case {
    const char* what;
    LoopbackServer::Handler bad;
    const char* error;
  };
  const std::string big = "[" + std::string(2 << 20, ' ') + "]";
  const Case cases[] = {
      {"object", answer(200, R"({"rows": []})"), "unexpected leaderboard response"},
      {"not json", answer(200, "<html>oops</html>"), "invalid JSON from leaderboard"},
      {"server error", answer(500, R"({"message":"down"})"), "HTTP 500"},
      {"busy", answer(429, ""), "HTTP 429"},
      {"unavailable", answer(503, ""), "HTTP 503"},
      {"redirect",
       [](int, const httplib::Request&, httplib::Response& r) { r.set_redirect("/elsewhere?limit=8", 302); },
       "HTTP 302"},
      {"huge", answer(200, big), "response too large"},
      {"compressed",
       [](int, const httplib::Request&, httplib::Response& r) {
         r.set_header("Content-Encoding", "gzip");
         r.set_content(std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8), "application/json");
       },
       "invalid JSON from leaderboard"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LoopbackServer s;
    s.on_get([&](int n, const httplib::Request& q, httplib::Response& r) {
      if (n == 0) return answer(200, TABLE)(n, q, r);
      k.bad(n, q, r);
    });
    ClientOptions o = at(s.url());
    LeaderboardClient c(o);
    refreshed(c);
    refreshed(c);
    const Snapshot snap = c.snapshot();
    EXPECT_EQ(snap.status, "error");
    EXPECT_EQ(snap.last_error, k.error);
    EXPECT_EQ(snap.entries.size(), 8u);
    ASSERT_EQ(s.seen().size(), 2u);  // no retry, no redirect followed
  }
}

TEST_F(Board, SubmitPostsThePayloadThenFetchesTheTable) {
  server.on_post(answer(201, ""));
  server.on_get(answer(200, TABLE));
  auto c = make();
  submitted(*c);
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  const SeenRequest& post = seen[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target, "/rest/v1/scores");
  EXPECT_EQ(post.body, R"({"name":"ABC","score":1234,"difficulty":"HARDCORE","wave":3,"duration_s":95})");
  EXPECT_EQ(post.header("Content-Type"), "application/json");
  EXPECT_EQ(post.header("Prefer"), "return=minimal");
  EXPECT_EQ(post.header("apikey"), KEY);
  EXPECT_EQ(post.header("User-Agent"), USER_AGENT);
  EXPECT_FALSE(post.has("Authorization"));
  EXPECT_FALSE(post.has("Expect"));
  EXPECT_EQ(seen[1].method, "GET");
  const Snapshot snap = c->snapshot();
  EXPECT_EQ(snap.submit_status, "ok");
  EXPECT_EQ(snap.status, "ok");
  EXPECT_EQ(snap.entries.size(), 8u);  // the service's table replaces the optimistic row
  EXPECT_EQ(wait_for_changes(2), 2);   // the local update, then the finished job
}

TEST_F(Board, AnOlderTableGetsTheThreeFieldBodyAfterA400) {
  server.on_post([](int n, const httplib::Request&, httplib::Response& r) { r.status = n == 0 ? 400 : 201; });
  server.on_get(answer(200, TABLE));
  auto c = make();
  submitted(*c);
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].body, R"({"name":"ABC","score":1234,"difficulty":"HARDCORE"})");
  EXPECT_EQ(c->snapshot().submit_status, "ok");
}

// Only the service's true marks a row proved; nothing else reads as one.
TEST_F(Board, RowsTheServiceProvedAreMarked) {
  server.on_get(answer(200, R"([
    {"name": "AAA", "score": 9, "verified": true},
    {"name": "BBB", "score": 8, "verified": "true"},
    {"name": "CCC", "score": 7, "verified": 1},
    {"name": "DDD", "score": 6, "verified": false},
    {"name": "EEE", "score": 5, "verified": null},
    {"name": "FFF", "score": 4}
  ])"));
  auto c = make();
  refreshed(*c);
  const json rows = c->snapshot().entries;
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (json{{"name", "AAA"}, {"score", 9}, {"difficulty", "NORMAL"}, {"verified", true}}));
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_FALSE(rows[i].contains("verified")) << rows[i];
}

// A table without the verified column answers 400 to the new select: the
// client asks once more without it, and from then on only without it.
TEST_F(Board, AnOlderTableIsReadWithoutTheVerifiedColumn) {
  server.on_get([](int, const httplib::Request& q, httplib::Response& r) {
    if (q.get_param_value("select").find("verified") != std::string::npos) {
      r.status = 400;
      return;
    }
    r.set_content(TABLE, "application/json");
  });
  auto c = make();
  refreshed(*c);
  refreshed(*c);
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].target.find(",verified&"), std::string::npos);
  for (std::size_t i : {1u, 2u})
    EXPECT_EQ(seen[i].target, "/rest/v1/scores?select=name,score,difficulty,created_at&order=score.desc&limit=8");
  EXPECT_EQ(c->snapshot().status, "ok");
  EXPECT_EQ(c->snapshot().entries.size(), 8u);

  // A 400 to both selects is an error, asked for once more and no further.
  LoopbackServer s;
  s.on_get(answer(400, ""));
  LeaderboardClient d(at(s.url()));
  refreshed(d);
  EXPECT_EQ(d.snapshot().status, "error");
  EXPECT_EQ(d.snapshot().last_error, "HTTP 400");
  EXPECT_EQ(s.count("GET"), 2);
}

// The recording goes as the bytea column's hex text; each 400 drops one
// step, first the recording, then the newer columns, and never more.
TEST_F(Board, TheRecordingGoesWithTheRunAndIsDroppedForAnOlderTable) {
  json run = RUN;
  run["replay"] = json::binary({0x56, 0x58, 0x00, 0xff, 0x1a});
  const std::string full =
      R"({"name":"ABC","score":1234,"difficulty":"HARDCORE","wave":3,"duration_s":95,"replay":"\\x565800ff1a"})";
  const std::string bare = R"({"name":"ABC","score":1234,"difficulty":"HARDCORE","wave":3,"duration_s":95})";
  const std::string legacy = R"({"name":"ABC","score":1234,"difficulty":"HARDCORE"})";
  struct Case {
    int refusals;  // answers of 400 before a 201
    std::vector<std::string> bodies;
    const char* status;
  };
  const Case cases[] = {
      {0, {full}, "ok"},
      {1, {full, bare}, "ok"},
      {2, {full, bare, legacy}, "ok"},
      {3, {full, bare, legacy}, "error"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.refusals);
    LoopbackServer s;
    s.on_post([&](int n, const httplib::Request&, httplib::Response& r) { r.status = n < k.refusals ? 400 : 201; });
    s.on_get(answer(200, TABLE));
    LeaderboardClient c(at(s.url()));
    submitted(c, run);
    std::vector<std::string> bodies;
    for (const SeenRequest& q : s.seen())
      if (q.method == "POST") bodies.push_back(q.body);
    EXPECT_EQ(bodies, k.bodies);
    EXPECT_EQ(c.snapshot().submit_status, k.status);
  }
}

TEST_F(Board, ARecordingTheTableCannotHoldIsLeftOut) {
  server.on_post(answer(201, ""));
  server.on_get(answer(200, TABLE));
  auto c = make();
  for (const json& replay : {json::binary(std::vector<std::uint8_t>((1 << 20) + 1, 7)), json::binary({}),
                             json("\\x5658"), json::array({1, 2})}) {
    json run = RUN;
    run["replay"] = replay;
    submitted(*c, run);
  }
  for (const SeenRequest& q : server.seen()) {
    if (q.method != "POST") continue;
    EXPECT_EQ(q.body.find("replay"), std::string::npos) << q.body.substr(0, 80);
  }
  EXPECT_EQ(server.count("POST"), 4);
}

// The table's refusal of a flood, whether the REST layer answers it with
// 429 or an older one with 400, is a failed submit and stays one: the legacy
// body would be a second post of the same run. Another 400 still gets it.
TEST_F(Board, TheBoardsRefusalIsNotPostedAgain) {
  const std::string refusal = R"({"code":"PT429","details":null,"hint":"at most 10 a minute",)"
                              R"("message":"too many scores from one address"})";
  const std::string no_column = R"({"code":"PGRST204","message":"Could not find the 'wave' column"})";
  struct Case {
    const char* name;
    int status;
    std::string body;
    int posts;
    std::string submit_status, last_error;
  } cases[] = {
      {"refused with 429", 429, refusal, 1, "error", "submit failed: HTTP 429"},
      {"refused with 400", 400, refusal, 1, "error", "submit failed: HTTP 400"},
      {"an older table", 400, no_column, 2, "ok", ""},
      {"a 400 without a body", 400, "", 2, "ok", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer s;
    s.on_post([&c](int n, const httplib::Request&, httplib::Response& r) {
      r.status = n == 0 ? c.status : 201;
      if (n == 0 && !c.body.empty()) r.set_content(c.body, "application/json");
    });
    s.on_get(answer(200, TABLE));
    auto client = make(5.0, 8, s.url());
    submitted(*client);
    const Snapshot snap = client->snapshot();
    EXPECT_EQ(snap.submit_status, c.submit_status);
    EXPECT_EQ(snap.last_error, c.last_error);
    EXPECT_EQ(snap.entries.size(), 8u);  // the service's table
    drained(*client);                    // nothing more is sent afterwards either
    EXPECT_EQ(s.count("POST"), c.posts);
    EXPECT_EQ(s.count("GET"), 2);  // the submit's fetch, then the one asked for here
    EXPECT_EQ(client->snapshot().submit_status, c.submit_status);
  }
}

TEST_F(Board, ARefusedSubmitIsStillReportedAfterAGoodFetch) {
  server.on_post(answer(500, ""));
  server.on_get(answer(200, TABLE));
  auto c = make();
  submitted(*c);
  const Snapshot snap = c->snapshot();
  EXPECT_EQ(snap.submit_status, "error");
  EXPECT_EQ(snap.status, "ok");
  EXPECT_EQ(snap.last_error, "submit failed: HTTP 500");
  EXPECT_EQ(server.count("POST"), 1);  // a 500 is not answered with the legacy body
}

// Whether the server never answers or trickles bytes forever, the deadline
// holds for the whole request; a failed submit is not followed by a fetch.
TEST_F(Board, SilentOrTricklingServersTimeOut) {
  std::atomic<bool> stop{false};
  server.on_get([&](int n, const httplib::Request&, httplib::Response& r) {
    if (n == 0) return server.hold();
    r.set_chunked_content_provider("application/json", [&](size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return !stop && sink.write(" ", 1);
    });
  });
  server.on_post([&](int, const httplib::Request&, httplib::Response&) { server.hold(); });
  auto c = make(0.3);
  refreshed(*c);
  EXPECT_EQ(c->snapshot().status, "offline");
  EXPECT_EQ(c->snapshot().last_error, "timeout after 0.3s");
  refreshed(*c);
  EXPECT_EQ(c->snapshot().status, "offline");
  EXPECT_EQ(c->snapshot().last_error, "timeout after 0.3s");
  submitted(*c);
  const Snapshot snap = c->snapshot();
  EXPECT_EQ(snap.status, "offline");
  EXPECT_EQ(snap.submit_status, "offline");
  EXPECT_EQ(snap.last_error, "timeout after 0.3s");
  EXPECT_EQ(server.count("GET"), 2);
  stop = true;
}

TEST_F(Board, TheDefaultTimeoutIsNamedInTheMessage) {
  ClientOptions o = at(server.url());
  o.transport = [](const HttpRequest& q, const std::atomic<bool>&) {
    EXPECT_EQ(q.timeout_s, 5.0);
    return HttpResponse{HttpResponse::Outcome::timeout, 0, {}, "slow"};
  };
  LeaderboardClient c(o);
  refreshed(c);
  EXPECT_EQ(c.snapshot().last_error, "timeout after 5.0s");
}

// Plain http carries the key in the clear, so it may only go to a service on
// this machine: localhost, 127.x.x.x or [::1], whatever user-info, port, path
// or case surrounds them. Every other host, and every other spelling of
// those addresses, is refused before anything is sent; https always goes.
TEST_F(Board, OnlyHttpAndHttpsAreUsedAndPlainHttpOnlyOnLoopback) {
  const std::string refused = "unsupported URL scheme: http";
  struct Case {
    const char* url;
    std::string error;  // empty: the request goes out
  };
  const Case cases[] = {
      {"ftp://scores.example.org", "unsupported URL scheme: ftp"},
      {"scores.example.org", "unsupported URL scheme: ?"},
      {"//scores.example.org", "unsupported URL scheme: ?"},
      {"http:localhost", refused},
      {"http://", refused},
      {"http://scores.example.org", refused},
      // https goes anywhere, in any case.
      {"https://scores.example.org", ""},
      {"HTTPS://scores.example.org:8443", ""},
      {"https://127.0.0.1@scores.example.org", ""},
      // The host is what follows the last "@" of the user-info.
      {"http://127.0.0.1@other.host", refused},
      {"http://127.0.0.1:80@evil.example", refused},
      {"http://localhost@evil.example", refused},
      {"http://[::1]@evil.example", refused},
      {"http://user:pw@localhost@evil.example", refused},
      {"http://127.0.0.1\\@evil.example", refused},
      {"http://user@localhost", ""},
      {"http://user:secret@127.0.0.1:54321", ""},
      {"http://evil.example@127.0.0.1", ""},
      // Names that only begin or end like a loopback host.
      {"http://127.0.0.1.other.host", refused},
      {"http://127.0.0.1.example.org", refused},
      {"http://localhost.evil.com", refused},
      {"http://evil-localhost", refused},
      {"http://localhost.", refused},
      {"http://localhost%2eevil.com", refused},
      // 127.x.x.x is four decimal numbers up to 255; anything else is a name
      // for the resolver, which may answer with any address.
      {"http://127.0.0.1", ""},
      {"http://127.255.3.4:8080", ""},
      {"http://127.0.0.1.5", refused},
      {"http://127.0.0.256", refused},
      {"http://127.0.09.1", refused},
      {"http://127.1", refused},
      {"http://0x7f.0.0.1", refused},
      {"http://2130706433", refused},
      {"http://128.0.0.1", refused},
      // Ports, paths, queries and fragments are not the host.
      {"http://localhost:54321", ""},
      {"http://localhost:54321/base", ""},
      {"http://127.0.0.1/@evil.example", ""},
      {"http://127.0.0.1?@evil.example", ""},
      {"http://127.0.0.1#@evil.example", ""},
      {"http://localhost:54321@evil.example", refused},
      {"http://localhost:evil.example", refused},
      // IPv6: [::1] only, with or without a port.
      {"http://[::1]", ""},
      {"http://[::1]:8080", ""},
      {"http://[0:0:0:0:0:0:0:1]", refused},
      {"http://[::ffff:127.0.0.1]", refused},
      {"http://[::1]evil.example", refused},
      {"http://[::1", refused},
      {"http://::1", refused},
      // Scheme and host are read without regard to case.
      {"HTTP://LOCALHOST", ""},
      {"http://LocalHost:54321", ""},
      {"Http://127.0.0.1", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.url);
    std::atomic<int> calls{0};
    ClientOptions o = at(k.url);
    o.transport = [&](const HttpRequest&, const std::atomic<bool>&) {
      ++calls;
      return HttpResponse{HttpResponse::Outcome::reply, 0, "[]", {}};
    };
    LeaderboardClient c(o);
    refreshed(c);
    EXPECT_EQ(calls, k.error.empty() ? 1 : 0);
    EXPECT_EQ(c.snapshot().status, k.error.empty() ? "ok" : "error");  // no status code counts as 200
    EXPECT_EQ(c.snapshot().last_error, k.error);
  }
}

// A proxy set in the environment would see the key of a plain http request
// in the clear: every loopback host is asked directly.
TEST_F(Board, PlainHttpToThisMachineNeverGoesThroughAProxy) {
  LoopbackServer proxy;
  proxy.on_get(answer(200, TABLE));
  const ScopedEnv http_proxy{"http_proxy", proxy.url()}, all_proxy{"all_proxy", proxy.url()},
      no_proxy{"no_proxy", std::nullopt}, no_proxy_upper{"NO_PROXY", std::nullopt};
  const std::string port = server.url().substr(server.url().rfind(':'));
  server.on_get(answer(200, TABLE));
  struct Case {
    const char* host;
    const char* status;  // nothing listens but on 127.0.0.1
  };
  for (const Case& k : {Case{"127.0.0.1", "ok"}, Case{"localhost", "ok"}, Case{"127.0.0.2", "offline"},
                        Case{"127.200.0.9", "offline"}, Case{"[::1]", "offline"}}) {
    SCOPED_TRACE(k.host);
    LeaderboardClient c(at("http://" + std::string(k.host) + port));
    refreshed(c);
    EXPECT_EQ(c.snapshot().status, k.status) << c.snapshot().last_error;
  }
  for (const SeenRequest& q : proxy.seen()) ADD_FAILURE() << "the proxy saw " << q.target;
}

TEST_F(Board, ARefreshAskedForTwiceWhileBusyIsSentOnce) {
  server.on_post([&](int, const httplib::Request&, httplib::Response& r) {
    server.hold();
    r.status = 201;
  });
  server.on_get(answer(200, TABLE));
  auto c = make();
  Signal done;
  ASSERT_TRUE(c->submit("abc", RUN));
  ASSERT_TRUE(server.arrived.wait());
  EXPECT_TRUE(c->refresh([&](LeaderboardInterface&) { done.raise(); }));
  EXPECT_FALSE(c->refresh());
  server.gate.raise();
  ASSERT_TRUE(done.wait());
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(server.count("GET"), 2);  // the submit's own and one for both refreshes
  // A refresh asked for once the queued one has run is sent again.
  refreshed(*c);
  EXPECT_EQ(server.count("GET"), 3);
}

TEST_F(Board, ANothingRunIsNotSubmitted) {
  auto c = make();
  for (const json& run : {json{{"score", 0}, {"wave", 3}}, json{{"score", "abc"}}, json(nullptr), json{{"score", -5}}})
    EXPECT_FALSE(c->submit("abc", run)) << run;
  EXPECT_EQ(c->snapshot().submit_status, "idle");
  EXPECT_TRUE(c->snapshot().entries.empty());
  EXPECT_EQ(changes.now(), 0);  // nothing was queued, so nothing can come later
  EXPECT_TRUE(server.seen().empty());
}

// refresh and submit hand their work to the worker: while the server holds
// its answer, the caller already has the optimistic row.
TEST_F(Board, TheOptimisticRowEntersTheEightOnlyWhenItBeatsTheLast) {
  server.on_get(answer(200, TABLE));
  auto c = make();
  refreshed(*c);
  server.on_post([&](int, const httplib::Request&, httplib::Response& r) {
    server.hold();
    r.status = 201;
  });
  server.on_get([&](int, const httplib::Request&, httplib::Response& r) {
    server.gate.wait();
    r.set_content(TABLE, "application/json");
  });

  std::thread::id seen_on;
  ClientOptions o = at(server.url());
  EXPECT_TRUE(c->submit("xyz", {{"score", 100}, {"wave", 1}, {"duration_s", 30}}));
  Snapshot snap = c->snapshot();
  EXPECT_EQ(snap.submit_status, "sending");
  EXPECT_EQ(snap.entries.size(), 8u);
  EXPECT_EQ(snap.entries[7]["name"], "HHH");  // an equal score goes after the rows already there

  EXPECT_TRUE(c->submit("xyz", {{"score", 150}, {"difficulty", "CASUAL"}, {"wave", 1}, {"duration_s", 30}},
                        [&](LeaderboardInterface& b) {
                          seen_on = std::this_thread::get_id();
                          EXPECT_EQ(&b, c.get());
                        }));
  snap = c->snapshot();
  EXPECT_FALSE(server.gate.raised());
  EXPECT_EQ(snap.entries.size(), 8u);
  EXPECT_EQ(snap.entries[6]["name"], "GGG");
  EXPECT_EQ(snap.entries[7], (json{{"name", "XYZ"}, {"score", 150}, {"difficulty", "CASUAL"}}));

  ASSERT_TRUE(server.arrived.wait());
  EXPECT_EQ(c->snapshot().status, "loading");
  server.gate.raise();
  drained(*c);
  EXPECT_NE(seen_on, std::thread::id());
  EXPECT_NE(seen_on, std::this_thread::get_id());  // callbacks run on the worker
  EXPECT_EQ(c->snapshot().entries[7]["name"], "HHH");
}

TEST_F(Board, CallbackTroubleAndUnexpectedErrorsStayInside) {
  int calls = 0;
  ClientOptions o = at("https://scores.example.org");
  o.transport = [&](const HttpRequest&, const std::atomic<bool>&) -> HttpResponse {
    if (calls++ == 0) throw std::runtime_error("boom");
    return {HttpResponse::Outcome::reply, 200, "[]", {}};
  };
  o.on_change = [](LeaderboardClient&) { throw std::runtime_error("on_change trouble"); };
  LeaderboardClient c(o);
  EXPECT_TRUE(c.refresh([](LeaderboardInterface&) { throw 42; }));
  drained(c);  // the worker lives on after both
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(c.snapshot().status, "ok");

  Signal done;
  ClientOptions throwing = at("https://scores.example.org");
  throwing.transport = [](const HttpRequest&, const std::atomic<bool>&) -> HttpResponse {
    throw std::runtime_error("boom");
  };
  LeaderboardClient d(throwing);
  EXPECT_TRUE(d.refresh([&](LeaderboardInterface&) { done.raise(); }));
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(d.snapshot().status, "error");
  EXPECT_EQ(d.snapshot().last_error, "unexpected: boom");
}

TEST_F(Board, TheKeyNeverAppearsInAnErrorOrTheUrl) {
  ClientOptions o = at("https://scores.example.org");
  o.transport = [](const HttpRequest& q, const std::atomic<bool>&) {
    EXPECT_EQ(q.url.find(KEY), std::string::npos);
    return HttpResponse{HttpResponse::Outcome::network, 0, {}, "proxy refused header apikey: " + KEY};
  };
  LeaderboardClient c(o);
  refreshed(c);
  EXPECT_EQ(c.snapshot().status, "offline");
  EXPECT_EQ(c.snapshot().last_error, "network error: proxy refused header apikey: ***");
}

// Closing the game while the service hangs: the client goes at once, the
// request is given up, and nothing calls back into what is gone.
TEST_F(Board, TheClientGoesWithoutWaitingForAHangingRequest) {
  server.on_get([&](int, const httplib::Request&, httplib::Response&) { server.hold(); });
  auto c = make(60.0);
  ASSERT_TRUE(c->refresh([&](LeaderboardInterface&) { ADD_FAILURE() << "called back after close"; }));
  ASSERT_TRUE(server.arrived.wait());
  auto gone = std::async(std::launch::async, [&] { c.reset(); });
  ASSERT_EQ(gone.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(server.gate.raised());  // the server still holds its answer
  EXPECT_EQ(changes.now(), 0);         // and the client, gone, calls nothing back
}

TEST(LeaderboardSettings, CallerThenEnvironmentThenBuildDefault) {
  unsetenv("VEXTARIS_SUPABASE_URL");
  unsetenv("VEXTARIS_SUPABASE_KEY");
  EXPECT_EQ(resolve_url(), "");  // this build has no default service
  EXPECT_EQ(resolve_key(), "");
  setenv("VEXTARIS_SUPABASE_URL", "https://env.example.org//", 1);
  setenv("VEXTARIS_SUPABASE_KEY", "envkey", 1);
  EXPECT_EQ(resolve_url(), "https://env.example.org");
  EXPECT_EQ(resolve_key(), "envkey");
  EXPECT_EQ(resolve_url(at("https://mine.example.org/")), "https://mine.example.org");
  EXPECT_EQ(resolve_key([] {
              ClientOptions o;
              o.key = "mine";
              return o;
            }()),
            "mine");
  setenv("VEXTARIS_SUPABASE_URL", "", 1);
  EXPECT_EQ(resolve_url(), "");
  unsetenv("VEXTARIS_SUPABASE_URL");
  unsetenv("VEXTARIS_SUPABASE_KEY");

  const LeaderboardClient c;
  EXPECT_EQ(c.timeout(), 5.0);
  EXPECT_EQ(c.limit(), 8);
  const Snapshot snap = c.snapshot();
  EXPECT_EQ(snap.status, "idle");
  EXPECT_EQ(snap.submit_status, "idle");
  EXPECT_TRUE(snap.entries.is_array() && snap.entries.empty());
}
