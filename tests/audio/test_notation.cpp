/*
 * Checks the text notation from the smallest part up: note names to MIDI numbers and frequencies,
 * tempo to step length, duty to the harmonics of a pulse, then whole channels and tracks. The
 * validators return their findings as text, and the tests compare complete lists, so the wording,
 * order and number of messages are all fixed here. A track's findings include those of its
 * channels, with the track's label put in front. The last test runs the same validators over the
 * built-in tracks, which must give no findings.
 */
#include "audio/notation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace audio = vextaris::audio;
using audio::TrackDef;

namespace {

// Builds a channel that passes validation when its bars do, so a test case shows only the problem
// it adds. Only a pulse gets a duty, which validation demands of it.
TrackDef tone(const std::vector<std::string>& bars, const std::string& wave = "pulse") {
  TrackDef c = {{"wave", wave}, {"gain", 0.3}, {"bars", bars}};
  if (wave == "pulse") c["duty"] = 0.25;
  return c;
}

// One full bar of 16 tokens: a note held for four steps, then twelve rests.
const std::string QUIET = "A4 - - - . . . . . . . . . . . .";

}  // namespace

TEST(Notation, NoteNames) {
  struct Case {
    const char* name;
    std::optional<int> midi;
  };
  // The number is 12 * (octave + 1) plus the place in the octave, so A4 is 60 + 9 = 69 and C-1 is
  // 0. An accidental may cross a letter or an octave: Cb4 is 59, E#4 is 65. The form is strict: a
  // capital A to G, at most one accidental, one octave digit with an optional minus, and nothing
  // after it.
  const Case cases[] = {
      {"A4", 69},
      {"C#5", 73},
      {"Bb3", 58},
      {"C-1", 0},
      {"B-1", 11},
      {"Cb4", 59},
      {"E#4", 65},
      {"C0", 12},
      {"H4", std::nullopt},
      {"a4", std::nullopt},
      {"A10", std::nullopt},
      {"A", std::nullopt},
      {"A#", std::nullopt},
      {"", std::nullopt},
      {"A4 ", std::nullopt},
      {"A--1", std::nullopt},
      {"A#b4", std::nullopt},
      {"A-", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(audio::note_to_midi(c.name), c.midi) << c.name;
    // C-1 is a valid note with number 0, so failure is told by an empty optional and not by a
    // zero. Both functions must refuse the same names.
    EXPECT_EQ(audio::note_to_freq(c.name).has_value(), c.midi.has_value()) << c.name;
  }
  EXPECT_DOUBLE_EQ(*audio::note_to_freq("A4"), 440.0);
  EXPECT_NEAR(*audio::note_to_freq("Bb3"), 233.08, 0.005);
  EXPECT_NEAR(*audio::note_to_freq("C4"), 261.63, 0.005);
  // Twelve semitones above A4 double its 440 Hz.
  EXPECT_DOUBLE_EQ(audio::midi_to_freq(81), 880.0);
}

TEST(Notation, StepLengthsAndClamp) {
  EXPECT_DOUBLE_EQ(audio::step_duration_sec(100), 0.15);
  EXPECT_DOUBLE_EQ(audio::step_duration_sec(160), 0.09375);
  // Zero steps per beat falls back to four, giving 60 / 120 / 4 = 0.125 s, where a division by
  // zero would give infinity.
  EXPECT_DOUBLE_EQ(audio::step_duration_sec(120, 0), 0.125);
  EXPECT_DOUBLE_EQ(audio::step_duration_sec(120, 2), 0.25);

  const double inf = std::numeric_limits<double>::infinity();
  // Fractions go down to the next whole number before the clamp, which shows below zero: -0.5
  // becomes -1, where plain truncation would give 0.
  EXPECT_EQ(audio::clamp_int(2.9, 1, 3), 2);
  EXPECT_EQ(audio::clamp_int(-7.0, 1, 3), 1);
  EXPECT_EQ(audio::clamp_int(-0.5, -3, 3), -1);
  EXPECT_EQ(audio::clamp_int(99.0, 1, 3), 3);
  // Infinity takes the lower bound, not the upper one, just as NaN and unreadable values do.
  EXPECT_EQ(audio::clamp_int(inf, 1, 3), 1);
  EXPECT_EQ(audio::clamp_int(-inf, 1, 3), 1);
  EXPECT_EQ(audio::clamp_int(std::nan(""), 2, 3), 2);
  EXPECT_EQ(audio::clamp_int(nlohmann::json("2.5"), 1, 3), 2);
  EXPECT_EQ(audio::clamp_int(nlohmann::json("loud"), 1, 3), 1);
  EXPECT_EQ(audio::clamp_int(nlohmann::json::array(), 1, 3), 1);
}

TEST(Notation, PulseCoefficientsDescribeThePulse) {
  const auto c = audio::pulse_coefficients(0.25);
  // Index is the harmonic number, so 32 harmonics need 33 entries, and entry 0 is the mean.
  ASSERT_EQ(c.real.size(), 33u);
  ASSERT_EQ(c.imag.size(), 33u);
  // A zero mean keeps the wave free of a constant offset, whatever its duty.
  EXPECT_EQ(c.real[0], 0.0);
  EXPECT_EQ(c.imag[0], 0.0);
  EXPECT_NEAR(c.real[1], 1 / M_PI, 1e-12);  // sin(pi/2) / pi
  EXPECT_NEAR(c.imag[1], 1 / M_PI, 1e-12);  // (1 - cos(pi/2)) / pi
  // At duty 0.25 the second harmonic turns by pi: its sine part vanishes and 1 - cos(pi) gives the
  // 2 in the next check.
  EXPECT_NEAR(c.real[2], 0.0, 1e-12);
  EXPECT_NEAR(c.imag[2], 2 / (2 * M_PI), 1e-12);
  // The sum of the series just inside the high part of the period is 1 - duty
  // (the pulse without its mean), and -duty in the low part.
  auto at = [&](double t) {
    // Adds up the harmonics at t, a fraction of one period.
    double v = 0;
    for (std::size_t k = 1; k < c.real.size(); ++k)
      v += c.real[k] * std::cos(2 * M_PI * k * t) + c.imag[k] * std::sin(2 * M_PI * k * t);
    return v;
  };
  // Both points lie in the middle of their part, 0 to 0.25 and 0.25 to 1, far from the edges where
  // a cut series overshoots. The tolerance covers the ripple left by 32 harmonics.
  EXPECT_NEAR(at(0.125), 0.75, 0.05);
  EXPECT_NEAR(at(0.625), -0.25, 0.05);

  // The second argument counts harmonics without entry 0, and zero asks for the default of 32.
  EXPECT_EQ(audio::pulse_coefficients(0.25, 8).real.size(), 9u);
  EXPECT_EQ(audio::pulse_coefficients(0.25, 0).real.size(), 33u);
  // Unreadable and zero duties are a square; extreme ones are held inside 0.05..0.95.
  EXPECT_NEAR(audio::pulse_coefficients(0).real[1], 0.0, 1e-12);
  // A square has duty 0.5, so its first sine term is (1 - cos(pi)) / pi = 2 / pi.
  EXPECT_NEAR(audio::pulse_coefficients(std::nan("")).imag[1], 2 / M_PI, 1e-12);
  // Exact equality holds because the duty is clamped before any term is worked out.
  EXPECT_EQ(audio::pulse_coefficients(0.001).imag, audio::pulse_coefficients(0.05).imag);
  EXPECT_EQ(audio::pulse_coefficients(1.5).real, audio::pulse_coefficients(0.95).real);
}

TEST(Notation, TokensAndVariants) {
  // Any run of white space separates tokens, and "kh" stays one token because both hits belong to
  // one step.
  EXPECT_EQ(audio::tokens_of("  A4 -\t. kh\n"), (std::vector<std::string>{"A4", "-", ".", "kh"}));
  EXPECT_TRUE(audio::tokens_of("").empty());

  const TrackDef plain = {{"channels", {{"lead", tone({QUIET})}}}};
  ASSERT_EQ(audio::variants_of(plain).size(), 1u);
  EXPECT_TRUE(audio::variants_of(plain)[0].contains("lead"));
  // When both are present, the variants win over the channels.
  const TrackDef layered = {{"channels", TrackDef::object()}, {"variants", {{{"a", 1}}, {{"b", 2}}}}};
  EXPECT_EQ(audio::variants_of(layered).size(), 2u);
  // An empty list counts as no variants, and the missing channels then appear as one null entry.
  // The result thus still has an element for validation to report on.
  const TrackDef empty_variants = {{"variants", TrackDef::array()}};
  ASSERT_EQ(audio::variants_of(empty_variants).size(), 1u);
  EXPECT_TRUE(audio::variants_of(empty_variants)[0].is_null());
}

TEST(Notation, ChannelProblems) {
  struct Case {
    const char* what;
    TrackDef channel;
    audio::Problems expected;
  };
  TrackDef bad_fields = tone({QUIET});
  bad_fields["wave"] = "sine";
  bad_fields["gain"] = 1.5;
  TrackDef no_duty = tone({QUIET});
  no_duty.erase("duty");
  TrackDef whole_duty = tone({QUIET});
  whole_duty["duty"] = 1;
  TrackDef no_gain = tone({QUIET});
  no_gain.erase("gain");
  // Missing bars end the check at once, so the bad wave beside them goes unreported. Whether a
  // note is sounding carries over from bar to bar, which allows a hold on the first step of bar 2
  // but not after a rest. Range is a separate test from spelling: A9 is a proper name, yet 440 *
  // 32 = 14080 Hz is refused. Bad drum letters are reported one by one, so "A4" on noise gives the
  // same message twice.
  const Case cases[] = {
      {"absent", TrackDef(), {"channel 'lead': no bars"}},
      {"bars not a list", {{"wave", "sine"}, {"bars", "A4"}}, {"channel 'lead': no bars"}},
      {"no bars", tone({}), {"channel 'lead': no bars"}},
      {"well formed", tone({QUIET}), {}},
      {"bad wave and gain", bad_fields, {"channel 'lead': bad wave sine", "channel 'lead': bad gain 1.5"}},
      {"absent gain", no_gain, {"channel 'lead': bad gain none"}},
      {"no duty", no_duty, {"channel 'lead': bad duty"}},
      {"duty of 1", whole_duty, {"channel 'lead': bad duty"}},
      {"hold at the start",
       tone({"- A4 - - . . . . . . . . . . . ."}),
       {"channel 'lead' bar 1 step 1 '-': hold without a sounding note"}},
      {"hold after a rest",
       tone({"A4 - . - . . . . . . . . . . . ."}),
       {"channel 'lead' bar 1 step 4 '-': hold without a sounding note"}},
      {"holds across a bar line", tone({"A4 - - - . . . . . . . . . . . C5", "- - - - . . . . . . . . . . . ."}), {}},
      {"hold after a rest across a bar line",
       tone({"A4 - - - . . . . . . . . . . . .", "- . . . . . . . . . . . . . . ."}),
       {"channel 'lead' bar 2 step 1 '-': hold without a sounding note"}},
      {"short bar, still checked",
       tone({"A4 - - . . . . . . . . . . . X4"}),
       {"channel 'lead' bar 1: 15 steps, expected 16", "channel 'lead' bar 1 step 15 'X4': not a note"}},
      {"long bar", tone({"A4 - - - . . . . . . . . . . . . ."}), {"channel 'lead' bar 1: 17 steps, expected 16"}},
      {"out of range",
       tone({"C0 . A9 . . . . . . . . . . . . ."}),
       {"channel 'lead' bar 1 step 1 'C0': 16.4 Hz out of range",
        "channel 'lead' bar 1 step 3 'A9': 14080.0 Hz out of range"}},
      {"drum hits", tone({"k kh sh o kosh . . . . . . . . . . ."}, "noise"), {}},
      {"one bad drum letter",
       tone({"k kx . . . . . . . . . . . . . ."}, "noise"),
       {"channel 'lead' bar 1 step 2 'kx': bad drum hit"}},
      {"two bad drum letters",
       tone({"A4 . . . . . . . . . . . . . . ."}, "noise"),
       {"channel 'lead' bar 1 step 1 'A4': bad drum hit", "channel 'lead' bar 1 step 1 'A4': bad drum hit"}},
      {"hold on noise",
       tone({"k - . . . . . . . . . . . . . ."}, "noise"),
       {"channel 'lead' bar 1 step 2 '-': hold is not valid on noise"}},
      {"drum letters on a tone channel",
       tone({"k . . . . . . . . . . . . . . ."}, "triangle"),
       {"channel 'lead' bar 1 step 1 'k': not a note"}},
  };
  for (const Case& c : cases) EXPECT_EQ(audio::validate_channel("lead", c.channel), c.expected) << c.what;
}

TEST(Notation, TrackProblems) {
  const std::string b1 = QUIET;
  const TrackDef one_bar = tone({b1});
  const TrackDef two_bars = tone({b1, b1});
  struct Case {
    const char* what;
    TrackDef def;
    const char* label;
    audio::Problems expected;
  };
  // Tempos of 60 and 220 pass and 59 does not; text is refused even when it reads as a number.
  // Channels are taken in the order written, and the first sets the length for the others: lead
  // has 32 steps, so bass with 16 is reported. A channel without bars counts as length -1 and is
  // reported twice. Variants are numbered from 1 like intensities, and an empty label reads as
  // "track".
  const Case cases[] = {
      {"absent", TrackDef(), "", {"track: bad bpm", "track: loop must be boolean"}},
      {"well formed", {{"bpm", 120}, {"loop", true}, {"channels", {{"lead", one_bar}}}}, "t", {}},
      {"bad bpm and loop",
       {{"bpm", 59}, {"loop", 1}, {"channels", {{"lead", one_bar}}}},
       "t",
       {"t: bad bpm", "t: loop must be boolean"}},
      {"bpm as text", {{"bpm", "120"}, {"loop", false}, {"channels", {{"lead", one_bar}}}}, "t", {"t: bad bpm"}},
      {"no channels", {{"bpm", 220}, {"loop", false}}, "t", {"t: no channels"}},
      {"empty channels", {{"bpm", 60}, {"loop", false}, {"channels", TrackDef::object()}}, "t", {"t: no channels"}},
      {"unknown channel with a problem",
       {{"bpm", 120},
        {"loop", true},
        {"channels", {{"lead", one_bar}, {"pad", tone({"- . . . . . . . . . . . . . . ."})}}}},
       "t",
       {"t: unknown channel pad", "t channel 'pad' bar 1 step 1 '-': hold without a sounding note"}},
      {"channels of different lengths",
       {{"bpm", 120}, {"loop", true}, {"channels", {{"lead", two_bars}, {"bass", one_bar}, {"arp", tone({})}}}},
       "t",
       {"t: channel 'bass' length 16 != 32 (loop would drift)", "t channel 'arp': no bars",
        "t: channel 'arp' length -1 != 32 (loop would drift)"}},
      {"variants",
       {{"bpm", 120},
        {"loop", true},
        {"variants",
         {{{"lead", one_bar}}, TrackDef::object(), {{"lead", two_bars}, {"drum", tone({b1}, "triangle")}}}}},
       "",
       {"track intensity 2: no channels", "track intensity 3: channel 'drum' length 16 != 32 (loop would drift)",
        "track: intensity variants have different lengths", "track: intensity variants have different lengths"}},
  };
  for (const Case& c : cases) EXPECT_EQ(audio::validate_track_def(c.def, c.label), c.expected) << c.what;
}

TEST(Notation, BuiltInTracksAreWellFormed) {
  const auto all = audio::validate_all();
  // The loop below uses one index for both lists, so their sizes must agree first.
  ASSERT_EQ(all.size(), audio::TRACK_NAMES.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].first, audio::TRACK_NAMES[i]);
    EXPECT_EQ(all[i].second, audio::Problems{}) << all[i].first;
  }
}
