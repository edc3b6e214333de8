#pragma once
// The leaderboard service's answers, taken by a real client through a
// transport that plays them back: a refresh, then a submission, each run to
// its end. The seed corpus is replayed through this body by the test suite.
//
// One input is the answers to the requests in turn (the last one again when
// they run out), parted by a line "--". Each is a head line
// "<status> <outcome> <reason>" and the body after it:
//   200 reply
//   [{"name":"ana","score":12}]
//   --
//   0 network Connection refused
// The outcome is one of HttpResponse's (reply when it is none of them). The
// answer's headers never reach the client: the transport keeps them.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "fuzz_check.hpp"
#include "leaderboard/leaderboard_client.hpp"
#include "platform/utf8.hpp"
#include "storage/json_read.hpp"

namespace vextaris::fuzz {

namespace lb = leaderboard;

// Long enough to be redacted wherever it turns up.
inline constexpr std::string_view BOARD_KEY = "fuzz-board-key-0123456789";

inline lb::HttpResponse canned_answer(std::string_view text) {
  using O = lb::HttpResponse::Outcome;
  lb::HttpResponse r;
  const std::size_t eol = text.find('\n');
  std::string_view head = text.substr(0, eol);
  if (eol != std::string_view::npos) r.body = std::string(text.substr(eol + 1));
  const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), r.status);
  if (ec != std::errc()) r.status = 0;
  head.remove_prefix(static_cast<std::size_t>(end - head.data()));
  head.remove_prefix(std::min(head.find_first_not_of(' '), head.size()));
  const std::string_view word = head.substr(0, head.find(' '));
  head.remove_prefix(word.size());
  r.reason = std::string(head.substr(std::min(head.find_first_not_of(' '), head.size())));
  constexpr std::array<std::pair<std::string_view, O>, 5> OUTCOMES{{{"reply", O::reply},
                                                                    {"timeout", O::timeout},
                                                                    {"network", O::network},
                                                                    {"bad_request", O::bad_request},
                                                                    {"too_large", O::too_large}}};
  for (const auto& [name, outcome] : OUTCOMES)
    if (word == name) r.outcome = outcome;
  return r;
}

inline std::vector<lb::HttpResponse> canned_answers(std::string_view text) {
  constexpr std::string_view PART = "\n--\n";
  std::vector<lb::HttpResponse> out;
  for (;;) {
    const std::size_t cut = text.find(PART);
    out.push_back(canned_answer(text.substr(0, cut)));
    if (cut == std::string_view::npos) return out;
    text.remove_prefix(cut + PART.size());
  }
}

// The threads of this process; 0 where the system does not say.
inline std::size_t thread_count() {
  std::error_code ec;
  std::size_t n = 0;
  for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) ++n;
  return ec ? 0 : n;
}

