// Plays the real App for hours of game time without a window, as fast as it
// goes on a clock of its own: the attract game behind the title, then one
// autopilot run after another, each saved under initials, shared as a card
// and left for the menu, with the score table on a loopback server. Every
// game minute it samples the heap bytes in use and resident memory and reads
// back every file of the data folder. Prints a table of figures and a verdict:
//   soak [--hours H] [--warm-up H] [--seed N] [--max-mb-per-hour M]
//        [--plant-leak-mb-per-hour X] [--verbose]
// Memory is judged by its trend after the warm-up (1.5 game-hours unless
// told, while the heap settles): the Theil-Sen slope, the median of the
// slopes between samples 20 game minutes apart or more, of the heap bytes in
// use, in MB per game-hour, must not exceed the bound (0.5 unless told), so a
// leak of 1 MB per game-hour fails. Resident memory swings by megabytes as the
// allocator keeps and returns pages, so its slope is a figure beside it, and
// decides only where the heap cannot be measured.
// --plant-leak-mb-per-hour keeps that much more memory every game-hour, to see
// the verdict catch it. --verbose says where the App is every game minute, on
// stderr. Exits 0 on PASS, 1 on FAIL, 2 on bad usage.
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/startup/media.hpp"
#include "app/state/app.hpp"
#include "app/window/frame_loop.hpp"
#include "audio/null_audio.hpp"
#include "core/numbers.hpp"
#include "leaderboard/leaderboard_client.hpp"
#include "loopback_server.hpp"
#include "sharecard/share.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(SOAK_ASAN)
#define SOAK_ASAN 1
#endif
#if defined(SOAK_ASAN) && __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#elif defined(SOAK_ASAN)
// The runtime has it whether or not the compiler ships the header (g++ 12 does not).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using nlohmann::json;
namespace app = vextaris::app;
namespace fs = std::filesystem;

constexpr long long TICKS_PER_MINUTE = 3600;  // 60 s of 60 ticks
constexpr long long TICKS_PER_HOUR = 60 * TICKS_PER_MINUTE;
constexpr long long ATTRACT_TICKS = 3000;  // the title and its attract game first
constexpr int RENDER_EVERY = 60;
constexpr int OVER_WAIT = 90;    // ticks on the game-over screen before saving
constexpr int SHARE_WAIT = 60;   // then before leaving for the menu
constexpr int MENU_WAIT = 30;    // on the title before the score table
constexpr int SCORES_WAIT = 60;  // on the score table before the next run
// A run that goes on this long means the autopilot or the game is stuck.
constexpr long long RUN_LIMIT = 2 * TICKS_PER_HOUR;

constexpr const char* TABLE = R"([
  {"name":"AAA","score":90000,"difficulty":"HARDCORE","created_at":"2024-01-01T00:00:00Z"},
  {"name":"BBB","score":45000,"difficulty":"NORMAL","created_at":"2024-01-02T00:00:00Z"},
  {"name":"CCC","score":12000,"difficulty":"NORMAL","created_at":"2024-01-03T00:00:00Z"}
])";

// Judged after the warm-up on at least this many game minutes.
constexpr long long MIN_WINDOW_MINUTES = 30;
// From this many game minutes after the warm-up on, the slope of a soak
// without a leak stays within a few tenths of a MB per game-hour.
constexpr long long SETTLED_WINDOW_MINUTES = 120;
// The slope is taken over pairs of samples at least this far apart: the
// text cache fills for minutes and is then emptied whole, and pairs inside
// one fill would measure the fill, not the trend.
constexpr double MIN_PAIR_MINUTES = 20;
// Theil-Sen on at most this many points; longer soaks are judged on the
// medians of runs of consecutive samples, so the pairs stay few.
constexpr std::size_t MAX_TREND_POINTS = 600;

constexpr const char* USAGE =
    "usage: soak [--hours H] [--warm-up H] [--seed N] [--max-mb-per-hour M]\n"
    "            [--plant-leak-mb-per-hour X] [--verbose]\n";

