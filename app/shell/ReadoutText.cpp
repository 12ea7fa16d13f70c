/*
 * Turns a snapshot of the tuner's state into styled lines of text, without drawing and without
 * keeping anything between calls. FormatReadout drives the rest: it fills the top lines with
 * pitch, model, tuner run and material, then the bottom lines with the picked element and either
 * the profile's ratios or the overtones. The pitch and error-bar helpers answer a missing value
 * with "-" or nothing, and WrapText breaks the model, material and error texts to the column
 * width. Partials and overtones appear only while the state is settled, so they are not read
 * against a moving pitch.
 */
#include "app/shell/ReadoutText.h"

#include <cmath>
#include <cstdio>

#include "tuning/NoteName.h"
#include "tuning/PartialTargets.h"

namespace {

bool IsPitch(double hz) { return std::isfinite(hz) && hz > 0.0; }

// Both arguments always go through as doubles, so formats may use only floating conversions:
// counts are printed with %.0f, never %d. A format with one conversion ignores b. Text past 95
// characters is cut, so strings of unknown length are joined on outside.
std::string Printf(const char* format, double a, double b = 0.0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The same digits as tarnwick-solve's table: %.4f and %+.1f.
std::string NoteText(double hz, double a4_hz) {
  const Tuning::Note note = Tuning::NearestNote(hz, a4_hz);
  if (note.name.empty()) return "-";
  return note.name + Printf(" %+.1f c", note.cents);
}

constexpr const char* kLinearModel =
    "linear elements - stiff in bending, about 13 semitones high; press a for the accurate pitch";
constexpr const char* kAccurateModel = "10-node elements";

}  // namespace

std::string PitchText(double hz, double a4_hz) {
  if (!IsPitch(hz)) return "-";
  return Printf("%.4f  ", hz) + NoteText(hz, a4_hz);
}

std::string ErrorBarText(double cents) { return std::isfinite(cents) ? Printf(" +-%.2f c", cents) : ""; }

// A target of 0 means none and leaves the cents off, which also keeps a zero out of RatioCents.
std::string RatioText(int partial, double ratio, double target_ratio) {
  std::string text = Printf("f%.0f/f1 %.4f", partial, ratio);
  if (target_ratio > 0.0) text += Printf(" %+.1f c", Tuning::RatioCents(ratio, target_ratio));
  return text;
}

std::vector<std::string> TuneReadoutLines(const TuneReadoutInput& in) {
  std::vector<std::string> lines;
  if (!in.has_target) {
    lines.push_back("tune (t): once f1 has settled");
    return lines;
  }
  const std::string target = in.target_note + Printf(" %.4f", in.target_hz);
  const std::string steps = Printf("%.0f steps, %.0f solves", in.iteration, in.solves);
  switch (in.state) {
    case TuneRunState::kNone: lines.push_back("t tunes to " + target + " (- +)"); break;
    case TuneRunState::kRunning:
      lines.push_back("tuning to " + in.target_note + Printf(": step %.0f, %.0f solves", in.iteration, in.solves));
      break;
    case TuneRunState::kReached: lines.push_back("reached " + in.target_note + ": " + steps); break;
    case TuneRunState::kNotReachable: lines.push_back(Printf("not reachable: best of %.0f steps", in.iteration)); break;
    case TuneRunState::kStopped: lines.push_back("stopped: kept " + Printf("step %.0f", in.iteration)); break;
    case TuneRunState::kFailed:
      for (const std::string& line : WrapText("tune failed: " + in.error, kReadoutColumns)) lines.push_back(line);
      break;
  }
  // Entry 0 is f1 and entry k belongs to partial k + 1, hence the r2 label for residuals[1].
  // Before a run there is no step to show, so residuals are ignored then.
  if (in.state != TuneRunState::kNone && !in.residuals.empty()) {
    std::string deviations = Printf("f1 %+.2f", in.residuals[0]);
    for (std::size_t k = 1; k < in.residuals.size(); ++k)
      deviations += Printf(" r%.0f %+.1f", static_cast<double>(k + 1), in.residuals[k]);
    lines.push_back(deviations + " c");
  }
  return lines;
}

// Fills each line greedily. Runs of spaces collapse to one, and empty or all-space text gives no
// lines.
std::vector<std::string> WrapText(const std::string& text, std::size_t columns) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    // The last word has no space after it. Left at npos, end + 1 would wrap to 0 and the loop
    // would start over without end.
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    // The 1 counts the joining space. With 36 columns, "about 13 semitones high; press a" (32)
    // still takes "for", as 32 + 1 + 3 is exactly 36. The check for an empty line keeps an
    // overlong word from pushing a blank line before it.
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

Readout FormatReadout(const ReadoutInput& in) {
  Readout out;
  const std::string a4 = Printf("A4 = %g Hz", in.a4_hz);
  switch (in.state) {
    case ReadoutState::kNoPitch:
      out.top.push_back({"-", LineStyle::kDimmed});
      out.top.push_back({"no pitch (no solid)   " + a4, LineStyle::kText});
      break;
    case ReadoutState::kSettling:
      out.top.push_back({PitchText(in.settled_hz, in.a4_hz), LineStyle::kDimmed});
      out.top.push_back(
          {"settling: " + Printf("%.4f ?", in.live_hz) + (in.settling_note.empty() ? "" : " ") + in.settling_note,
           LineStyle::kProvisional});
      break;
    case ReadoutState::kSettled: {
      out.top.push_back({PitchText(in.settled_hz, in.a4_hz), LineStyle::kPitch});
      const std::string bar = in.error_cents.empty() ? "" : ErrorBarText(in.error_cents[0]);
      out.top.push_back({"settled" + (bar.empty() ? std::string("   ") : bar + "  ") + a4, LineStyle::kText});
      break;
    }
  }
  // The profile mode is tested first, so it names the model even when accuracy_mode is also set.
  const std::string model = in.profile.is_on   ? Printf("profile %g wide, 10-node elements", in.profile.width)
                            : in.accuracy_mode ? kAccurateModel
                                               : kLinearModel;
  for (const std::string& line : WrapText(model, kReadoutColumns)) out.top.push_back({line, LineStyle::kText});
  if (in.profile.is_on)
    out.top.push_back({Printf("partial %.0f shown; ", in.profile.shown_partial) +
                           (in.profile.is_symmetric ? "symmetric" : "one-vertex") + " edit",
                       LineStyle::kText});
  if (in.profile.is_on)
    for (const std::string& line : TuneReadoutLines(in.profile.tune)) out.top.push_back({line, LineStyle::kText});
  if (!in.material.empty())
    for (const std::string& line : WrapText("material: " + in.material, kReadoutColumns))
      out.top.push_back({line, LineStyle::kText});

  switch (in.picked) {
    case PickedKind::kVertex:
      out.bottom.push_back({Printf("vertex (%.4f, %.4f)", in.picked_x, in.picked_y), LineStyle::kText});
      break;
    case PickedKind::kEdge:
      out.bottom.push_back({Printf("edge length %.4f", in.picked_length), LineStyle::kText});
      break;
    case PickedKind::kLoop: out.bottom.push_back({"the whole bar", LineStyle::kText}); break;
    case PickedKind::kNone: break;
  }
  if (in.profile.is_on) {
    const ProfileReadoutInput& p = in.profile;
    // The partials belong to the settled shape: shown only while it holds.
    if (in.state == ReadoutState::kSettled && IsPitch(in.settled_hz)) {
      // Entry i is the ratio of partial i + 2, since f1 has no ratio to itself. A target list
      // shorter than the ratios passes 0.0, so those lines show no deviation.
      for (std::size_t i = 0; i < p.ratios.size(); ++i)
        out.bottom.push_back(
            {RatioText(static_cast<int>(i) + 2, p.ratios[i], i < p.target_ratios.size() ? p.target_ratios[i] : 0.0),
             LineStyle::kText});
      for (const std::string& flag : p.flags) out.bottom.push_back({"! " + flag, LineStyle::kProvisional});
      // Needs ratios as well as an empty flag list: without ratios, no flags only means nothing is
      // known yet. The 3 % is fixed text, so it must be kept in step with the limit used to fill
      // flags.
      if (p.flags.empty() && !p.ratios.empty())
        out.bottom.push_back({Printf("%.0f side modes, none within 3 %%", p.side_modes), LineStyle::kText});
    }
    out.bottom.push_back({"targets " + p.targets, LineStyle::kText});
    return out;
  }
  // The overtones belong to the settled pitch: shown only while it holds.
  if (in.state == ReadoutState::kSettled && IsPitch(in.settled_hz)) {
    std::string ratios;
    for (std::size_t i = 0; i < in.overtones_hz.size(); ++i) {
      const double f = in.overtones_hz[i];
      // Skips the entry but not its number: if overtones_hz[0] is NaN, the next line is still f3.
      if (!IsPitch(f)) continue;
      const double mode = static_cast<double>(i + 2);
      // error_cents starts at mode 1 while overtones_hz starts at mode 2, so the bar for overtone
      // i is at i + 1. The list may be empty or shorter, hence the bound check.
      const std::string bar = i + 1 < in.error_cents.size() ? ErrorBarText(in.error_cents[i + 1]) : "";
      out.bottom.push_back({Printf("f%.0f %.4f  ", mode, f) + NoteText(f, in.a4_hz) + bar, LineStyle::kText});
      ratios += std::string(ratios.empty() ? "" : "  ") + Printf("f%.0f/f1 %.4f", mode, f / in.settled_hz);
    }
    if (!ratios.empty()) out.bottom.push_back({ratios, LineStyle::kText});
    std::string types;
    for (const std::string& type : in.mode_types) types += (types.empty() ? "" : ", ") + type;
    if (!types.empty()) out.bottom.push_back({types, LineStyle::kText});
    // Kinds known but no error bars yet: the solve is still under way. Any entry in error_cents,
    // even NaN, ends this notice.
    if (!in.mode_types.empty() && in.error_cents.empty())
      out.bottom.push_back({"error bars: solving", LineStyle::kProvisional});
  }
  return out;
}

std::string KeyNoteName(int semitone) {
  static const char* const kNames[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
  return semitone >= 0 && semitone < 12 ? kNames[semitone] : "";
}
