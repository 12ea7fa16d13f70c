/*
 * Runs one tuning from the command line to the exit code. The options and the design give bounds,
 * targets and solver settings; SetUpProfileTune turns the outline into parameters and a starting
 * point, and RunTuneLoop drives a CProfileTuneModel from there, with --fine a second time on a
 * finer mesh. The best point is then solved afresh, given error bars, written and reported. The
 * variable settings follows the mesh of the fit that was kept, so the later solves depend on that
 * choice being made first.
 */
#include "app/tune/TuneTool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/solid/DiscretisationError.h"
#include "analysis/solid/ProfilePartials.h"
#include "analysis/tune/ProfileTuneModel.h"
#include "analysis/tune/ProfileTuneSetup.h"
#include "app/Version.h"
#include "app/solve/QuietStdout.h"
#include "app/tune/TuneOptions.h"
#include "app/tune/TuneOutput.h"
#include "cad/BarProfile.h"
#include "tuning/GrainDirection.h"
#include "tuning/NoteFrequency.h"
#include "tuning/NoteName.h"
#include "tuning/PartialTargets.h"

namespace Tune {

namespace {

constexpr const char* kProgram = "tarnwick-tune";
// The fine mesh (--fine, --check-fine) against the fit's: every length halved.
constexpr double kFineLengthRatio = 0.5;

// The format must consume exactly one double. Text beyond 63 characters is cut off by snprintf,
// not written past the buffer.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::chrono::steady_clock::time_point DeadlineAfter(std::chrono::steady_clock::time_point start, double seconds) {
  // The negated test also sends NaN to "no deadline". The limit keeps the cast to clock ticks from
  // overflowing: with nanosecond ticks 1e9 s is 1e18, and a signed 64-bit count ends near 9.2e18.
  if (!(seconds < 1e9)) return std::chrono::steady_clock::time_point::max();
  return start +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

std::string ResidualsText(const std::vector<double>& residuals) {
  std::string text = "f1 " + Format("%+.2f", residuals[0]) + " cents";
  for (std::size_t k = 1; k < residuals.size(); ++k)
    text += ", ratio " + std::to_string(k + 1) + " " + Format("%+.2f", residuals[k]) + " cents";
  return text;
}

const char* OutcomeText(ETuneOutcome outcome) {
  switch (outcome) {
    case ETuneOutcome::kReached: return "reached within the tolerances";
    case ETuneOutcome::kStalled: return "not reachable within the bounds";
    case ETuneOutcome::kIterations: return "not reached within the iterations";
    case ETuneOutcome::kOutOfTime: return "not reached within --max-seconds";
    case ETuneOutcome::kStopped:
    case ETuneOutcome::kFailed: break;
  }
  return "failed";
}

// Returns the exit code so that a caller can report and leave in one statement.
ETuneExit Bad(std::ostream& err, const std::string& line) {
  err << kProgram << ": " << line << "\n";
  return EXIT_BAD_ARGUMENTS;
}

}  // namespace

ETuneExit RunTuneTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Taken before the options are parsed, so reading the design and setting up count against
  // --max-seconds too.
  const auto start = std::chrono::steady_clock::now();
  TuneOptions options;
  std::string error;
  if (!ParseTuneOptions(args, options, error)) return Bad(err, error);
  if (options.help) {
    out << TuneUsage();
    return EXIT_TUNED;
  }
  if (options.version) {
    out << kProgram << " " << kTarnwickVersion << "\n";
    return EXIT_TUNED;
  }