int usage(const std::string& why) {
  std::fprintf(stderr, "soak: %s\n%s", why.c_str(), USAGE);
  return 2;
}

// Bytes the program holds from the allocator, without the pages it keeps
// free for later or, under AddressSanitizer, the quarantine of freed blocks;
// -1 when the allocator cannot say.
long long heap_bytes() {
#if defined(SOAK_ASAN)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__) && __GLIBC_PREREQ(2, 33)
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long long>(m.uordblks + m.hblkhd);
#else
  return -1;
#endif
}

constexpr const char* HEAP_NAME =
#if defined(SOAK_ASAN)
    "heap in use (AddressSanitizer)";
#else
    "heap in use (mallinfo2)";
#endif

// Resident memory in kB, from /proc/self/status; 0 when unknown.
long rss_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// The data folder's files that fail to parse, with the parser's word.
std::vector<std::string> invalid_files(const fs::path& dir) {
  std::vector<std::string> bad;
  for (const char* name : {"settings.json", "scores.json", "player.json", "audio.json"}) {
    const fs::path p = dir / name;
    std::error_code ec;
    if (!fs::exists(p, ec)) continue;
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    try {
      if (json::parse(text.str()).is_discarded()) bad.push_back(name);
    } catch (const json::exception& e) {
      bad.push_back(std::string(name) + ": " + e.what());
    }
  }
  return bad;
}

double mb(long kb) { return static_cast<double>(kb) / 1024.0; }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  const std::size_t h = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(h), v.end());
  const double hi = v[h];
  if (v.size() % 2) return hi;
  return (hi + *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(h))) / 2;
}

// How one measure went after the warm-up, in MB and MB per game-hour.
struct Trend {
  double slope = 0;         // Theil-Sen
  double first_median = 0;  // of the first game-hour after the warm-up, or half
  double last_median = 0;   // of the last
};

// ys[i] in MB was sampled at game minute i + 1; the trend of those from
// index `from` on, at least MIN_WINDOW_MINUTES of them.
Trend trend_of(const std::vector<double>& ys, std::size_t from) {
  const auto at = [&](std::size_t i) { return ys.begin() + static_cast<std::ptrdiff_t>(i); };
  const std::size_t n = ys.size() - from;
  const std::size_t run = (n + MAX_TREND_POINTS - 1) / MAX_TREND_POINTS;
  std::vector<double> xs, ms;  // game minutes, MB
  for (std::size_t i = from; i < ys.size(); i += run) {
    const std::size_t end = std::min(ys.size(), i + run);
    xs.push_back(static_cast<double>(i + end + 1) / 2);
    ms.push_back(median(std::vector<double>(at(i), at(end))));
  }
  std::vector<double> slopes;
  for (std::size_t i = 0; i < xs.size(); ++i)
    for (std::size_t j = i + 1; j < xs.size(); ++j)
      if (xs[j] - xs[i] >= MIN_PAIR_MINUTES) slopes.push_back((ms[j] - ms[i]) / (xs[j] - xs[i]) * 60);
  // A window shorter than two game-hours compares its halves.
  const std::size_t hour = std::min<std::size_t>(60, n / 2);
  return {median(std::move(slopes)), median(std::vector<double>(at(from), at(from + hour))),
          median(std::vector<double>(at(ys.size() - hour), ys.end()))};
}

}  // namespace

