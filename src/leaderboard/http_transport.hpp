#pragma once
// One HTTP request and its answer, as the leaderboard client needs it. The
// client talks through a Transport so tests and offline builds can put their
// own in; the real one is libcurl.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vextaris::leaderboard {

// A table of eight rows is a few hundred bytes; anything near this is hostile.
inline constexpr std::size_t MAX_BODY_BYTES = 1 << 20;

struct HttpRequest {
  std::string method;  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeout_s = 5.0;  // the whole request, connecting included
};

struct HttpResponse {
  enum class Outcome {
    reply,        // an answer came: status and body
    timeout,      // the deadline passed
    network,      // no answer: refused, unreachable, TLS, cut off, cancelled
    bad_request,  // the request could not be made at all
    too_large,    // the body went over MAX_BODY_BYTES
  };
  Outcome outcome = Outcome::reply;
  long status = 0;  // 0 when the transport saw none
  std::string body;
  std::string reason;  // why, for the failures
};

// cancel is raised when the client goes away; a request in flight then
// gives up promptly.
using Transport = std::function<HttpResponse(const HttpRequest&, const std::atomic<bool>& cancel)>;

// libcurl: http and https only, certificates checked, redirects not
// followed, no cookies, no proxy credentials, nothing decoded, the body
// capped at MAX_BODY_BYTES and the whole request bounded by its timeout.
// A loopback URL never goes through a proxy.
Transport curl_transport();

// Whether the URL's host is this machine: localhost, 127.x.x.x or [::1].
// Plain http is taken only for these, and they are reached without a proxy.
bool loopback_url(std::string_view url);

}  // namespace vextaris::leaderboard