  // The bar: a profile design, or the initial profile in the model's units.
  Design::BarDesign design;
  if (options.design_file.empty()) {
    design.outline = Cad::InitialProfileOutline();
    design.is_profile = true;
    design.width = Cad::kInitialProfileWidth;
    design.order = 2;
  } else {
    if (!Design::ReadDesignFile(options.design_file, design, error)) return Bad(err, error);
    if (!design.is_profile) return Bad(err, options.design_file + ": not a side profile (\"mode\": \"profile\")");
  }
  // The orientation is settled before SetUpProfileTune, because the parameters hold vertex indices
  // into this outline. Reordering the vertices afterwards would make them point at the wrong ones.
  MakeCounterClockwise(design.outline);
  // Ratios from the command line win over the design's targets, and the marimba preset serves when
  // both are empty.
  const std::vector<double> ratios = !options.ratios.empty() ? options.ratios
                                     : !design.targets.empty()
                                         ? design.targets
                                         : Tuning::TargetsOf(Tuning::PartialPreset::kMarimba).ratios;
  // The flag decides, not the value, so an explicit --a4 440 still overrides a design tuned to
  // 442.
  const double a4 = options.a4_given ? options.a4 : design.a4;
  double target_hz = 0.0;
  if (!TargetFrequency(options.target, a4, target_hz, error)) return Bad(err, error);
  CProfileTuneBounds bounds;
  bounds.min_thickness = options.min_thickness;
  bounds.max_depth = options.max_depth;
  bounds.symmetric = options.symmetric;
  CProfileTuneSetup setup;
  if (!SetUpProfileTune(design.outline, ratios.size(), bounds, setup, error))
    return Bad(err,
               (options.design_file.empty() ? std::string("initial profile") : options.design_file) + ": " + error);
  const CBottomParameters& parameters = setup.parameters;
  // The report prints the bounds as the setup returned them, not the option values, where 0 stands
  // for a default.
  const double min_thickness = setup.min_thickness;
  const double max_depth = setup.max_depth;

  // The profile analysis's own mesh and solves (as tarnwick-solve --profile).
  Solid::CPipelineSettings pipeline = Solid::ProfileSettings(design.width);
  Tuning::AssemblyLame(design.units, pipeline.lame_lambda, pipeline.lame_mu);
  pipeline.density = Tuning::AssemblyDensity(design.units);
  // A wood assembles with its grain along the bar, as tarnwick-solve does.
  double grain_x = 1.0, grain_y = 0.0;
  Tuning::GrainDirection(design.outline, grain_x, grain_y);
  Tuning::Elasticity elasticity{};
  // The elasticity is handed over when AssemblyElasticity returns true; otherwise the pipeline
  // keeps what it had, together with the Lame constants set above.
  if (Tuning::AssemblyElasticity(design.units, grain_x, grain_y, elasticity, true))
    pipeline.elasticity.assign(elasticity.begin(), elasticity.end());
  Solid::CModeSolveSettings settings = Solid::ProfileSolveSettings(pipeline);
  // One instant serves the solver settings and, below, the loop. The --fine fit copies both, so it
  // gets the time left over and not a fresh allowance.
  settings.deadline = DeadlineAfter(start, options.max_seconds);

