#include "app/shell/LiveTuneWindow.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "analysis/solid/ProfilePartials.h"
#include "analysis/tune/LiveTune.h"
#include "analysis/tune/ProfileTuneModel.h"
#include "analysis/tune/ProfileTuneSetup.h"
#include "app/shell/DesignWindow.h"
#include "app/shell/ProfileWindow.h"
#include "app/shell/Readout.h"
#include "app/shell/ShellGlobals.h"
#include "tuning/NoteFrequency.h"
#include "tuning/NoteName.h"
#include "tuning/PartialTargets.h"

namespace {

constexpr unsigned char kTuneKey = 't';
constexpr unsigned char kTargetDownKey = '-';
constexpr unsigned char kTargetUpKey = '+';
constexpr unsigned char kTargetUpUnshiftedKey = '=';
// The default target lies this many semitones below the settled f1: an
// octave and a half.
constexpr int kDefaultTargetSemitonesBelow = 18;
// The analysis' move takes a ratio it does not use; this says "none".
constexpr double kNoMoveRatio = -1.0;

struct LiveTuneState {
  bool has_target = false;
  int target_semitones = 0;  // from A4
  Tune::CLiveTune tune;
  // Of the run: the profile it started from (counter-clockwise), whether the
  // window's vertex order is the reverse of it, what moves, the targets.
  std::vector<Com::CVector2D> start_outline;
  bool is_reversed = false;
  Tune::CBottomParameters parameters;
  std::size_t applied = 0;  // steps applied to the window's outline
  Tune::CLiveTuneStep shown;
  bool is_run_shown = false;        // the readout tells of the last run (until the target moves)
  bool is_release_pending = false;  // moved as a drag: release once the analysis follows it
  bool is_end_told = false;
  std::string failure;  // set when a run could not start
};
LiveTuneState Live;

double TargetHz() { return Tuning::NoteFrequency(Live.target_semitones, TunerA4()); }
std::string TargetNote() { return Tuning::NearestNote(TargetHz(), TunerA4()).name; }

bool IsRunning() { return Live.tune.IsStarted() && !Live.tune.IsOver(); }

std::string CentsText(const std::vector<double>& residuals) {
  std::string text;
  char part[64];
  for (std::size_t k = 0; k < residuals.size(); ++k) {
    if (k == 0)
      std::snprintf(part, sizeof part, "f1 %+.2f cents", residuals[0]);
    else
      std::snprintf(part, sizeof part, ", ratio %d %+.2f cents", static_cast<int>(k + 1), residuals[k]);
    text += part;
  }
  return text;
}

// The default target, once the profile's f1 has settled.
void EnsureTarget() {
  if (Live.has_target) return;
  const Solid::CProfilePartials partials = CurrentProfilePartials();
  if (partials.partials.empty()) return;
  const double f1 = ShownHz(partials.partials[0].frequency);
  if (!(f1 > 0.0)) return;
  Live.target_semitones =
      static_cast<int>(std::lround(12.0 * std::log2(f1 / TunerA4()))) - kDefaultTargetSemitonesBelow;
  Live.has_target = true;
}

// The window's outline brought to the step's bottom heights through the
// CAD, as a drag of those vertices (each symmetric pair as one edit); a
// placement the CAD refuses on the way loads the whole outline instead.
void ApplyStep(const Tune::CLiveTuneStep& step) {
  std::vector<Com::CVector2D> wanted = Tune::OutlineWithValues(Live.start_outline, Live.parameters, step.x);
  if (Live.is_reversed) std::reverse(wanted.begin(), wanted.end());
  const std::vector<unsigned> ids = Analysis->cad.ElementIds(Cad::CAD_VERTEX);
  const std::vector<Com::CVector2D> now = Analysis->CurrentOutline();
  if (ids.size() != wanted.size()) return;
  const auto window_index = [&](int index) {
    return static_cast<std::size_t>(Live.is_reversed ? static_cast<int>(wanted.size()) - 1 - index : index);
  };
  bool is_refused = false, is_moved = false;
  for (const std::vector<int>& group : Live.parameters.groups) {
    const std::size_t a = window_index(group[0]);
    const std::size_t b = window_index(group.size() > 1 ? group[1] : group[0]);
    if (now[a].x == wanted[a].x && now[a].y == wanted[a].y && now[b].x == wanted[b].x && now[b].y == wanted[b].y)
      continue;
    is_moved = true;
    if (a != b)
      is_refused = !Analysis->MoveVertexPair(ids[a], wanted[a], ids[b], wanted[b]) || is_refused;
    else
      is_refused = !Analysis->MovePicked(Cad::CAD_VERTEX, ids[a], now[a], wanted[a], kNoMoveRatio) || is_refused;
  }
  if (is_refused) {
    Analysis->LoadOutline(wanted);
    Live.is_release_pending = false;
  } else if (is_moved) {
    Live.is_release_pending = true;
  }
  Live.shown = step;
  std::fprintf(stderr, "tarnwick: tune step %d: %s (%d solves)\n", step.iteration, CentsText(step.residuals).c_str(),
               step.evaluations);
  WakeIdle();
  glutPostRedisplay();
}

// The newest published step onto the window, if it is not there yet.
void ApplyNewestStep() {
  const std::size_t count = Live.tune.StepCount();
  if (count <= Live.applied) return;
  Tune::CLiveTuneStep step;
  if (!Live.tune.LastStep(step)) return;
  Live.applied = count;
  ApplyStep(step);
}

void TellEnd() {
  if (Live.is_end_told || !Live.tune.IsStarted() || !Live.tune.IsOver()) return;
  Live.is_end_told = true;
  const Tune::ETuneOutcome outcome = Live.tune.Outcome();
  const char* what = outcome == Tune::ETuneOutcome::kReached   ? "reached"
                     : outcome == Tune::ETuneOutcome::kStopped ? "stopped, the best step kept"
                     : outcome == Tune::ETuneOutcome::kFailed  ? "failed"
                                                               : "not reachable within the bounds";
  std::fprintf(stderr, "tarnwick: tune %s %s: step %d, %s\n", what, TargetNote().c_str(), Live.shown.iteration,
               outcome == Tune::ETuneOutcome::kFailed ? Live.tune.Error().c_str()
                                                      : CentsText(Live.shown.residuals).c_str());
}

void StopRun() {
  Live.tune.Stop();
  ApplyNewestStep();  // what was published before the stop is the best kept
  TellEnd();
  glutPostRedisplay();
}

void StartRun() {
  Live.failure.clear();
  Live.is_run_shown = false;
  std::vector<Com::CVector2D> outline = Analysis->CurrentOutline();
  Live.is_reversed = Tune::MakeCounterClockwise(outline);
  const std::vector<double> ratios = CurrentTargetRatios();
  Tune::CProfileTuneBounds bounds;
  bounds.symmetric = IsSymmetricEditing();
  Tune::CProfileTuneSetup setup;
  if (!Tune::SetUpProfileTune(outline, ratios.size(), bounds, setup, Live.failure)) {
    std::fprintf(stderr, "tarnwick: tune failed: %s\n", Live.failure.c_str());
    return;
  }
  // The window's profile mesh and material (not the drag mesh's lengths).
  const Solid::CPipelineSettings material = Analysis->ModeSettings();
  Solid::CPipelineSettings pipeline = Solid::ProfileSettings(Analysis->ProfileWidth());
  pipeline.lame_lambda = material.lame_lambda;
  pipeline.lame_mu = material.lame_mu;
  pipeline.density = material.density;
  pipeline.elasticity = material.elasticity;
  Live.start_outline = outline;
  Live.parameters = setup.parameters;
  Live.applied = 0;
  Live.shown = Tune::CLiveTuneStep();
  Live.is_end_told = false;
  Live.is_run_shown = true;
  Live.tune.Start(std::make_unique<Tune::CProfileTuneModel>(outline, setup.parameters,
                                                            Solid::ProfileSolveSettings(pipeline), ShownUnits(),
                                                            TargetHz(), ratios),
                  setup.x0, setup.loop);
  std::fprintf(stderr, "tarnwick: tune to %s (%.4f Hz), ratios %s\n", TargetNote().c_str(), TargetHz(),
               Tuning::TargetRatiosText(ratios).c_str());
}

}  // namespace

