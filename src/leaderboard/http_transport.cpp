#include "leaderboard/http_transport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "platform/os.hpp"

namespace vextaris::leaderboard {

namespace {

using Outcome = HttpResponse::Outcome;

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// How often a request in flight looks at the cancel flag.
constexpr int POLL_MS = 50;

struct Sink {
  std::string body;
  bool too_large = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t len = size * count;
  if (sink->body.size() + len > MAX_BODY_BYTES) {
    sink->too_large = true;
    return 0;  // curl stops the transfer
  }
  sink->body.append(data, len);
  return len;
}

bool append(Slist& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) return false;
  (void)list.release();
  list.reset(grown);
  return true;
}

bool has_header(const HttpRequest& req, std::string_view name) {
  return std::any_of(req.headers.begin(), req.headers.end(), [&](const auto& h) {
    return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(b); });
  });
}

long timeout_ms(double seconds) {
  if (!(seconds > 0)) return 1;
  return static_cast<long>(std::clamp(std::ceil(seconds * 1000.0), 1.0, 86'400'000.0));
}

// Removes the easy handle from the multi stack before either is freed.
struct Attached {
  CURLM* multi;
  CURL* easy;
  ~Attached() { curl_multi_remove_handle(multi, easy); }
};

HttpResponse fail(Outcome outcome, std::string reason) { return {outcome, 0, {}, std::move(reason)}; }

HttpResponse perform(const HttpRequest& req, const std::atomic<bool>& cancel) {
  // Safe to call from any thread with this libcurl; done once per process.
  static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (global != CURLE_OK) return fail(Outcome::network, curl_easy_strerror(global));

  Easy easy(curl_easy_init());
  Multi multi(curl_multi_init());
  if (!easy || !multi) return fail(Outcome::network, "could not start a transfer");
  CURL* e = easy.get();

  Slist headers;
  for (const auto& [name, value] : req.headers) {
    // A line break in a value would smuggle in headers of its own.
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
      return fail(Outcome::bad_request, "header with a line break");
    if (!append(headers, name + ": " + value)) return fail(Outcome::network, "out of memory");
  }
  // None of curl's own additions: only what the caller asked for goes out.
  if (!has_header(req, "Accept") && !append(headers, "Accept:")) return fail(Outcome::network, "out of memory");
  if (!append(headers, "Expect:")) return fail(Outcome::network, "out of memory");

  char error[CURL_ERROR_SIZE] = "";
  Sink sink;
  const long ms = timeout_ms(req.timeout_s);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  // A proxy would see the key of a plain request, and libcurl's own list of
  // hosts reached directly names only 127.0.0.1 of the loopback block.
  if (loopback_url(req.url)) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_BODY_BYTES));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
  if (req.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (req.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  } else {
    return fail(Outcome::bad_request, "unsupported method");
  }

  if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) return fail(Outcome::network, "could not start a transfer");
  const Attached attached{multi.get(), e};
  int running = 1;
  while (running) {
    if (cancel.load()) return fail(Outcome::network, "cancelled");
    const CURLMcode mc = curl_multi_perform(multi.get(), &running);
    if (mc != CURLM_OK) return fail(Outcome::network, curl_multi_strerror(mc));
    if (running) curl_multi_poll(multi.get(), nullptr, 0, POLL_MS, nullptr);
  }
  CURLcode result = CURLE_OK;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) result = msg->data.result;

  const std::string reason = error[0] ? std::string(error) : std::string(curl_easy_strerror(result));
  switch (result) {
    case CURLE_OK: break;
    case CURLE_OPERATION_TIMEDOUT: return fail(Outcome::timeout, reason);
    case CURLE_FILESIZE_EXCEEDED: return fail(Outcome::too_large, reason);
    case CURLE_WRITE_ERROR:
      if (sink.too_large) return fail(Outcome::too_large, reason);
      return fail(Outcome::network, reason);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT: return fail(Outcome::bad_request, reason);
    default: return fail(Outcome::network, reason);
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  return {Outcome::reply, status, std::move(sink.body), {}};
}

}  // namespace

Transport curl_transport() { return perform; }

namespace {

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 127.x.x.x as four decimal numbers up to 255 without leading zeros. Other
// spellings (127.1, octal, five parts) are names to a resolver, which may
// answer with any address at all.
bool loopback_ipv4(std::string_view h) {
  int parts = 0;
  for (;;) {
    const auto dot = h.find('.');
    const std::string_view part = h.substr(0, dot);
    if (part.empty() || part.size() > 3 || !all_digits(part) || (part.size() > 1 && part[0] == '0')) return false;
    if (std::stoi(std::string(part)) > 255 || (parts == 0 && part != "127")) return false;
    ++parts;
    if (dot == std::string_view::npos) return parts == 4;
    h.remove_prefix(dot + 1);
  }
}

}  // namespace

// Plain http carries the key in the clear, so it is only for a service on
// this machine (a developer's local stack, the tests): the host after any
// user-info is localhost, 127.x.x.x or [::1], followed by nothing but a port.
bool loopback_url(std::string_view url) {
  const auto start = url.find("://");
  if (start == std::string_view::npos) return false;
  std::string_view authority = url.substr(start + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority, port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    port = authority.substr(close + 1);
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon);
  }
  if (!port.empty() && (port[0] != ':' || !all_digits(port.substr(1)))) return false;
  const std::string h = platform::ascii_lower(host);
  return h == "localhost" || h == "[::1]" || loopback_ipv4(h);
}

}  // namespace vextaris::leaderboard
