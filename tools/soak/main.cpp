// Plays the real App for hours of game time without a window, as fast as it
// goes on a clock of its own: the attract game behind the title, then one
// autopilot run after another, each saved under initials, shared as a card
// and left for the menu, with the score table on a loopback server. Every
// game minute it samples resident memory and reads back every file of the
// data folder. Prints a table of figures and a verdict:
//   soak [--hours H] [--seed N] [--max-growth-mb M] [--verbose]
// --verbose says where the App is every game minute, on stderr.
// Exits 0 on PASS, 1 on FAIL, 2 on bad usage.
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/frame_loop.hpp"
#include "app/media.hpp"
#include "audio/null_audio.hpp"
#include "core/numbers.hpp"
#include "leaderboard/leaderboard_client.hpp"
#include "loopback_server.hpp"
#include "sharecard/share.hpp"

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

int usage(const std::string& why) {
  std::fprintf(stderr, "soak: %s\nusage: soak [--hours H] [--seed N] [--max-growth-mb M] [--verbose]\n", why.c_str());
  return 2;
}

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

}  // namespace

int main(int argc, char** argv) {
  double hours = 10;
  long long seed = 1;
  double max_growth_mb = 2;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "-h" || flag == "--help") {
      std::puts("usage: soak [--hours H] [--seed N] [--max-growth-mb M] [--verbose]");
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
    } else if (flag == "--seed") {
      seed = static_cast<long long>(v);
    } else if (flag == "--max-growth-mb") {
      if (!(v >= 0)) return usage("--max-growth-mb wants a size");
      max_growth_mb = v;
    } else {
      return usage("unknown option " + flag);
    }
  }
  const long long total = static_cast<long long>(hours * static_cast<double>(TICKS_PER_HOUR) + 0.5);
  // The memory baseline: the end of the first game-hour, or the first half of
  // a run shorter than two.
  const long long warm = total >= 2 * TICKS_PER_HOUR ? TICKS_PER_HOUR : total / 2;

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
  std::vector<long> samples;  // kB, one a game minute
  std::vector<std::string> bad_files;
  const auto wall0 = std::chrono::steady_clock::now();
  {
    vextaris::leaderboard::ClientOptions options;
    options.url = server.url();
    options.key = "soak_publishable_0123456789abcdefghijklmnop_xy";
    vextaris::leaderboard::LeaderboardClient board(options);
    app::App a(std::make_unique<vextaris::audio::NullAudio>(false), &board, data);
    // Cards go into the soak's own folder, and no file manager is ever opened.
    auto make_card = vextaris::sharecard::make_sharer(*a.renderer->sprites, *a.renderer->fonts, false);
    a.sharer = [make_card](const json& run, const std::string& initials, bool) {
      return make_card(run, initials, false);
    };
    a.autopilot = true;
    board.refresh();

    double ts = 1000;
    a.reset_clock();
    a.advance(ts);
    app::State seen = a.state;
    long long in_state = 0, run_ticks = 0;
    bool scores_shown = true;  // the first run starts straight from the title
    long long next_frame = RENDER_EVERY, next_sample = TICKS_PER_MINUTE;
    while (ticks < total && a.running) {
      ts += app::STEP_MS;
      ticks += a.advance(ts);
      if (ticks >= next_frame) {
        a.render();
        next_frame += RENDER_EVERY;
      }

      if (a.state != seen) {
        seen = a.state;
        in_state = 0;
      }
      ++in_state;
      switch (a.state) {
        case app::State::START:
          if (ticks < ATTRACT_TICKS) break;
          // HARDCORE: the autopilot outlives the other difficulties by hours.
          if (a.diff_idx < 2) {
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
            a.initials = "SOK";
            const bool had = a.score_saved;
            a.activate("save");
            if (!had && a.score_saved) ++records;
            a.share.reset();
            a.activate("share");
            if (a.share && a.share->ok && a.share->path) {
              std::error_code ec;
              if (fs::file_size(*a.share->path, ec) > 0 && !ec) ++cards;
              fs::remove(*a.share->path, ec);  // counted; hours of them would only fill the disk
            }
          } else if (in_state > OVER_WAIT + SHARE_WAIT) {
            a.activate("over_menu");
          }
          break;
        default:
          // STORY, PLAYING and UPGRADE drive themselves; anything else goes home.
          if (a.state != app::State::STORY && a.state != app::State::PLAYING && a.state != app::State::UPGRADE)
            a.activate("back");
          else if (++run_ticks > RUN_LIMIT) {
            ++stuck_runs;
            a.activate("back");
          }
          break;
      }

      if (ticks >= next_sample) {
        next_sample += TICKS_PER_MINUTE;
        samples.push_back(rss_kb());
        if (verbose)
          std::fprintf(stderr, "minute %lld: %s, game tick %lld, score %lld, runs %lld, rss %ld kB\n",
                       ticks / TICKS_PER_MINUTE, std::string(app::state_name(a.state)).c_str(),
                       a.game ? static_cast<long long>(a.game->tick) : -1LL,
                       a.game ? static_cast<long long>(a.game->score) : -1LL, runs, samples.back());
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

  // The baseline is the last sample of the warm-up; growth is the highest
  // sample after it above the baseline.
  const std::size_t warm_n = static_cast<std::size_t>(std::max<long long>(1, warm / TICKS_PER_MINUTE));
  long base = 0, peak_after = 0, last = 0;
  if (!samples.empty()) {
    base = samples[std::min(warm_n, samples.size()) - 1];
    last = samples.back();
    for (std::size_t i = warm_n; i < samples.size(); ++i) peak_after = std::max(peak_after, samples[i]);
  }
  const double growth = peak_after > base ? mb(peak_after - base) : 0;
  const bool rss_ok = samples.size() > warm_n && growth <= max_growth_mb;
  const bool files_ok = bad_files.empty();
  const bool played = runs > 0 && stuck_runs == 0 && ticks >= total;

  std::printf("%-22s %.2f\n", "game-hours", static_cast<double>(ticks) / static_cast<double>(TICKS_PER_HOUR));
  std::printf("%-22s %.1f s\n", "wall time", wall_s);
  std::printf("%-22s %lld\n", "runs played", runs);
  std::printf("%-22s %.1f MB\n", "RSS first hour", mb(base));
  std::printf("%-22s %.1f MB\n", "RSS last", mb(last));
  std::printf("%-22s %.2f MB (peak after warm-up %.1f MB, limit %.1f MB)\n", "RSS growth", growth, mb(peak_after),
              max_growth_mb);
  std::printf("%-22s %lld\n", "cards saved", cards);
  std::printf("%-22s %lld\n", "records saved", records);
  std::printf("%-22s %d GET, %d POST\n", "leaderboard requests", server.count("GET"), server.count("POST"));
  std::printf("%-22s", "RSS by game-hour (MB)");
  for (std::size_t i = 0; i < samples.size(); ++i)
    if ((i + 1) % 60 == 0 || i + 1 == samples.size()) std::printf(" %.1f", mb(samples[i]));
  std::printf("\n");
  for (const std::string& b : bad_files) std::printf("invalid file: %s\n", b.c_str());
  if (stuck_runs) std::printf("runs that never ended: %lld\n", stuck_runs);
  if (!played) std::printf("the soak did not play through: %lld of %lld ticks, %lld runs\n", ticks, total, runs);
  const bool pass = rss_ok && files_ok && played;
  std::printf("verdict: %s (memory flat: %s, data files valid: %s)\n", pass ? "PASS" : "FAIL", rss_ok ? "yes" : "no",
              files_ok ? "yes" : "no");
  return pass ? 0 : 1;
}