  CProfileTuneModel model(design.outline, parameters, settings, design.units, target_hz, ratios);
  model.SetWarmStart(options.warm_starts);
  CTuneLoopSettings loop = setup.loop;
  loop.deadline = settings.deadline;
  const auto seconds_since = [&](std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  };
  // The numeric libraries' progress lines stay out of the report.
  std::unique_ptr<Solve::CQuietStdout> quiet = std::make_unique<Solve::CQuietStdout>();
  int solves = 0;
  const auto progress_of = [&](const char* prefix, const CProfileTuneModel& of) {
    // The returned callback outlives this call, so it keeps the model's address and the prefix by
    // value. What it holds by reference lives in RunTuneTool.
    const CProfileTuneModel* counted = &of;
    return [&, prefix, counted](int iteration, const std::vector<double>& r, int, const std::vector<double>&) {
      err << prefix << "iteration " << iteration << ": " << ResidualsText(r) << " (" << solves + counted->Solves()
          << " solves, " << Format("%.1f", seconds_since(start)) << " s)\n";
    };
  };
  CTuneLoopResult tuned = RunTuneLoop(model, setup.x0, loop, progress_of("", model));
  // Added after the loop because the callback itself adds the running model's count. After a first
  // fit of 12 solves, the third solve of the fine fit shows as 15.
  solves += model.Solves();
  long block_steps = model.BlockSteps(), vector_solves = model.VectorSolves();
  int warm_starts = model.WarmStarts();
  // This outcome ends the run with nothing written. The others go on with the best point, and
  // those short of the targets still exit with EXIT_NOT_TUNED at the end.
  if (tuned.outcome == ETuneOutcome::kFailed) {
    quiet.reset();
    err << kProgram << ": the profile does not solve: " << tuned.error << "\n";
    return EXIT_NOT_TUNED;
  }
  // --fine: the fit goes on from where it got, on the mesh of half the
  // lengths, closer to the converged solid, and the error bars then compare
  // it with the profile mesh.
  std::string fine_fit_failure;
  if (options.fine && tuned.outcome == ETuneOutcome::kReached) {
    Solid::CModeSolveSettings fine = settings;
    fine.pipeline.elem_length *= kFineLengthRatio;
    fine.pipeline.layer_length *= kFineLengthRatio;
    CProfileTuneModel fine_model(design.outline, parameters, fine, design.units, target_hz, ratios);
    fine_model.SetWarmStart(options.warm_starts);
    CTuneLoopResult refined = RunTuneLoop(fine_model, tuned.x, loop, progress_of("fine mesh ", fine_model));
    solves += fine_model.Solves();
    block_steps += fine_model.BlockSteps();
    vector_solves += fine_model.VectorSolves();
    warm_starts += fine_model.WarmStarts();
    // A failed fine fit leaves the first fit's point, outcome and mesh in place, and its reason
    // goes to the report's mesh line. A fine fit that merely misses the targets is adopted, and
    // its outcome then decides the exit code.
    if (refined.outcome == ETuneOutcome::kFailed) {
      fine_fit_failure = refined.error;
    } else {
      // Summed before the move replaces tuned: 6 iterations and then 3 are reported as 9.
      refined.iterations += tuned.iterations;
      tuned = std::move(refined);
      // From here on the solve from the cold start, the error bars and the mesh line use the finer
      // lengths.
      settings = fine;
    }
  }
  // The best point solved again from the pseudo-random start, as
  // tarnwick-solve --profile solves the written design: the fit's points
  // started from the last point's modes, which agree with this to the
  // iteration's tolerance, and the report gives the design's own numbers.
  {
    Solid::CModeSolveSettings cold = settings;
    // The fit may have used up its time, and the old deadline would then cut this solve short as
    // well. The run can therefore last longer than --max-seconds.
    cold.deadline = std::chrono::steady_clock::time_point::max();
    CProfileTuneModel cold_model(design.outline, parameters, cold, design.units, target_hz, ratios);
    cold_model.SetWarmStart(false);
    std::string cold_failure;
    std::unique_ptr<CProfileTunePoint> resolved = cold_model.EvaluateProfile(tuned.x, cold_failure);
    ++solves;
    block_steps += cold_model.BlockSteps();
    vector_solves += cold_model.VectorSolves();
    if (resolved == nullptr) {
      quiet.reset();
      err << kProgram << ": the best profile does not solve again: " << cold_failure << "\n";
      return EXIT_NOT_TUNED;
    }
    // The residuals and the point are replaced together so that the report's figures match; the
    // outcome stays the one the loop gave.
    tuned.residuals = resolved->residuals;
    tuned.point = std::move(resolved);
  }
  const double tune_seconds = seconds_since(start);
  // Borrowed from tuned.point, which keeps ownership, so it is usable until the reset below.
  auto* best = dynamic_cast<CProfileTunePoint*>(tuned.point.get());

  // The best profile's partials with the error rule's bars: the same mesh
  // the fit ran on (what tarnwick-solve --profile reports) and its coarser
  // companion (Solid::EstimateErrorBars).
  std::vector<double> bars;
  std::string bar_failure;
  Solid::CModeSolveSettings bar_settings = settings;
  // As many modes as the best point holds, since the bars are looked up by that point's mode
  // numbers.
  bar_settings.modes = static_cast<int>(best->modes.eigenvalues.size());
  bar_settings.deadline = std::chrono::steady_clock::time_point::max();
  if (!Solid::EstimateErrorBars(best->outline, bar_settings, best->modes, bars, bar_failure,
                                Solid::kProfileConvergenceRate))
    bars.clear();
  const auto bar_of = [&](std::size_t partial) {
    // Partials and modes are counted differently, as side modes may lie between. With
    // partial_modes {0, 2}, the second partial takes bars[2]. Without a bar the result is NaN,
    // which the table prints as "-".
    const std::size_t mode = static_cast<std::size_t>(best->partial_modes[partial]);
    return mode < bars.size() ? bars[mode] : std::numeric_limits<double>::quiet_NaN();
  };