int main(int argc, char** argv) {
  double hours = 10;
  double warm_up_hours = 1.5;
  long long seed = 1;
  double max_mb_per_hour = 0.5;
  double plant_mb_per_hour = 0;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "-h" || flag == "--help") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (flag == "--verbose") {
      verbose = true;
      continue;
    }
    if (i + 1 >= argc) return usage("missing value for " + flag);
    const double v = vextaris::core::to_number(json(std::string(argv[++i])));
    if (!(v == v)) return usage(flag + " wants a number");
    if (flag == "--hours") {
      if (!(v > 0) || v > 1000) return usage("--hours wants a positive count of game-hours");
      hours = v;
    } else if (flag == "--warm-up") {
      if (!(v >= 0) || v > 1000) return usage("--warm-up wants a count of game-hours");
      warm_up_hours = v;
    } else if (flag == "--seed") {
      seed = static_cast<long long>(v);
    } else if (flag == "--max-mb-per-hour") {
      if (!(v >= 0) || v > 1e6) return usage("--max-mb-per-hour wants a size");
      max_mb_per_hour = v;
    } else if (flag == "--plant-leak-mb-per-hour") {
      if (!(v >= 0) || v > 1e4) return usage("--plant-leak-mb-per-hour wants a size");
      plant_mb_per_hour = v;
    } else {
      return usage("unknown option " + flag);
    }
  }
  const long long total = static_cast<long long>(hours * static_cast<double>(TICKS_PER_HOUR) + 0.5);
  const long long warm_minutes =
      static_cast<long long>(warm_up_hours * static_cast<double>(TICKS_PER_HOUR) + 0.5) / TICKS_PER_MINUTE;
  if (total / TICKS_PER_MINUTE < warm_minutes + MIN_WINDOW_MINUTES)
    return usage("--hours must exceed the warm-up by at least " + std::to_string(MIN_WINDOW_MINUTES) +
                 " game minutes to judge the memory");

  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string pattern = (fs::temp_directory_path() / "vextaris-soak-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return usage("cannot make a temporary data folder");
  const fs::path root = pattern;
  const fs::path data = root / "data";
  const fs::path cards_dir = root / "cards";
  fs::create_directories(data);
  setenv("VEXTARIS_SHARE_DIR", cards_dir.c_str(), 1);

  LoopbackServer server;
  server.on_get(answer(200, TABLE));
  server.on_post(answer(201, "[]"));

  app::seed_random_source(seed);
  if (!app::init_media()) {
    std::fprintf(stderr, "soak: video would not start: %s\n", SDL_GetError());
    return 1;
  }

  long long ticks = 0, runs = 0, records = 0, cards = 0, stuck_runs = 0;
  // One a game minute; room made up front so the soak's own figures never
  // show as growth.
  const std::size_t minutes = static_cast<std::size_t>(total / TICKS_PER_MINUTE);
  std::vector<long> rss;        // kB
  std::vector<long long> heap;  // bytes
  std::vector<std::unique_ptr<char[]>> planted;
  rss.reserve(minutes);
  heap.reserve(minutes);
  planted.reserve(plant_mb_per_hour > 0 ? minutes : 0);
  long long planted_bytes = 0;
  std::vector<std::string> bad_files;
  const auto wall0 = std::chrono::steady_clock::now();
  {
    vextaris::leaderboard::ClientOptions options;
    options.url = server.url();
    options.key = "soak_publishable_0123456789abcdefghijklmnop_xy";
    vextaris::leaderboard::LeaderboardClient board(options);
    app::App a(std::make_unique<vextaris::audio::NullAudio>(false), &board, data);
    // Cards go into the soak's own folder, and no file manager is ever opened.
    auto make_card = vextaris::sharecard::make_sharer(*a.renderer().sprites(), *a.renderer().fonts(), false);
    a.set_sharer(
        [make_card](const json& run, const std::string& initials, bool) { return make_card(run, initials, false); });
    a.set_autopilot(true);
    board.refresh();

    double ts = 1000;
    a.reset_clock();
    a.advance(ts);
    app::State seen = a.state();
    long long in_state = 0, run_ticks = 0;
    bool scores_shown = true;  // the first run starts straight from the title
    long long next_frame = RENDER_EVERY, next_sample = TICKS_PER_MINUTE;
    while (ticks < total && a.running()) {
      ts += vextaris::core::TICK_MS;
      ticks += a.advance(ts);
      if (ticks >= next_frame) {
        a.render();
        next_frame += RENDER_EVERY;
      }

      if (a.state() != seen) {
        seen = a.state();
        in_state = 0;
      }
      ++in_state;
      switch (a.state()) {
        case app::State::START:
          if (ticks < ATTRACT_TICKS) break;
          // HARDCORE: the autopilot outlives the other difficulties by hours.
          if (a.panel_view().diff_idx < 2) {
            a.activate("diff_next");
            break;
          }
          if (!scores_shown && in_state > MENU_WAIT) {
            a.activate("scores");
            scores_shown = true;
          } else if (scores_shown && in_state > MENU_WAIT) {
            a.activate("play");
            ++runs;
            run_ticks = 0;
            scores_shown = false;
          }
          break;
        case app::State::SCORES:
          if (in_state > SCORES_WAIT) a.activate("back");
          break;
        case app::State::PAUSED: a.activate("resume"); break;
        case app::State::GAME_OVER:
          if (in_state == OVER_WAIT) {
            // Typed into the field, which has the keyboard whenever there is a record to save.
            if (a.panel_view().initials_focus)
              for (const char* k : {"s", "o", "k"}) a.press_key(k);
            const bool had = a.panel_view().score_saved;
            a.activate("save");
            if (!had && a.panel_view().score_saved) ++records;
            const long long before = a.share() ? a.share()->t0 : -1;
            a.activate("share");
            if (a.share() && a.share()->t0 != before && a.share()->ok && a.share()->path) {
              std::error_code ec;
              if (fs::file_size(*a.share()->path, ec) > 0 && !ec) ++cards;
              fs::remove(*a.share()->path, ec);  // counted; hours of them would only fill the disk
            }
          } else if (in_state > OVER_WAIT + SHARE_WAIT) {
            a.activate("over_menu");
          }
          break;
        default:
          // STORY, PLAYING and UPGRADE drive themselves; anything else goes home.
          if (a.state() != app::State::STORY && a.state() != app::State::PLAYING && a.state() != app::State::UPGRADE)
            a.activate("back");
          else if (++run_ticks > RUN_LIMIT) {
            ++stuck_runs;
            a.activate("back");
          }
          break;
      }

      if (ticks >= next_sample) {
        next_sample += TICKS_PER_MINUTE;
        if (plant_mb_per_hour > 0) {
          // Touched and kept, so it shows in the heap and in resident memory.
          const auto due =
              static_cast<long long>(plant_mb_per_hour * 1048576.0 * static_cast<double>(rss.size() + 1) / 60.0);
          const auto n = static_cast<std::size_t>(due - planted_bytes);
          planted.push_back(std::make_unique<char[]>(n));
          std::memset(planted.back().get(), 0x5a, n);
          planted_bytes = due;
        }
        rss.push_back(rss_kb());
        heap.push_back(heap_bytes());
        if (verbose)
          std::fprintf(stderr, "minute %lld: %s, game tick %lld, score %lld, runs %lld, rss %ld kB, heap %lld kB\n",
                       ticks / TICKS_PER_MINUTE, std::string(app::state_name(a.state())).c_str(),
                       a.game() ? static_cast<long long>(a.game()->tick) : -1LL,
                       a.game() ? static_cast<long long>(a.game()->score) : -1LL, runs, rss.back(), heap.back() / 1024);
        for (std::string& b : invalid_files(data))
          bad_files.push_back("game minute " + std::to_string(ticks / TICKS_PER_MINUTE) + ": " + b);
      }
    }
    a.close();
  }
  app::quit_media();
  const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  std::error_code ec;
  fs::remove_all(root, ec);

  // Memory is judged on the samples after the warm-up.
  const std::size_t from = static_cast<std::size_t>(warm_minutes);
  const bool sampled = rss.size() >= from + MIN_WINDOW_MINUTES;
  const bool heap_known = !heap.empty() && *std::min_element(heap.begin(), heap.end()) >= 0;
  std::vector<double> rss_mb, heap_mb;
  for (long kb : rss) rss_mb.push_back(mb(kb));
  for (long long b : heap) heap_mb.push_back(static_cast<double>(b) / 1048576.0);
  const Trend rss_trend = sampled ? trend_of(rss_mb, from) : Trend{};
  const Trend heap_trend = sampled && heap_known ? trend_of(heap_mb, from) : Trend{};
  const Trend& judged = heap_known ? heap_trend : rss_trend;
  const char* judged_name = heap_known ? HEAP_NAME : "resident memory (RSS)";
  const bool memory_ok = sampled && judged.slope <= max_mb_per_hour;
  const bool files_ok = bad_files.empty();
  const bool played = runs > 0 && stuck_runs == 0 && ticks >= total;

  const auto by_hour = [](const char* name, const std::vector<double>& v) {
    std::printf("%-22s", name);
    for (std::size_t i = 0; i < v.size(); ++i)
      if ((i + 1) % 60 == 0 || i + 1 == v.size()) std::printf(" %.1f", v[i]);
    std::printf("\n");
  };
  // A window shorter than two game-hours compares its halves.
  const char* part = rss.size() >= from + 120 ? "hour" : "half";
  const auto figures = [part](const char* name, const Trend& t) {
    std::printf("%-22s %+.3f MB per game-hour (median %.1f MB first %s, %.1f MB last)\n", name, t.slope, t.first_median,
                part, t.last_median);
  };

  std::printf("%-22s %.2f\n", "game-hours", static_cast<double>(ticks) / static_cast<double>(TICKS_PER_HOUR));
  std::printf("%-22s %.1f s\n", "wall time", wall_s);
  std::printf("%-22s %lld\n", "runs played", runs);
  std::printf("%-22s %.2f game-hours, then %zu samples\n", "warm-up", static_cast<double>(warm_minutes) / 60,
              rss.size() > from ? rss.size() - from : 0);
  if (heap_known) figures("heap in use slope", heap_trend);
  figures("RSS slope", rss_trend);
  if (planted_bytes)
    std::printf("%-22s %.1f MB in %zu blocks\n", "planted leak", static_cast<double>(planted_bytes) / 1048576.0,
                planted.size());
  std::printf("%-22s %lld\n", "cards saved", cards);
  std::printf("%-22s %lld\n", "records saved", records);
  std::printf("%-22s %d GET, %d POST\n", "leaderboard requests", server.count("GET"), server.count("POST"));
  if (heap_known) by_hour("heap by game-hour (MB)", heap_mb);
  by_hour("RSS by game-hour (MB)", rss_mb);
  if (sampled && rss.size() < from + SETTLED_WINDOW_MINUTES)
    std::printf(
        "note: on fewer than %lld game minutes after the warm-up the slope swings by a MB per game-hour "
        "or more without a leak; run longer or judge with a looser bound\n",
        SETTLED_WINDOW_MINUTES);
  if (sampled)
    std::printf("memory judged by %s: slope %+.3f MB per game-hour, bound %.3f\n", judged_name, judged.slope,
                max_mb_per_hour);
  else
    std::printf("memory not judged: %zu samples after the warm-up, %lld needed\n",
                rss.size() > from ? rss.size() - from : 0, MIN_WINDOW_MINUTES);
  for (const std::string& b : bad_files) std::printf("invalid file: %s\n", b.c_str());
  if (stuck_runs) std::printf("runs that never ended: %lld\n", stuck_runs);
  if (!played) std::printf("the soak did not play through: %lld of %lld ticks, %lld runs\n", ticks, total, runs);
  const bool pass = memory_ok && files_ok && played;
  std::printf("verdict: %s (memory flat: %s, data files valid: %s)\n", pass ? "PASS" : "FAIL", memory_ok ? "yes" : "no",
              files_ok ? "yes" : "no");
  return pass ? 0 : 1;
}
