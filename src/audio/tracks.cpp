// The game's five tracks, written bar by bar. Every bar is 16 sixteenth steps.
#include <functional>
#include <string>
#include <vector>

#include "audio/notation.hpp"

namespace vextaris::audio {

namespace {

using Bars = std::vector<std::string>;

std::string _rep(const std::string& token, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + token;
  return out;
}

// Eight plucks up and down the chord, each followed by a rest.
std::string _arp8(const std::string& a, const std::string& b, const std::string& c) {
  return _rep(a + " . " + b + " . " + c + " . " + b + " .", 2);
}

std::string _arp16(const std::string& a, const std::string& b, const std::string& c) {
  return _rep(a + " " + b + " " + c + " " + b, 4);
}

std::string _trem(const std::string& a, const std::string& b) { return _rep(a + " " + b, 8); }

std::string _menu_bass(const std::string& r2, const std::string& r3) { return _rep(r2 + " - - - - - " + r3 + " -", 2); }

std::string _stage_bass1(const std::string& r) { return _rep(r + "2 - " + r + "3 -", 4); }

std::string _stage_bass2(const std::string& r) {
  return _rep(r + "2 . " + r + "2 " + r + "2 . " + r + "2 " + r + "3 .", 2);
}

std::string _stage_bass3(const std::string& r) {
  const std::string r2 = r + "2", r3 = r + "3";
  return _rep(r2 + " " + r2 + " " + r3 + " " + r2, 3) + " " + r2 + " " + r3 + " " + r2 + " " + r3;
}

std::string _boss_bass(const std::string& r) {
  const std::string r2 = r + "2", r3 = r + "3";
  return _rep(r2 + " " + r2 + " " + r3 + " " + r2, 2) + " " + r2 + " " + r2 + " " + r3 + " " + r2 + " " + r2 + " " +
         r3 + " " + r2 + " " + r3;
}

// E minor: i VI III VII | i VI iv V. The last bar's B major leans back
// into the loop's first E.
const std::vector<std::string> STAGE_ROOTS = {"E", "C", "G", "D", "E", "C", "A", "B"};

Bars _map_roots(const std::function<std::string(const std::string&)>& fn) {
  Bars out;
  for (const std::string& r : STAGE_ROOTS) out.push_back(fn(r));
  return out;
}

// The fill closes each four-bar phrase.
Bars _drum_bars(const std::string& plain, const std::string& fill) {
  return {plain, plain, plain, fill, plain, plain, plain, fill};
}

TrackDef pulse(double duty, double gain, const Bars& bars) {
  return {{"wave", "pulse"}, {"duty", duty}, {"gain", gain}, {"bars", bars}};
}
TrackDef triangle(double gain, const Bars& bars) { return {{"wave", "triangle"}, {"gain", gain}, {"bars", bars}}; }
TrackDef noise(double gain, const Bars& bars) { return {{"wave", "noise"}, {"gain", gain}, {"bars", bars}}; }

TrackDef channels(const TrackDef& lead, const TrackDef& arp, const TrackDef& bass, const TrackDef& drum) {
  TrackDef out = TrackDef::object();
  out["lead"] = lead;
  if (!arp.is_null()) out["arp"] = arp;
  out["bass"] = bass;
  out["drum"] = drum;
  return out;
}

int bpm_of(std::string_view name) {
  for (const TrackInfo& info : TRACK_INFO)
    if (info.name == name) return info.bpm;
  return 0;
}

TrackDef track(std::string_view name, bool loop, const TrackDef& chans) {
  return {{"bpm", bpm_of(name)}, {"loop", loop}, {"channels", chans}};
}

// Title: A minor pentatonic. The hook climbs A-C-E and turns down; it comes
// back a fifth higher in bar 3, then at home in bar 5, and the second half
// ends on the Phrygian turn Bb-A.
TrackDef menu_track() {
  const Bars lead = {
      "A4 - - - C5 - - - E5 - - - D5 - C5 -",    // the hook
      "A4 - - - - - - - - - - - G4 - A4 -",      // its answer, settling
      "C5 - - - D5 - - - G5 - - - E5 - D5 -",    // the hook, raised
      "E5 - - - - - D5 - C5 - - - - - . .",      // falling back
      "A4 - - - C5 - - - E5 - - - D5 - C5 -",    // the hook again
      "C5 - - - E5 - - - A5 - - - G5 - E5 -",    // reaching the top A
      "F5 - - - D5 - - - Bb4 - - - C5 - Bb4 -",  // the Phrygian turn
      "A4 - - - - - - - - - . . E4 - G4 -",      // home, and a pickup into the loop
  };
  const Bars arp = {
      _arp8("A5", "C6", "E6"), _arp8("F5", "A5", "C6"), _arp8("G5", "B5", "D6"),  _arp8("E5", "A5", "C6"),
      _arp8("A5", "C6", "E6"), _arp8("F5", "A5", "C6"), _arp8("F5", "Bb5", "D6"), _arp8("E5", "A5", "C6"),
  };
  const Bars bass = {
      _menu_bass("A2", "A3"), _menu_bass("F2", "F3"), _menu_bass("G2", "G3"),   _menu_bass("A2", "A3"),
      _menu_bass("A2", "A3"), _menu_bass("F2", "F3"), _menu_bass("Bb2", "Bb3"), _menu_bass("A2", "A3"),
  };
  const Bars drum = _drum_bars("k . . h . . h . s . . h . k h .", "k . . h . . h . s . . h s . s s");
  return track("menu", true,
               channels(pulse(0.25, 0.28, lead), pulse(0.125, 0.13, arp), triangle(0.36, bass), noise(0.2, drum)));
}

// Stage: a rising call B-E-F#-G, answered on G in bar 3 and called again in
// bar 5; the second answer climbs to A5 and falls through the A minor bar to
// the B major turnaround. The three intensities share lead and roots.
const Bars STAGE_LEAD = {
    "B4 - E5 - - - - - F#5 - G5 - - - - -",  // the call
    "G5 - - - E5 - - - - - D5 - C5 - - -",   // falls through C
    "B4 - D5 - - - - - G5 - - - F#5 - - -",  // the call answered on G
    "F#5 - - - - - D5 - A4 - - - - - - -",   // resting on D
    "B4 - E5 - - - - - F#5 - G5 - - - - -",  // the call again
    "G5 - - - A5 - - - - - G5 - E5 - - -",   // reaching higher
    "A5 - - - G5 - - - E5 - - - C5 - - -",   // down the A minor bar
    "D#5 - - - - - F#5 - B4 - - - - - - -",  // the turnaround
};

// The busiest layer answers the long notes with pickups, same contour.
const Bars STAGE_LEAD3 = {
    "B4 - E5 - - - - - F#5 - G5 - - - F#5 G5", "G5 - - - E5 - - - - - D5 - C5 - B4 C5",
    "B4 - D5 - - - - - G5 - - - F#5 - - -",    "F#5 - - - - - D5 - A4 - - - A4 B4 D5 -",
    "B4 - E5 - - - - - F#5 - G5 - - - F#5 G5", "G5 - - - A5 - - - - - G5 - E5 - - -",
    "A5 - - - G5 - - - E5 - - - C5 - E5 -",    "D#5 - - - - - F#5 - B4 - - - - - B4 -",
};

std::string stage_chord(const std::string& r, int which) {
  // Root position triads of the stage roots, in the arpeggio's octave.
  static const std::vector<std::pair<std::string, std::vector<std::string>>> chords = {
      {"E", {"E4", "G4", "B4"}},  {"C", {"C4", "E4", "G4"}}, {"G", {"G4", "B4", "D5"}},
      {"D", {"D4", "F#4", "A4"}}, {"A", {"A4", "C5", "E5"}}, {"B", {"B3", "D#4", "F#4"}},
  };
  for (const auto& [root, notes] : chords)
    if (root == r) return notes[static_cast<std::size_t>(which)];
  return r + "4";
}

TrackDef stage_track() {
  const auto arp8 = [](const std::string& r) { return _arp8(stage_chord(r, 0), stage_chord(r, 1), stage_chord(r, 2)); };
  const auto arp16 = [](const std::string& r) {
    return _arp16(stage_chord(r, 0), stage_chord(r, 1), stage_chord(r, 2));
  };
  const TrackDef v1 =
      channels(pulse(0.25, 0.26, STAGE_LEAD), TrackDef(), triangle(0.36, _map_roots(_stage_bass1)),
               noise(0.22, _drum_bars("k . . . h . . . s . . . h . . .", "k . . . h . . . s . . . s . s s")));
  const TrackDef v2 = channels(
      pulse(0.25, 0.26, STAGE_LEAD), pulse(0.125, 0.12, _map_roots(arp8)), triangle(0.36, _map_roots(_stage_bass2)),
      noise(0.24, _drum_bars("k . h . s . h . k . h k s . h .", "k . h . s . h . k . s . s s s s")));
  const TrackDef v3 = channels(
      pulse(0.25, 0.25, STAGE_LEAD3), pulse(0.125, 0.1, _map_roots(arp16)), triangle(0.38, _map_roots(_stage_bass3)),
      noise(0.26, _drum_bars("kh h h k sh h kh h kh h h k sh h h h", "kh h h k sh h kh h s s sh s s s s s")));
  return {{"bpm", bpm_of("stage")}, {"loop", true}, {"variants", {v1, v2, v3}}};
}

// Boss: D Phrygian over a pounding 3-3-2 figure. The hook D-D-F-Eb-D comes
// back a half step up (the Phrygian Eb), climbs, and returns after the
// answer; bar 7 lifts it to F and the last bar leans on Eb before the D.
TrackDef boss_track() {
  const Bars lead = {
      "D5 - - D5 - - F5 - - - Eb5 - D5 - - -",     // the hook
      "Eb5 - - Eb5 - - G5 - - - F5 - Eb5 - D5 -",  // a half step up
      "D5 - - D5 - - F5 - - - A5 - - - G5 -",      // climbing
      "F5 - - - Eb5 - - - C5 - - - Bb4 - C5 -",    // the answer falls
      "D5 - - D5 - - F5 - - - Eb5 - D5 - - -",     // the hook again
      "Eb5 - - Eb5 - - G5 - - - F5 - Eb5 - D5 -",
      "A5 - - A5 - - C6 - - - Bb5 - A5 - G5 -",  // lifted to F
      "G5 - - - F5 - - - Eb5 - - - - - - -",     // Eb, leaning into D
  };
  const Bars arp = {
      _arp16("D4", "F4", "A4"), _arp16("Eb4", "G4", "Bb4"), _arp16("D4", "F4", "A4"), _trem("C5", "G4"),
      _arp16("D4", "F4", "A4"), _arp16("Eb4", "G4", "Bb4"), _arp16("F4", "A4", "C5"), _trem("Eb5", "Bb4"),
  };
  const Bars bass = {_boss_bass("D"), _boss_bass("Eb"), _boss_bass("D"), _boss_bass("C"),
                     _boss_bass("D"), _boss_bass("Eb"), _boss_bass("F"), _boss_bass("Eb")};
  const Bars drum = _drum_bars("kh . h k sh . h . kh . h k sh . h h", "kh . h k sh . h . s s sh s s s sh s");
  return track("boss", true,
               channels(pulse(0.25, 0.27, lead), pulse(0.125, 0.1, arp), triangle(0.4, bass), noise(0.26, drum)));
}

// Game over: the line steps down E-D-C-B over F and E, and sinks to A.
TrackDef gameover_track() {
  const Bars lead = {"E5 - - - D5 - - - C5 - - - B4 - G#4 -", "A4 - - - - - - - - - - - - - - -"};
  const Bars arp = {"F4 . A4 . C5 . A4 . E4 . G#4 . B4 . G#4 .", "A4 . E4 . C4 . A3 - - - - - - - - -"};
  const Bars bass = {"F2 - - - - - - - E2 - - - - - - -", "A2 - - - - - - - - - - - - - - -"};
  const Bars drum = {"k . . . s . . . k . . . s . . .", "k . . . . . . . . . . . . . . ."};
  return track("gameover", false,
               channels(pulse(0.25, 0.28, lead), pulse(0.125, 0.12, arp), triangle(0.38, bass), noise(0.2, drum)));
}

// Victory: a C major call G-C-E-G, then A-B up to the top C over IV V I.
TrackDef victory_track() {
  const Bars lead = {"G4 - C5 - E5 - G5 - - - E5 - G5 - - -", "A5 - B5 - C6 - - - - - - - - - - -"};
  const Bars arp = {_arp8("C4", "E4", "G4"), "F4 - - - G4 - - - E4 - - - - - - -"};
  const Bars bass = {"C2 - - - C3 - - - C2 - - - G2 - - -", "F2 - - - G2 - - - C2 - - - - - - -"};
  const Bars drum = {"k . h . s . h . k . h . s . s s", "k . . . k . . . sh . . . . . . ."};
  return track("victory", false,
               channels(pulse(0.25, 0.28, lead), pulse(0.125, 0.12, arp), triangle(0.38, bass), noise(0.22, drum)));
}

TrackDef all_tracks() {
  TrackDef out = TrackDef::object();
  out["menu"] = menu_track();
  out["stage"] = stage_track();
  out["boss"] = boss_track();
  out["gameover"] = gameover_track();
  out["victory"] = victory_track();
  return out;
}

}  // namespace

const TrackDef TRACK_DEFS = all_tracks();

}  // namespace vextaris::audio