  // What the report needs of the best point; its solid goes while the
  // libraries' lines are still kept out.
  const std::vector<Com::CVector2D> best_outline = best->outline;
  const std::vector<double> best_frequencies = best->frequencies;
  std::vector<double> partial_bars;
  for (std::size_t k = 0; k < best->partial_modes.size(); ++k) partial_bars.push_back(bar_of(k));
  std::vector<double> frequencies;
  for (double lambda : best->modes.eigenvalues)
    frequencies.push_back(Tuning::FrequencyOfEigenvalue(lambda, design.units));
  const Solid::CProfilePartials found = Solid::FindProfilePartials(frequencies, best->types, ratios);
  // The copies above must precede this, because it destroys the point that best refers to.
  tuned.point.reset();
  best = nullptr;
  // The independent check: the same profile on a mesh of half the lengths.
  std::vector<double> fine_frequencies;
  std::string fine_failure;
  if (options.check_fine) {
    // Copied from bar_settings, so this solve has no deadline and asks for the same number of
    // modes.
    Solid::CModeSolveSettings fine = bar_settings;
    fine.pipeline.elem_length *= kFineLengthRatio;
    fine.pipeline.layer_length *= kFineLengthRatio;
    Solid::ModeSolveResult fine_result;
    std::vector<Solid::CModeType> fine_types;
    if (Solid::SolveProfileModes(best_outline, fine, fine_result, fine_types, fine_failure)) {
      std::vector<double> all;
      for (double lambda : fine_result.eigenvalues) all.push_back(Tuning::FrequencyOfEigenvalue(lambda, design.units));
      for (const Solid::CPartial& partial : Solid::FindProfilePartials(all, fine_types, ratios).partials)
        fine_frequencies.push_back(partial.frequency);
    }
  }
  // The silence must end before the report, as main passes std::cout as out.
  quiet.reset();

  design.outline = best_outline;
  design.targets = ratios;
  int semitones = 0;
  // The target is stored when it parses as a note name; a frequency in hertz leaves design.target
  // unchanged.
  if (Tuning::ParseNoteName(options.target, semitones)) design.target = options.target;
  design.a4 = a4;
  design.order = 2;
  std::vector<std::string> written;
  // A failed write is held back until the report is out, so the figures are printed even then.
  // Nothing in between may overwrite error.
  const bool wrote = WriteTunedFiles(options.out_file, design, parameters, written, error);

