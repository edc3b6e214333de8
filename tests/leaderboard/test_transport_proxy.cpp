// A proxy named in the environment never sees a request for this machine:
// a plain http request carries the key in the clear.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "fake_opener.hpp"
#include "leaderboard/http_transport.hpp"
#include "loopback_server.hpp"

using namespace vextaris::leaderboard;

namespace {

HttpResponse get(const std::string& url) {
  const std::atomic<bool> cancel{false};
  return curl_transport()({"GET", url, {}, "", 5.0}, cancel);
}

}  // namespace

TEST(TransportProxy, LoopbackIsReachedDirectlyWhateverItsSpelling) {
  LoopbackServer proxy;
  proxy.on_get(answer(200, R"("proxy")"));
  const ScopedEnv env("http_proxy", proxy.url());

  // A host that is not this machine goes to the proxy, so the proxy is in use.
  const HttpResponse away = get("http://board.vextaris.invalid/rest/v1/scores");
  EXPECT_EQ(away.outcome, HttpResponse::Outcome::reply) << away.reason;
  EXPECT_EQ(away.body, R"("proxy")");
  ASSERT_EQ(proxy.count("GET"), 1);

  LoopbackServer at_5("127.0.0.5"), at_1;
  at_5.on_get(answer(200, R"("five")"));
  at_1.on_get(answer(200, R"("one")"));
  const std::string port_1 = std::to_string(at_1.port());
  struct Case {
    std::string url, body;
  } cases[] = {
      {at_5.url() + "/rest/v1/scores", R"("five")"},
      {at_1.url() + "/rest/v1/scores", R"("one")"},
      {"http://localhost:" + port_1 + "/rest/v1/scores", R"("one")"},
      {"http://LocalHost:" + port_1 + "/rest/v1/scores", R"("one")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const HttpResponse r = get(c.url);
    EXPECT_EQ(r.outcome, HttpResponse::Outcome::reply) << r.reason;
    EXPECT_EQ(r.body, c.body);
  }
  EXPECT_EQ(at_5.count("GET"), 1);
  EXPECT_EQ(at_1.count("GET"), 3);
  EXPECT_EQ(proxy.count("GET"), 1);  // the one request for another host
}
