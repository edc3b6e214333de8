/*
 * Keeps a local copy of an online score table and does the network work on one background thread.
 * refresh and submit queue jobs and return; a worker is started when none is running, takes the
 * jobs in order, writes results into the shared State under its mutex, runs the callbacks and ends
 * when the queue is empty. A submit shows its row locally at once, and the fetch after the post
 * replaces that guess with the service's rows. The worker holds its own share of State, so it can
 * outlive the client, whose destructor closes the state and cancels the request.
 */
#include "leaderboard/leaderboard_client.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/numbers.hpp"
#include "core/replay.hpp"
#include "core/run_summary.hpp"
#include "leaderboard/bytea.hpp"
#include "platform/os.hpp"
#include "platform/utf8.hpp"
#include "storage/json_read.hpp"

#ifndef VEXTARIS_DEFAULT_SUPABASE_URL
#define VEXTARIS_DEFAULT_SUPABASE_URL ""
#endif
#ifndef VEXTARIS_DEFAULT_SUPABASE_KEY
#define VEXTARIS_DEFAULT_SUPABASE_KEY ""
#endif

namespace vextaris::leaderboard {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

const std::string USER_AGENT = "VextarisKORVANE-" + platform::os_short_name() + "/1.0";

namespace {

constexpr const char* THREAD_NAME = "vextaris-leaderboard";
// Once the client is gone, how long it lets a cancelled request wind down
// before leaving the worker to finish alone.
constexpr auto WIND_DOWN = std::chrono::milliseconds(250);

using Headers = std::vector<std::pair<std::string, std::string>>;

// The caller's option wins over the environment, and that over the built-in value. A variable that
// is set but empty does not count as given.
std::string first_given(const std::string& given, std::string_view env, const char* built_in) {
  if (!given.empty()) return given;
  if (auto value = platform::non_empty(platform::process_env(env))) return *value;
  return built_in;
}

// The scheme as a URL splitter reads it: letters, digits, "+", "-" and "."
// before the first ":", starting with a letter; empty when there is none.
std::string url_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "";
  const std::string_view s = url.substr(0, colon);
  // The cast matters: passing a negative char to the character tests is undefined.
  if (!std::isalpha(static_cast<unsigned char>(s[0]))) return "";
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
  return platform::ascii_lower(s);
}

// Seconds as a decimal number that keeps its fraction: 5.0, 0.25.
std::string seconds_text(double s) {
  char buf[64];
  // Gives the shortest text that reads back as the same number and ignores the locale. 5.0 comes
  // out as "5" and gets its ".0" below; a text with a point or an exponent stays as it is.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, s);
  std::string out(buf, ec == std::errc() ? end : buf);
  if (std::isfinite(s) && out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// The text a value reads as on the board: texts themselves, true/false,
// whole floating values without their fraction, the rest as JSON.
std::string text_form(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    if (d == std::floor(d)) {
      // Room for the largest double, which has 309 digits before the point.
      char buf[400];
      std::snprintf(buf, sizeof buf, "%.0f", d);
      return buf;
    }
  }
  // Invalid UTF-8 is replaced here; the default handler would throw.
  return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Upper case for the scripts a pilot's name is likely to be in: Latin,
// Greek, Cyrillic and full-width letters; anything else stays as it is.
void append_upper(std::string& out, char32_t c) {
  auto put = [&](char32_t u) { platform::utf8_append(out, u); };
  if (c >= U'a' && c <= U'z') return put(c - 0x20);
  // One letter becomes two, so the result can hold more characters than the input. Any cut to a
  // length has to come after the upper-casing, as in _parse_rows.
  if (c == 0xDF) {
    out.append("SS");
    return;
  }
  if (c == 0xB5) return put(0x39C);
  if (c == 0xFF) return put(0x178);
  // 0xF7 is the division sign, which sits among the letters. Example: 0xE9 becomes 0xC9.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return put(c - 0x20);
  if (c == 0x131) return put(U'I');
  if (c == 0x17F) return put(U'S');
  // Pairs here have the capital on the even code, so 0x101 becomes 0x100. In the ranges on the
  // next line the capital is odd, so 0x13A becomes 0x139.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return put(c & ~char32_t{1});
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return put((c & 1) ? c : c - 1);
  // The final sigma shares its capital with the ordinary one.
  if (c == 0x3C2) return put(0x3A3);
  if (c >= 0x3B1 && c <= 0x3CB) return put(c - 0x20);
  if (c == 0x3AC) return put(0x386);
  if (c >= 0x3AD && c <= 0x3AF) return put(c - 0x25);
  if (c == 0x3CC) return put(0x38C);
  if (c == 0x3CD || c == 0x3CE) return put(c - 0x3F);
  if (c >= 0x430 && c <= 0x44F) return put(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return put(c - 0x50);
  if (c >= 0xFF41 && c <= 0xFF5A) return put(c - 0x20);
  put(c);
}

std::string upper(std::string_view text) {
  std::string out;
  for (char32_t c : platform::utf8_decode(text)) append_upper(out, c);
  return out;
}

std::string text_field(const json& row, const char* key, const char* fallback) {
  const auto it = row.find(key);
  // The fallback is returned as written, without upper-casing, so callers pass it in capitals.
  if (it == row.end() || !core::truthy(*it)) return fallback;
  return upper(text_form(*it));
}

// A score that is absent, untruthy or not finite becomes 0, so one odd row does not cost the whole
// table. Whole scores go through whole_json; others keep their fraction.
json score_field(const json& row) {
  const auto it = row.find("score");
  if (it == row.end() || !core::truthy(*it)) return 0;
  const double raw = storage::js_number(*it);
  if (!std::isfinite(raw)) return 0;
  // The service's word is not trusted to fit the game's numbers.
  const double d = core::clamp_score(raw);
  return d == std::floor(d) ? core::whole_json(d) : json(d);
}

// Whether an error answer's body is the table's refusal: such a post is not
// sent again with the legacy body, which would only be the same run twice.
bool refused_by_board(std::string_view body) {
  // A body that is not a JSON object with a text code does not count as a refusal, so the retries
  // in _do_submit go ahead.
  const std::optional<json> parsed = storage::parse_json(body);
  if (!parsed || !parsed->is_object()) return false;
  const auto it = parsed->find("code");
  return it != parsed->end() && it->is_string() && it->get<std::string>() == BOARD_REFUSAL;
}

}  // namespace

std::string resolve_url(const ClientOptions& options) {
  // Request paths are appended with a leading slash, so trailing ones are taken off here.
  std::string url = first_given(options.url, ENV_URL, VEXTARIS_DEFAULT_SUPABASE_URL);
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string resolve_key(const ClientOptions& options) {
  return first_given(options.key, ENV_KEY, VEXTARIS_DEFAULT_SUPABASE_KEY);
}

// Anything but an array gives an empty table. Rows that are not objects are skipped and do not
// count towards the limit.
json _parse_rows(const json& rows, std::size_t limit) {
  json out = json::array();
  if (!rows.is_array()) return out;
  for (const json& row : rows) {
    if (out.size() >= limit) break;
    if (!row.is_object()) continue;
    // Upper-casing comes before the cut to three, since it can lengthen the name.
    json entry = {{"name", platform::utf8_prefix(text_field(row, "name", "ZOL"), 3)},
                  {"score", score_field(row)},
                  {"difficulty", text_field(row, "difficulty", "NORMAL")}};
    // Only the service's own true counts: its verifier replayed the recording.
    if (const auto v = row.find("verified"); v != row.end() && v->is_boolean() && v->get<bool>())
      entry["verified"] = true;
    out.push_back(std::move(entry));
  }
  return out;
}

// ---- The state the worker shares --------------------------------------------

namespace {

struct Job {
  std::string kind;  // "refresh" or "submit"
  LeaderboardInterface::Callback done;
  ordered_json payload;
};

// The status ends up as the client's status, "offline" or "error", and the message as last_error.
struct Failure {
  std::string status;
  std::string message;
};

// Either a failure or an HTTP answer. An error code from the server is an answer, not a failure,
// so callers must check code as well.
struct Reply {
  std::optional<Failure> failure;
  long code = 0;
  std::string body;
};

Reply failed(std::string status, std::string message) {
  return {Failure{std::move(status), std::move(message)}, 0, {}};
}

}  // namespace

struct LeaderboardClient::State : std::enable_shared_from_this<State> {
  // Fixed at construction; the worker reads them without the lock.
  std::string url, key, user_agent;
  double timeout = TIMEOUT_S;
  int limit = LEADERBOARD_LIMIT;
  Transport transport;
  std::function<void(LeaderboardClient&)> on_change;
  LeaderboardClient* owner = nullptr;  // only while !closed

  // Guards the fields from entries down to notifying. The two atomics after them are read without
  // it, also in the middle of a request.
  mutable std::mutex m;
  // Signalled when a callback returns and when the worker ends; the destructor is what waits on
  // it.
  std::condition_variable cv;
  json entries = json::array();
  std::string status = "idle";
  std::string last_error;
  std::string submit_status = "idle";
  std::deque<Job> queue;
  bool worker = false;
  std::thread::id worker_id;
  bool refresh_queued = false;
  bool closed = false;
  int notifying = 0;  // callbacks running on the worker
  std::atomic<bool> cancel{false};
  // Set once the table has answered that it has no verified column.
  std::atomic<bool> plain_columns{false};

  // A negative limit keeps no rows, rather than turning into a huge unsigned count.
  std::size_t kept() const { return static_cast<std::size_t>(std::max(limit, 0)); }

  std::string redact(std::string text) const {
    // An empty key would match at every position and the loop would never end; a very short one
    // could blot out ordinary words.
    if (key.size() < 8) return text;
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at))
      text.replace(at, key.size(), "***");
    return text;
  }

  // An empty optional leaves its field alone. The given ones change under one lock, so a snapshot
  // never shows half an update.
  void set(const std::optional<std::string>& st, const std::optional<std::string>& sub,
           const std::optional<std::string>& err) {
    const std::lock_guard lock(m);
    if (st) status = *st;
    if (sub) submit_status = *sub;
    if (err) last_error = *err;
  }

  Reply _request(const std::string& method, const std::string& target, const Headers& headers,
                 const std::string& body) {
    const std::string scheme = url_scheme(target);
    if (scheme != "http" && scheme != "https")
      return failed("error", redact("unsupported URL scheme: " + (scheme.empty() ? std::string("?") : scheme)));
    // Plain http carries the key in the clear: only for this machine.
    if (scheme == "http" && !loopback_url(target)) return failed("error", "unsupported URL scheme: http");

    HttpRequest req{method, target, {{"User-Agent", user_agent}}, body, timeout};
    req.headers.insert(req.headers.end(), headers.begin(), headers.end());
    HttpResponse r = transport(req, cancel);
    using O = HttpResponse::Outcome;
    // A transport may report a timeout only in its text; this gives it the same message as a real
    // timeout outcome.
    if (r.outcome == O::network && r.reason.find("timed out") != std::string::npos) r.outcome = O::timeout;
    switch (r.outcome) {
      // A reply without a status counts as 200.
      case O::reply: return {std::nullopt, r.status ? r.status : 200, std::move(r.body)};
      case O::timeout: return failed("offline", "timeout after " + seconds_text(timeout) + "s");
      case O::network: return failed("offline", redact("network error: " + r.reason));
      case O::bad_request: return failed("error", redact("bad request: " + r.reason));
      case O::too_large: return failed("error", "response too large");
    }
    return failed("error", "bad request: unknown outcome");
  }

  Headers base_headers() const { return {{"apikey", key}}; }

  // GETs the table; publishes it with last_error = after (the submit's
  // complaint survives a good fetch).
  std::optional<Failure> _fetch(const std::string& after = "") {
    Headers h = base_headers();
    h.emplace_back("Accept", "application/json");
    // Built anew for each call, because plain_columns may change between the two requests.
    const auto target = [&] {
      return url + "/rest/v1/scores?select=name,score,difficulty,created_at" + (plain_columns ? "" : ",verified") +
             "&order=score.desc&limit=" + std::to_string(limit);
    };
    Reply r = _request("GET", target(), h, "");
    if (!r.failure && r.code == 400 && !plain_columns) {
      // A table from before the recordings: asked once more without the
      // column, and never with it again by this client.
      plain_columns = true;
      r = _request("GET", target(), h, "");
    }
    if (r.failure) return r.failure;
    if (r.code < 200 || r.code > 299) return Failure{"error", "HTTP " + std::to_string(r.code)};
    const std::optional<json> parsed = storage::parse_json(r.body);
    r.body = std::string();
    if (!parsed) return Failure{"error", "invalid JSON from leaderboard"};
    if (!parsed->is_array()) return Failure{"error", "unexpected leaderboard response"};
    json rows = _parse_rows(*parsed, kept());
    // The request and the parsing run without the lock, so snapshot never waits for the network.
    // Rows, status and error are then published together.
    const std::lock_guard lock(m);
    entries = std::move(rows);
    status = "ok";
    last_error = after;
    return std::nullopt;
  }

  void _do_refresh() {
    set("loading", std::nullopt, std::nullopt);
    if (auto f = _fetch()) set(f->status, std::nullopt, f->message);
  }

  // Posts the run, retrying a 400 with fewer columns, then fetches the table so the board shows
  // what the service holds. At worst three posts go out: the full payload, the one without the
  // recording and the legacy one. A refusal by the table itself stops the retries.
  void _do_submit(const ordered_json& payload) {
    set("loading", "sending", std::nullopt);
    Headers h = base_headers();
    h.emplace_back("Content-Type", "application/json");
    h.emplace_back("Prefer", "return=minimal");
    const std::string target = url + "/rest/v1/scores";
    // Escapes all non-ASCII characters, so the body is plain ASCII.
    const auto body = [](const ordered_json& v) { return v.dump(-1, ' ', true, json::error_handler_t::replace); };
    Reply r = _request("POST", target, h, body(payload));
    if (!r.failure && r.code == 400 && payload.contains("replay") && !refused_by_board(r.body)) {
      // A table without the recording column, or one that refuses this
      // recording: the run still counts without it.
      ordered_json bare = payload;
      bare.erase("replay");
      r = _request("POST", target, h, body(bare));
    }
    if (!r.failure && r.code == 400 && !refused_by_board(r.body)) {
      // An older table knows only the first three columns.
      const ordered_json legacy = {
          {"name", payload["name"]}, {"score", payload["score"]}, {"difficulty", payload["difficulty"]}};
      r = _request("POST", target, h, body(legacy));
    }
    // Without an answer both statuses take the failure, and the fetch is skipped.
    if (r.failure) return set(r.failure->status, r.failure->status, r.failure->message);
    std::string complaint;
    if (r.code >= 200 && r.code <= 299) {
      set(std::nullopt, "ok", std::nullopt);
    } else {
      // Handed to _fetch as well, because a good fetch overwrites last_error and would otherwise
      // wipe the complaint.
      complaint = "submit failed: HTTP " + std::to_string(r.code);
      set(std::nullopt, "error", complaint);
    }
    if (auto f = _fetch(complaint)) set(f->status, std::nullopt, f->message);
  }

  // Runs a callback without the lock, so it may itself call snapshot, refresh or submit. Raising
  // notifying in the same locked step that checks closed makes the destructor wait, which keeps
  // *owner valid during the call.
  template <class F>
  void _notify(const F& callback) {
    {
      const std::lock_guard lock(m);
      if (closed || !callback) return;
      ++notifying;
    }
    try {
      callback(*owner);
    } catch (...) {
      // A callback's trouble is its own.
    }
    {
      const std::lock_guard lock(m);
      --notifying;
    }
    cv.notify_all();
  }

  static void _run(const std::shared_ptr<State>& s) {
    platform::name_this_thread(THREAD_NAME);
    for (;;) {
      Job job;
      {
        const std::lock_guard lock(s->m);
        // Finding the queue empty and clearing worker happen under one lock. A job added at the
        // same moment is therefore either seen here or finds no worker and starts a new one. On
        // close, waiting jobs are dropped without their callbacks.
        if (s->queue.empty() || s->closed) {
          s->queue.clear();
          s->worker = false;
          s->cv.notify_all();
          return;
        }
        job = std::move(s->queue.front());
        s->queue.pop_front();
        // Cleared when the job is taken, not when it is done: a refresh asked for during a fetch
        // queues another one, which may see newer rows.
        if (job.kind == "refresh") s->refresh_queued = false;
      }
      // An exception leaving a detached thread would end the program, so it becomes an error
      // status and the worker goes on to the callbacks.
      try {
        if (job.kind == "refresh")
          s->_do_refresh();
        else
          s->_do_submit(job.payload);
      } catch (const std::exception& e) {
        s->set("error", std::nullopt, "unexpected: " + s->redact(e.what()));
      } catch (...) {
        s->set("error", std::nullopt, "unexpected: unknown error");
      }
      s->_notify(job.done);
      s->_notify(s->on_change);
    }
  }

  // Call with the lock held.
  void _enqueue(Job job) {
    const bool refresh = job.kind == "refresh";
    queue.push_back(std::move(job));
    if (worker) return;
    try {
      // The new thread first waits for the lock the caller holds, so it cannot look at the queue
      // before worker_id and worker are set.
      std::thread t(&State::_run, shared_from_this());
      worker_id = t.get_id();
      t.detach();  // never keeps the program alive; it holds its own share of the state
      worker = true;
    } catch (const std::exception& e) {
      // No thread will take this job, so it is removed again. Clearing refresh_queued lets a later
      // refresh try once more.
      queue.pop_back();
      if (refresh) refresh_queued = false;
      status = "error";
      last_error = std::string("unexpected: ") + e.what();
    }
  }
};

// ---- The client ---------------------------------------------------------------

LeaderboardClient::LeaderboardClient(ClientOptions options) : s_(std::make_shared<State>()) {
  // Nothing runs yet: the first queued job starts the worker, so these fields can be set without
  // the lock.
  s_->url = resolve_url(options);
  s_->key = resolve_key(options);
  s_->user_agent = USER_AGENT;
  s_->timeout = options.timeout;
  s_->limit = options.limit;
  s_->transport = options.transport ? std::move(options.transport) : curl_transport();
  s_->on_change = std::move(options.on_change);
  s_->owner = this;
}

// Closing under the lock means no further callback can start. The cancel flag tells a request in
// flight to give up.
LeaderboardClient::~LeaderboardClient() {
  std::unique_lock lock(s_->m);
  s_->closed = true;
  s_->cancel = true;
  s_->queue.clear();
  // Waiting here would never end, since the callback being waited for is the one running this
  // destructor.
  if (s_->worker && s_->worker_id == std::this_thread::get_id()) return;  // closed from its own callback
  // No time limit here: a running callback still uses this client.
  s_->cv.wait(lock, [&] { return s_->notifying == 0; });
  // This wait may run out, because a worker left behind touches only its own share of State.
  s_->cv.wait_for(lock, WIND_DOWN, [&] { return !s_->worker; });
}

const std::string& LeaderboardClient::url() const { return s_->url; }
const std::string& LeaderboardClient::key() const { return s_->key; }
double LeaderboardClient::timeout() const { return s_->timeout; }
int LeaderboardClient::limit() const { return s_->limit; }

// Copies all four fields under one lock, so they belong together and stay unchanged while the
// caller reads them.
Snapshot LeaderboardClient::snapshot() const {
  const std::lock_guard lock(s_->m);
  return {s_->entries, s_->status, s_->last_error, s_->submit_status};
}

bool LeaderboardClient::refresh(const Callback& done) {
  const std::lock_guard lock(s_->m);
  // One waiting refresh is enough. On false the callback is not kept and will not be called.
  if (s_->refresh_queued) return false;
  s_->refresh_queued = true;
  s_->_enqueue({"refresh", done, {}});
  return true;
}

// Returns false, with nothing changed or queued, when no payload can be built from the run.
// Otherwise it adds the row to the local table, reports that through on_change on the caller's
// thread and then queues the post.
bool LeaderboardClient::submit(std::string_view name, const json& run, const Callback& done) {
  json r = {{"name", std::string(name)}};
  for (const char* k : {"score", "difficulty", "wave"})
    if (const json* v = storage::run_field(run, {k})) r[k] = *v;
  if (const json* v = storage::run_field(run, {"duration_s", "durationS"})) r["duration_s"] = *v;
  std::optional<ordered_json> payload = core::build_score_payload(r);
  if (!payload) return false;
  // The table takes no larger recording; the run goes without it then.
  if (const auto it = run.find("replay"); it != run.end() && it->is_binary() && !it->get_binary().empty() &&
                                          it->get_binary().size() <= core::REPLAY_MAX_BYTES)
    (*payload)["replay"] = bytea_text(it->get_binary());

  {
    // The block ends the lock before on_change runs; the mutex is not recursive, so a callback
    // that takes a snapshot would otherwise hang.
    const std::lock_guard lock(s_->m);
    json rows = s_->entries;
    rows.push_back(
        {{"name", (*payload)["name"]}, {"score", (*payload)["score"]}, {"difficulty", (*payload)["difficulty"]}});
    // The new row was added last and the sort is stable, so it lands below older rows with the
    // same score.
    std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
      return core::or0(core::get_or(a, "score", 0)) > core::or0(core::get_or(b, "score", 0));
    });
    // With a full table the lowest row drops out, which may be the new one.
    if (rows.size() > s_->kept()) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(s_->kept()), rows.end());
    s_->entries = std::move(rows);
    s_->submit_status = "sending";
  }
  if (s_->on_change) {
    try {
      s_->on_change(*this);
    } catch (...) {
    }
  }
  // Queued after on_change has returned, so the "sending" state is reported before the worker can
  // report on this job.
  const std::lock_guard lock(s_->m);
  s_->_enqueue({"submit", done, std::move(*payload)});
  return true;
}

}  // namespace vextaris::leaderboard