void SetLiveTuneTarget(const std::string& note) {
  int semitones = 0;
  if (note.empty() || !Tuning::ParseNoteName(note, semitones)) return;
  Live.target_semitones = semitones;
  Live.has_target = true;
}

bool OnLiveTuneKey(unsigned char key) {
  if (IsRunning()) {
    StopRun();
    return true;
  }
  if (!Analysis->IsProfileMode()) return false;
  if (key == kTuneKey) {
    EnsureTarget();
    if (Live.has_target) StartRun();
  } else if ((key == kTargetDownKey || key == kTargetUpKey || key == kTargetUpUnshiftedKey) && Live.has_target) {
    Live.target_semitones += key == kTargetDownKey ? -1 : 1;
    Live.is_run_shown = false;
    Live.failure.clear();
  } else {
    return false;
  }
  glutPostRedisplay();
  return true;
}

bool StopLiveTuneByPress() {
  if (!IsRunning()) return false;
  StopRun();
  return true;
}

void UpdateLiveTune() {
  if (!Live.tune.IsStarted()) return;
  if (Live.is_release_pending && Analysis->IsProfileDragging()) {
    Analysis->RequestRemesh();  // the end of the step's drag: the profile's own mesh
    Live.is_release_pending = false;
    WakeIdle();
  }
  if (Live.tune.IsOver() && Live.tune.Outcome() == Tune::ETuneOutcome::kStopped) return;
  ApplyNewestStep();
  TellEnd();
}

TuneReadoutInput CurrentTuneReadout() {
  EnsureTarget();
  TuneReadoutInput in;
  in.has_target = Live.has_target;
  if (!in.has_target) return in;
  in.target_note = TargetNote();
  in.target_hz = TargetHz();
  if (!Live.failure.empty()) {
    in.state = TuneRunState::kFailed;
    in.error = Live.failure;
    return in;
  }
  if (!Live.tune.IsStarted() || !Live.is_run_shown) return in;
  in.iteration = Live.shown.iteration;
  in.solves = Live.shown.evaluations;
  in.residuals = Live.shown.residuals;
  if (!Live.tune.IsOver()) {
    in.state = TuneRunState::kRunning;
    return in;
  }
  switch (Live.tune.Outcome()) {
    case Tune::ETuneOutcome::kReached: in.state = TuneRunState::kReached; break;
    case Tune::ETuneOutcome::kStopped: in.state = TuneRunState::kStopped; break;
    case Tune::ETuneOutcome::kFailed:
      in.state = TuneRunState::kFailed;
      in.error = Live.tune.Error();
      break;
    default: in.state = TuneRunState::kNotReachable; break;
  }
  return in;
}

void EndLiveTune() {
  Live.tune.Stop();
  Live.tune.WaitForWorker();
}
