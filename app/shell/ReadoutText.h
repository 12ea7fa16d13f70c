#ifndef TARNWICK_APP_SHELL_READOUTTEXT_H
#define TARNWICK_APP_SHELL_READOUTTEXT_H

#include <string>
#include <vector>

// The words and numbers of the window's tuner readout, without drawing: what a
// bar maker reads beside the spinning solid. Frequencies are in the hertz the
// window shows (the model's, or physical ones for a design with a unit and a
// material: DesignSession.h), to 4 decimals as tarnwick-solve prints them; notes and cents by Tuning::NearestNote.

enum class ReadoutState {
  kNoPitch,   // no solid
  kSettling,  // the estimate still moves
  kSettled,   // the settled rule holds
};

enum class PickedKind { kNone, kVertex, kEdge, kLoop };

// The live tuner of the profile mode (key t): its target and how its run
// goes or ended.
enum class TuneRunState {
  kNone,          // no run yet
  kRunning,       // steps come in
  kReached,       // every figure within its tolerance
  kNotReachable,  // the fit stalled within the bounds (or ran out of iterations)
  kStopped,       // a key or a press stopped it: the best step so far kept
  kFailed,        // the profile could not be tuned (error)
};

struct TuneReadoutInput {
  bool has_target = false;  // none until f1 has settled once (without a design's target)
  std::string target_note;  // "C3"
  double target_hz = 0.0;
  TuneRunState state = TuneRunState::kNone;
  int iteration = 0;              // of the step shown
  int solves = 0;                 // of the run so far
  std::vector<double> residuals;  // cents of the step shown: f1 above the target, then each ratio's
  std::string error;              // kFailed: why
};

// The tuner's lines: the target and the keys, or the run's state, then the
// deviations of the step shown ("f1 +12.34 r2 -4.1 r3 +2.0 c").
std::vector<std::string> TuneReadoutLines(const TuneReadoutInput& input);

// A profiled bar's tuning (the window's profile mode), once its modes are
// solved for the settled shape.
struct ProfileReadoutInput {
  bool is_on = false;                 // the profile mode
  double width = 0.0;                 // of the bar
  std::string targets;                // the preset and its ratios: "marimba 1:4:10"
  std::vector<double> ratios;         // f2/f1, f3/f1 of the partials found
  std::vector<double> target_ratios;  // the targets of those (0: none)
  std::vector<std::string> flags;     // "torsion 1 near f3 (-1.2 %)" for each flagged side mode
  int side_modes = 0;                 // torsional and lateral modes below f3
  int shown_partial = 1;              // the partial drawn vibrating (keys 1, 2, 3)
  bool is_symmetric = true;           // symmetric editing (key m)
  TuneReadoutInput tune;              // the live tuner
};

struct ReadoutInput {
  ReadoutState state = ReadoutState::kNoPitch;
  double live_hz = 0.0;     // the current estimate
  double settled_hz = 0.0;  // the last settled value (NaN: none yet)
  double a4_hz = 440.0;
  bool accuracy_mode = false;
  std::vector<double> overtones_hz;  // modes 2, 3, ... once known, else empty
  // The accuracy mode's settled solve (consistent mass on the graded mesh):
  // the kinds of modes 1, 2, 3 ("bending 1") and their error bars in cents
  // (NaN: no estimate), each empty until known.
  std::vector<std::string> mode_types;
  std::vector<double> error_cents;
  // While settling: what the live estimate is (the accuracy mode's "drag
  // mesh", "coarse mesh"); empty: nothing said.
  std::string settling_note;
  PickedKind picked = PickedKind::kNone;
  double picked_x = 0.0, picked_y = 0.0;  // a picked vertex
  double picked_length = 0.0;             // a picked edge
  ProfileReadoutInput profile;
  std::string material;  // what the bar is made of; empty: the model's units
};

enum class LineStyle {
  kPitch,        // the settled pitch, large
  kDimmed,       // the last settled pitch while the estimate moves
  kProvisional,  // the live estimate while it moves
  kText,         // everything else
};

struct ReadoutLine {
  std::string text;
  LineStyle style;
};

struct Readout {
  std::vector<ReadoutLine> top;     // pitch, state, model, material
  std::vector<ReadoutLine> bottom;  // the picked element, overtones and their ratios
};

// Characters of the narrowest readout line: a 300-pixel column of 8-pixel glyphs.
constexpr std::size_t kReadoutColumns = 36;

// "660.8273  E5 +12.3 c": frequency, note and signed cents; "-" without a pitch.
std::string PitchText(double hz, double a4_hz);
// "f2/f1 2.7221 -666.3 c" (the deviation from target in cents) or, without a
// target, "f2/f1 2.7221".
std::string RatioText(int partial, double ratio, double target_ratio);
// " +-0.23 c": an error bar; "" without one (NaN).
std::string ErrorBarText(double cents);
// The whole readout for input; no line longer than kReadoutColumns. Once
// settled, the error bar of mode 1 follows "settled", those of modes 2 and 3
// their lines, and the modes' kinds come on a line of their own ("bending 1,
// bending 2, torsion 1"); while they are not known the accuracy mode says
// "error bars: solving". In the
// profile mode the model line names the profile and its width, and the
// partials replace the overtones: the ratios with their deviations, the
// targets, the flagged side modes and the editing state, and the live
// tuner's lines follow the editing state.
Readout FormatReadout(const ReadoutInput& input);
// text broken at spaces into lines of at most columns characters (a longer
// word stands alone on its line).
std::vector<std::string> WrapText(const std::string& text, std::size_t columns);
// Note name (no octave) of keyboard semitone 0..11, 0 being A; "" otherwise.
std::string KeyNoteName(int semitone);

#endif