  // The report.
  const bool physical = Tuning::IsPhysical(design.units);
  const char* hz = physical ? "Hz" : "model Hz";
  out << "target: f1 " << Format("%.4f", target_hz) << " " << hz << " (" << options.target << ", A4 = " << a4
      << "), ratios " << Tuning::TargetRatiosText(ratios) << "; tolerances " << kFundamentalToleranceCents
      << " cent (f1), " << kRatioToleranceCents << " cents (ratios)\n";
  out << "partial   frequency      target   deviation  error bar\n";
  for (std::size_t k = 0; k < best_frequencies.size(); ++k) {
    // Higher partials are measured against the fundamental found, not the one wanted. With f1 at
    // 131 and ratio 4 the target is 524, so an error in f1 does not show up again in the ratios.
    const double target = k == 0 ? target_hz : ratios[k] * best_frequencies[0];
    // A ratio carries both partials' errors.
    const double bar = k == 0 ? partial_bars[0] : partial_bars[k] + partial_bars[0];
    out << Format("%7.0f", static_cast<double>(k + 1)) << Format("%12.4f", best_frequencies[k])
        << Format("%12.4f", target) << Format("%+10.2f c", tuned.residuals[k])
        << (std::isfinite(bar) ? Format("  +-%.2f c", bar) : std::string("  -")) << "\n";
  }
  if (bars.empty())
    out << "error bars: none (" << bar_failure << ")\n";
  else
    out << "error bars: from the companion mesh (element and layer lengths x " << Solid::kCompanionRatio
        << "); a ratio's bar is its partials' summed\n";
  if (options.check_fine) {
    // Covers a failed solve, which leaves the list empty, as well as a partial that was not found.
    if (fine_frequencies.size() != best_frequencies.size()) {
      out << "fine mesh: no check (" << (fine_failure.empty() ? "not every partial found" : fine_failure) << ")\n";
    } else {
      out << "fine mesh (element and layer lengths / 2): partial, frequency, from the fit's mesh, deviation\n";
      for (std::size_t k = 0; k < fine_frequencies.size(); ++k) {
        const double moved = Tuning::CentsAbove(fine_frequencies[k], best_frequencies[k]);
        const double deviation = k == 0 ? Tuning::CentsAbove(fine_frequencies[0], target_hz)
                                        : Tuning::RatioCents(fine_frequencies[k] / fine_frequencies[0], ratios[k]);
        // The shift compares one partial on two meshes, so its own bar applies, not the sum
        // printed for a ratio in the table above.
        const bool within = std::isfinite(partial_bars[k]) && std::fabs(moved) <= partial_bars[k];
        out << Format("%7.0f", static_cast<double>(k + 1)) << Format("%12.4f", fine_frequencies[k])
            << Format("%+10.2f c", moved) << Format("%+10.2f c", deviation)
            << (within ? "  within its error bar" : "  OUTSIDE its error bar") << "\n";
      }
    }
  }
  for (const Solid::CSideMode& side : found.side_modes) {
    out << "below partial " << found.partials.size() << ": " << side.label << " (mode " << side.mode << ") at "
        << Format("%.4f", side.frequency);
    // A near_partial of 0 means none is close. The offset is a fraction: 0.03 prints as +3.0 %.
    if (side.near_partial != 0)
      out << ", " << Format("%+.1f", 100.0 * side.offset) << " % from partial " << side.near_partial << " (flagged)";
    out << "\n";
  }
  out << "profile: underside (x: depth)";
  for (std::size_t k = 0; k < parameters.bottom.size(); ++k) {
    const Com::CVector2D& p = best_outline[static_cast<std::size_t>(parameters.bottom[k])];
    out << (k == 0 ? " " : ", ") << Format("%g", p.x) << ": " << Format("%.3f", p.y - parameters.base_y);
  }
  out << "\n";
  out << "bounds: height >= " << Format("%g", min_thickness)
      << (std::isfinite(max_depth) ? ", depth <= " + Format("%g", max_depth) : std::string()) << "; "
      << (options.symmetric ? "symmetric pairs" : "each vertex alone") << ", " << parameters.groups.size()
      << " parameters\n";
  out << "result: " << OutcomeText(tuned.outcome) << " after " << tuned.iterations << " iterations, " << solves
      << " solves, " << Format("%.1f", tune_seconds) << " s\n";
  out << "mode iterations: " << block_steps << " block steps, " << vector_solves << " single-vector solves; "
      << warm_starts << " solves started from the last point's modes, the best profile solved again from none\n";
  out << "mesh: element length " << Format("%g", settings.pipeline.elem_length) << ", layers of "
      << Format("%g", settings.pipeline.layer_length) << " across the width"
      << (options.fine ? (fine_fit_failure.empty() ? " (--fine)" : " (--fine failed: " + fine_fit_failure + ")")
                       : std::string())
      << "\n";
  for (const std::string& file : written) out << "wrote " << file << "\n";
  // Checked before the outcome, so a file error is the one reported when the targets were missed
  // as well.
  if (!wrote) {
    err << kProgram << ": " << error << "\n";
    return EXIT_NOT_TUNED;
  }
  if (tuned.outcome != ETuneOutcome::kReached) {
    err << kProgram << ": " << OutcomeText(tuned.outcome) << ": the best profile misses by "
        << ResidualsText(tuned.residuals) << " (written to " << options.out_file << ")\n";
    return EXIT_NOT_TUNED;
  }
  return EXIT_TUNED;
}

}  // namespace Tune