// A job's callback, waited for.
class Finished {
 public:
  void operator()(lb::LeaderboardInterface&) {
    const std::lock_guard lock(m_);
    done_ = true;
    cv_.notify_all();
  }
  void wait(const char* what) {
    std::unique_lock lock(m_);
    require(cv_.wait_for(lock, std::chrono::seconds(60), [&] { return done_; }), what);
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
};

inline bool one_of(const std::string& s, std::initializer_list<std::string_view> values) {
  return std::find(values.begin(), values.end(), s) != values.end();
}

inline void check_rows(const lb::Snapshot& s, std::size_t kept) {
  require(s.entries.is_array() && s.entries.size() <= kept, "at most limit rows");
  for (const auto& row : s.entries) {
    require(row.is_object() && row.size() == 3, "a row is name, score and difficulty");
    const auto name = row.find("name");
    const auto score = row.find("score");
    const auto difficulty = row.find("difficulty");
    require(name != row.end() && name->is_string(), "the name is a text");
    const auto& n = name->get_ref<const std::string&>();
    require(platform::utf8_valid(n) && !n.empty() && platform::utf8_length(n) <= 3, "1 to 3 characters of name");
    require(score != row.end() && score->is_number() && std::isfinite(score->get<double>()), "a finite score");
    require(difficulty != row.end() && difficulty->is_string(), "the difficulty is a text");
    const auto& d = difficulty->get_ref<const std::string&>();
    require(platform::utf8_valid(d) && !d.empty(), "a difficulty of UTF-8 text");
  }
  require(s.last_error.find(BOARD_KEY) == std::string::npos, "the key never shows in an error");
}

// The rows a good fetch of this body keeps.
inline std::size_t rows_in(const std::string& body, std::size_t kept) {
  const std::optional<storage::json> v = storage::parse_json(body);
  if (!v || !v->is_array()) return 0;
  const auto objects =
      static_cast<std::size_t>(std::count_if(v->begin(), v->end(), [](const auto& r) { return r.is_object(); }));
  return std::min(objects, kept);
}

inline void leaderboard_body(const std::uint8_t* data, std::size_t size) {
  const std::vector<lb::HttpResponse> answers = canned_answers(as_text(data, size));
  // The limit is the game's, not the service's; a few of them, chosen by the input.
  constexpr std::array<int, 4> LIMITS{lb::LEADERBOARD_LIMIT, 3, 0, -1};
  const int limit = LIMITS[size % LIMITS.size()];
  const std::size_t kept = static_cast<std::size_t>(std::max(limit, 0));
  const std::size_t threads_before = thread_count();
  {
    Finished fetched, sent;
    std::atomic<std::size_t> asked{0};
    lb::ClientOptions o;
    o.url = "https://board.invalid";
    o.key = std::string(BOARD_KEY);
    o.limit = limit;
    o.transport = [&](const lb::HttpRequest&, const std::atomic<bool>&) {
      return answers[std::min(asked++, answers.size() - 1)];
    };
    lb::LeaderboardClient client(std::move(o));

    require(client.refresh(std::ref(fetched)), "a refresh is queued");
    fetched.wait("the refresh ends");
    lb::Snapshot s = client.snapshot();
    check_rows(s, kept);
    require(one_of(s.status, {"ok", "error", "offline"}), "a refresh ends ok, error or offline");
    require(s.submit_status == "idle", "a refresh sends nothing");
    require((s.status == "ok") == s.last_error.empty(), "an error is named exactly when the refresh failed");
    require(!s.last_error.starts_with("unexpected: "), "nothing the service says throws inside the client");
    if (s.status == "ok") require(s.entries.size() == rows_in(answers[0].body, kept), "every object row is kept");

    const storage::json run = {{"score", 4321}, {"difficulty", "HARDCORE"}, {"wave", 7}, {"duration_s", 321}};
    require(client.submit("ZOE", run, std::ref(sent)), "a submission is queued");
    check_rows(client.snapshot(), kept);
    sent.wait("the submission ends");
    s = client.snapshot();
    check_rows(s, kept);
    require(one_of(s.status, {"ok", "error", "offline"}), "the fetch after a submission ends ok, error or offline");
    require(one_of(s.submit_status, {"ok", "error", "offline"}), "a submission ends ok, error or offline");
    require(!s.last_error.starts_with("unexpected: "), "nothing the service says throws inside the client");
    const bool refused = s.last_error.starts_with("submit failed: HTTP ");
    if (s.status == "ok") {
      require(s.submit_status != "offline", "a submission that got no answer is not followed by a fetch");
      require(s.submit_status == "error" ? refused : s.last_error.empty(),
              "after a good fetch only a refused submission is named");
    } else {
      require(!s.last_error.empty() && !refused, "a failed request names itself");
    }
  }
  // The worker ends on its own soon after its last job; none may stay.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (thread_count() > threads_before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  require(thread_count() <= threads_before, "no worker thread is left behind");
}

}  // namespace vextaris::fuzz
