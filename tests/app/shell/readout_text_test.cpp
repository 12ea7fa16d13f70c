// The tuner readout's text and the window's own options.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/ReadoutText.h"
#include "app/shell/ShellOptions.h"

namespace {

// Drops the styles so that a whole block of lines compares at once; the tests check styles line by
// line where they matter.
std::vector<std::string> Texts(const std::vector<ReadoutLine>& lines) {
  std::vector<std::string> texts;
  for (const ReadoutLine& line : lines) texts.push_back(line.text);
  return texts;
}

TEST(ReadoutText, PitchAsTheSolveToolPrintsIt) {
  struct Case {
    double hz, a4;
    const char* text;
  };
  // The deviation is 1200 * log2(hz / note). With A4 at 442, C4 lies nine semitones lower at
  // 262.81 Hz, so 261 Hz is 12.0 cents flat; against 440 it would be only about 4.1 flat. NaN and
  // zero have no pitch and give a dash.
  const Case cases[] = {
      {440.0, 440.0, "440.0000  A4 +0.0 c"},
      {679.70614, 440.0, "679.7061  F5 -47.1 c"},  // 4 decimals, rounded; the nearest note above
      {660.82706, 440.0, "660.8271  E5 +4.1 c"},
      {466.1638, 440.0, "466.1638  A#4 +0.0 c"},
      {261.0, 442.0, "261.0000  C4 -12.0 c"},  // another A4
      {32.5, 440.0, "32.5000  C1 -10.8 c"},
      {std::nan(""), 440.0, "-"},
      {0.0, 440.0, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_EQ(c.text, PitchText(c.hz, c.a4));
  }
}

TEST(ReadoutText, StatesModelsOvertonesAndPicks) {
  // One input is changed step by step through this test, so a field keeps its value until it is
  // set again. The reference pitch is not set here; the 440 in the expected text is the input's
  // default.
  ReadoutInput in;
  in.state = ReadoutState::kSettled;
  in.live_hz = in.settled_hz = 300.0;
  in.overtones_hz = {826.5, 1620.3};
  in.accuracy_mode = true;
  in.picked = PickedKind::kVertex;
  in.picked_x = 15.0;
  in.picked_y = -50.25;
  Readout r = FormatReadout(in);
  EXPECT_EQ((std::vector<std::string>{"300.0000  D4 +37.0 c", "settled   A4 = 440 Hz", "10-node elements"}),
            Texts(r.top));
  EXPECT_EQ(LineStyle::kPitch, r.top[0].style);
  // The picked item comes first, then the overtones, then their ratios to the fundamental: 826.5 /
  // 300 = 2.7550 and 1620.3 / 300 = 5.4010.
  EXPECT_EQ((std::vector<std::string>{"vertex (15.0000, -50.2500)", "f2 826.5000  G#5 -8.6 c",
                                      "f3 1620.3000  G#6 -43.2 c", "f2/f1 2.7550  f3/f1 5.4010"}),
            Texts(r.bottom));

  // Settling: the last settled value dimmed, the live one provisional; no overtones.
  in.state = ReadoutState::kSettling;
  // settled_hz stays at 300, so the first line keeps the old pitch while the second shows the live
  // value rounded to four decimals. The overtones are still in the input but must not be listed.
  in.live_hz = 305.12346;
  in.accuracy_mode = false;
  in.picked = PickedKind::kEdge;
  in.picked_length = 50.0;
  r = FormatReadout(in);
  EXPECT_EQ("300.0000  D4 +37.0 c", r.top[0].text);
  EXPECT_EQ(LineStyle::kDimmed, r.top[0].style);
  EXPECT_EQ("settling: 305.1235 ?", r.top[1].text);
  EXPECT_EQ(LineStyle::kProvisional, r.top[1].style);
  EXPECT_EQ((std::vector<std::string>{"edge length 50.0000"}), Texts(r.bottom));
  // The linear model's warning, wrapped to the column.
  std::string model;
  for (std::size_t i = 2; i < r.top.size(); ++i) model += (i > 2 ? " " : "") + r.top[i].text;
  EXPECT_EQ("linear elements - stiff in bending, about 13 semitones high; press a for the accurate pitch", model);
  for (const ReadoutLine& line : r.top) EXPECT_LE(line.text.size(), kReadoutColumns) << line.text;

  // Settling before anything settled, and no pitch at all.
  in.settled_hz = std::nan("");
  EXPECT_EQ("-", FormatReadout(in).top[0].text);
  // live_hz still holds 305.12346 here, so it is the state that must suppress the provisional
  // pitch.
  in.state = ReadoutState::kNoPitch;
  EXPECT_EQ("no pitch (no solid)   A4 = 440 Hz", FormatReadout(in).top[1].text);
}

// The accuracy mode's graded partials: each with its error bar once known,
// their kinds on a line of their own, "error bars: solving" before; while the
// graded solve runs, the drag or coarse mesh's value is marked as settling.
TEST(ReadoutText, AccurateModesWithKindsAndErrorBars) {
  ReadoutInput in;
  in.state = ReadoutState::kSettled;
  in.live_hz = in.settled_hz = 294.3319;
  in.overtones_hz = {811.9786, 1108.8784};
  in.accuracy_mode = true;
  in.mode_types = {"bending 1", "bending 2", "torsion 1"};
  // Entry 0 belongs to the fundamental and appears in the state line; the later ones follow f2 and
  // f3. 0.871 prints as 0.87, and the NaN leaves f3 without a bar.
  in.error_cents = {0.23, 0.871, std::nan("")};
  Readout r = FormatReadout(in);
  EXPECT_EQ((std::vector<std::string>{"294.3319  D4 +3.9 c", "settled +-0.23 c  A4 = 440 Hz", "10-node elements"}),
            Texts(r.top));
  EXPECT_EQ((std::vector<std::string>{"f2 811.9786  G#5 -39.3 c +-0.87 c", "f3 1108.8784  C#6 +0.2 c",
                                      "f2/f1 2.7587  f3/f1 3.7674", "bending 1, bending 2, torsion 1"}),
            Texts(r.bottom));
  for (const ReadoutLine& line : r.top) EXPECT_LE(line.text.size(), kReadoutColumns) << line.text;
  for (const ReadoutLine& line : r.bottom) EXPECT_LE(line.text.size(), kReadoutColumns) << line.text;

  // With the kinds still set but no errors, the last line is the provisional notice instead of the
  // kinds.
  in.error_cents.clear();
  r = FormatReadout(in);
  EXPECT_EQ("settled   A4 = 440 Hz", r.top[1].text);
  EXPECT_EQ("error bars: solving", r.bottom.back().text);
  EXPECT_EQ(LineStyle::kProvisional, r.bottom.back().style);

  in.state = ReadoutState::kSettling;
  in.live_hz = in.settled_hz = 294.4108;
  in.settling_note = "coarse mesh";
  r = FormatReadout(in);
  EXPECT_EQ(LineStyle::kDimmed, r.top[0].style);
  EXPECT_EQ("settling: 294.4108 ? coarse mesh", r.top[1].text);
  // Nothing is picked in this input, so with the partials hidden no line is left.
  EXPECT_TRUE(r.bottom.empty()) << "partials shown while they settle";
}

// A profile: the ratios against the targets in cents, the flags, the
// targets and the editing state; while it settles, no ratios.
TEST(ReadoutText, ProfileShowsRatiosAgainstTheTargets) {
  ReadoutInput in;
  in.state = ReadoutState::kSettled;
  in.live_hz = in.settled_hz = 300.0;
  in.overtones_hz = {826.5};  // not shown in the profile mode
  in.profile.is_on = true;
  in.profile.width = 50.0;
  in.profile.targets = "marimba 1:4:10";
  in.profile.ratios = {3.9, 10.2};
  in.profile.target_ratios = {4.0, 10.0};
  // Side modes without a flag are reported as a count with none close to a partial.
  in.profile.side_modes = 2;
  in.profile.shown_partial = 2;
  Readout r = FormatReadout(in);
  EXPECT_EQ((std::vector<std::string>{"300.0000  D4 +37.0 c", "settled   A4 = 440 Hz",
                                      "profile 50 wide, 10-node elements", "partial 2 shown; symmetric edit",
                                      "tune (t): once f1 has settled"}),
            Texts(r.top));
  // Each deviation is 1200 * log2(ratio / target): 3.9 against 4 gives -43.8 cents and 10.2
  // against 10 gives +34.3.
  EXPECT_EQ((std::vector<std::string>{"f2/f1 3.9000 -43.8 c", "f3/f1 10.2000 +34.3 c", "2 side modes, none within 3 %",
                                      "targets marimba 1:4:10"}),
            Texts(r.bottom));
  // The vibraphone tunes two partials: f3/f1 without a deviation; a flag.
  in.profile.target_ratios = {4.0, 0.0};
  in.profile.flags = {"torsion 1 near f2 (-1.2 %)"};
  in.profile.is_symmetric = false;
  r = FormatReadout(in);
  EXPECT_EQ("partial 2 shown; one-vertex edit", r.top[3].text);
  // The flag takes the place of the side mode count, although side_modes is still 2.
  EXPECT_EQ((std::vector<std::string>{"f2/f1 3.9000 -43.8 c", "f3/f1 10.2000", "! torsion 1 near f2 (-1.2 %)",
                                      "targets marimba 1:4:10"}),
            Texts(r.bottom));
  EXPECT_EQ(LineStyle::kProvisional, r.bottom[2].style);
  for (const ReadoutLine& line : r.top) EXPECT_LE(line.text.size(), kReadoutColumns) << line.text;
  in.state = ReadoutState::kSettling;
  EXPECT_EQ((std::vector<std::string>{"targets marimba 1:4:10"}), Texts(FormatReadout(in).bottom));
}

// The live tuner's lines: the target and its keys before a run, then the
// run's state with the shown step's deviations, every line in the column.
TEST(ReadoutText, TunerLines) {
  TuneReadoutInput in;
  in.has_target = true;
  in.target_note = "C#3";
  in.target_hz = 138.59131;
  in.iteration = 3;
  in.solves = 5;
  // Deviations in cents for f1 and the two ratios. The first prints with two decimals, the others
  // with one: 12.345 becomes +12.35 and -4.12 becomes -4.1.
  in.residuals = {12.345, -4.12, -1126.55};
  struct Case {
    TuneRunState state;
    std::vector<std::string> lines;
  };
  // The same step and solve counts serve every state, so only the wording differs. Before a run
  // the residuals are ignored and a single line comes back.
  const Case cases[] = {
      {TuneRunState::kNone, {"t tunes to C#3 138.5913 (- +)"}},
      {TuneRunState::kRunning, {"tuning to C#3: step 3, 5 solves", "f1 +12.35 r2 -4.1 r3 -1126.5 c"}},
      {TuneRunState::kReached, {"reached C#3: 3 steps, 5 solves", "f1 +12.35 r2 -4.1 r3 -1126.5 c"}},
      {TuneRunState::kNotReachable, {"not reachable: best of 3 steps", "f1 +12.35 r2 -4.1 r3 -1126.5 c"}},
      {TuneRunState::kStopped, {"stopped: kept step 3", "f1 +12.35 r2 -4.1 r3 -1126.5 c"}},
  };
  for (const Case& c : cases) {
    in.state = c.state;
    EXPECT_EQ(c.lines, TuneReadoutLines(in)) << static_cast<int>(c.state);
    for (const std::string& line : TuneReadoutLines(in)) EXPECT_LE(line.size(), kReadoutColumns) << line;
  }
  in.state = TuneRunState::kFailed;
  in.residuals.clear();
  in.error = "the underside is not symmetric about the middle";
  const std::vector<std::string> failed = TuneReadoutLines(in);
  // The message is too long for one line after its prefix, so it wraps into a second.
  ASSERT_EQ(2u, failed.size());
  EXPECT_EQ("tune failed: the underside is not", failed[0]);
  // The state is still kFailed here: a missing target takes precedence over the run's state and
  // its error.
  in.has_target = false;
  EXPECT_EQ((std::vector<std::string>{"tune (t): once f1 has settled"}), TuneReadoutLines(in));
}

// A design with a material names it below the model, wrapped to the column.
TEST(ReadoutText, NamesTheMaterial) {
  ReadoutInput in;
  in.state = ReadoutState::kSettled;
  in.live_hz = in.settled_hz = 300.0;
  in.accuracy_mode = true;
  // Without a material there is no line for it, not even an empty one.
  EXPECT_EQ(3u, FormatReadout(in).top.size());
  in.material = "rosewood (quarter-sawn), calibrated from blank.json";
  const Readout r = FormatReadout(in);
  EXPECT_EQ((std::vector<std::string>{"300.0000  D4 +37.0 c", "settled   A4 = 440 Hz", "10-node elements",
                                      "material: rosewood (quarter-sawn),", "calibrated from blank.json"}),
            Texts(r.top));
}

TEST(ReadoutText, WrapAndKeyNames) {
  // "ab cd" fills the width of 5 exactly. "efghij" is longer than the width and is kept whole on
  // its own line rather than cut.
  EXPECT_EQ((std::vector<std::string>{"ab cd", "efghij", "k"}), WrapText("ab cd efghij k", 5));
  EXPECT_EQ((std::vector<std::string>{"abcdefgh"}), WrapText("  abcdefgh ", 3));
  EXPECT_TRUE(WrapText("", 5).empty());
  // Keys count from A, so C is 3 and G# is 11; an index outside 0 to 11 gives an empty name.
  const char* names[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(names[k], KeyNoteName(k));
  EXPECT_EQ("", KeyNoteName(-1));
  EXPECT_EQ("", KeyNoteName(12));
}

TEST(ShellOptions, OursAndTheToolkits) {
  struct Case {
    std::vector<const char*> argv;
    bool ok;
    double a4;
    const char* log;
    std::vector<std::string> toolkit;
  };
  // Options the shell knows are taken out together with their values, and the rest goes to the
  // toolkit in order, after the program name. "--a4x" only begins like a known option, so it
  // passes through with its value. For refused command lines the last three fields are fillers.
  const Case cases[] = {
      {{"tarnwick"}, true, 440.0, "", {"tarnwick"}},
      {{"tarnwick", "--a4", "442", "--log", "run.log"}, true, 442.0, "run.log", {"tarnwick"}},
      {{"tarnwick", "--a4=415.3", "-display", ":1"}, true, 415.3, "", {"tarnwick", "-display", ":1"}},
      {{"tarnwick", "--a4"}, false, 0, "", {}},
      {{"tarnwick", "--a4", "abc"}, false, 0, "", {}},
      {{"tarnwick", "--a4", "44"}, false, 0, "", {}},
      {{"tarnwick", "--a4", "nan"}, false, 0, "", {}},
      {{"tarnwick", "--log"}, false, 0, "", {}},
      {{"tarnwick", "--log="}, false, 0, "", {}},
      {{"tarnwick", "--a4x", "1"}, true, 440.0, "", {"tarnwick", "--a4x", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "none");
    ShellOptions options;
    std::string error;
    ASSERT_EQ(c.ok, ParseShellOptions(static_cast<int>(c.argv.size()), c.argv.data(), options, error)) << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      // After a refusal only the flag and a non-empty message are checked, not the options.
      continue;
    }
    EXPECT_EQ(c.a4, options.a4_hz);
    EXPECT_EQ(c.log, options.log_file);
    EXPECT_EQ(c.toolkit, options.toolkit_args);
  }
}

}  // namespace
