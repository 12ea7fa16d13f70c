/*
 * Fits the wood of a measured blank by solving the blank repeatedly with changed shear moduli.
 * CalibrateBlank owns the iteration: it turns its unknowns into a trial wood, has BlankSolver
 * compute that wood's frequencies, and compares their ratios with the measured ones. Only ratios
 * enter the iteration, because a common stiffness factor cancels in them; that factor is found
 * afterwards from bending 1 without another solve. The unknowns and the residuals must keep the
 * same order, bending 2 before torsion 1, as the small linear system pairs them by index.
 */
#include "app/solve/BlankCalibration.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/ModeType.h"
#include "app/solve/ModeSolveSettings.h"
#include "tuning/NoteFrequency.h"

namespace Solve {

namespace {

constexpr int kBlankModes = 6;        // solved per blank: the measured kinds are among them
constexpr int kMaxFitSteps = 12;      // Newton steps on the frequency ratios
constexpr double kSettled = 1e-7;     // largest log-ratio residual of a settled fit (under 0.0002 cent)
// Large enough to stand clear of solver noise: 0.01 raises a modulus by about 1 percent.
constexpr double kDifference = 0.01;  // step of the difference quotients, in log modulus
// Limits a step to a factor of e, about 2.72, up or down, so that a poor Jacobian far from the
// solution cannot throw the moduli out of range.
constexpr double kMaxStep = 1.0;      // largest change of a log modulus per step

// The lowest modes of the kinds that can be measured, in hertz; 0: not found.
struct BlankFrequencies {
  double bending_1 = 0.0;
  double torsion_1 = 0.0;
  double bending_2 = 0.0;
};

// The fitted unknowns: log factors on the shear moduli of the length's two
// planes, relative to the preset's.
enum class FitParameters {
  kNone,       // bending 1 only
  kThickness,  // bending 2: the plane of length and thickness
  kBoth,       // torsion 1 alone: both planes by one factor
  kEach,       // bending 2 and torsion 1: each plane
};

// Counter-clockwise from the origin with the length along x, the direction of the grain.
std::vector<Com::CVector2D> BlankOutline(const CalibrationBlank& blank) {
  return {{0.0, 0.0}, {blank.length, 0.0}, {blank.length, blank.width}, {0.0, blank.width}};
}

// The wood with the shear moduli of the plane (length, thickness) and
// (length, width) times exp(log_thickness) and exp(log_width).
Tuning::Material WoodAt(const Tuning::Material& base, double log_thickness, double log_width) {
  // The references point into the copy, so base stays the fixed starting point for each trial.
  // Sawing decides which modulus belongs to which plane: quarter-sawn wood has g_lr in the
  // thickness plane, flat-sawn wood g_lt. The exponential keeps a positive modulus positive for
  // any unknown, and a factor of 0 leaves it unchanged.
  Tuning::Material wood = base;
  const bool quarter = base.sawing == Tuning::Sawing::kQuarter;
  double& g_thickness = quarter ? wood.wood.g_lr : wood.wood.g_lt;
  double& g_width = quarter ? wood.wood.g_lt : wood.wood.g_lr;
  g_thickness *= std::exp(log_thickness);
  g_width *= std::exp(log_width);
  return wood;
}

// Computes the blank's measurable frequencies for one trial wood after another, with the same mesh
// settings each time, so that differences between solves come from the wood. It keeps a reference
// to the blank, which must outlive it. The public counters add up or overwrite across calls and
// are read once the fit has ended.
class BlankSolver {
 public:
  BlankSolver(const CalibrationBlank& blank, const SolveOptions& options,
              std::chrono::steady_clock::time_point deadline)
      : blank_(blank), options_(options), deadline_(deadline), outline_(BlankOutline(blank)) {
    options_.order = 2;
    options_.thickness = blank.thickness;
    options_.modes = kBlankModes;
    // A blank 50 wide and 20 thick gets min(50, 40) / 6, about 6.67, as element length, and 10 as
    // layer length, which is two layers. Lengths given by the user are taken as they are.
    if (!options_.element_length_given) options_.element_length = std::min(blank.width, 2.0 * blank.thickness) / 6.0;
    if (!options_.layer_length_given) options_.layer_length = blank.thickness / 2.0;
  }

  bool Solve(const Tuning::Material& wood, BlankFrequencies& frequencies, std::string& error) {
    SolveOptions options = options_;
    options.units = {blank_.unit, wood};
    Solid::CModeSolveSettings settings = ModeSolveSettingsFor(options, outline_);
    settings.deadline = deadline_;
    Solid::ModeSolveResult result;
    std::string reason;
    // Counted before the solve, so a failed one is included.
    ++solves;
    if (!Solid::SolveModes(outline_, settings, result, reason, false)) {
      out_of_time = result.out_of_time;
      error = (out_of_time ? "out of time (--max-seconds " + std::to_string(options_.max_seconds) + "): "
                           : std::string("solve of the blank failed: ")) +
              reason;
      return false;
    }
    unknowns = result.unknowns;
    frequencies = BlankFrequencies();
    const std::vector<Solid::CModeType> types = Solid::ClassifyModes(result.mesh, result.shapes);
    for (std::size_t i = 0; i < types.size() && i < result.eigenvalues.size(); ++i) {
      const double f = Tuning::FrequencyOfEigenvalue(result.eigenvalues[i], options.units);
      double* slot = nullptr;
      if (types[i].kind == Solid::MODE_BENDING && types[i].index == 1) slot = &frequencies.bending_1;
      if (types[i].kind == Solid::MODE_BENDING && types[i].index == 2) slot = &frequencies.bending_2;
      if (types[i].kind == Solid::MODE_TORSION && types[i].index == 1) slot = &frequencies.torsion_1;
      // The modes come lowest first, so the first of a kind is kept and a later one with the same
      // kind and index is ignored.
      if (slot != nullptr && *slot == 0.0) *slot = f;
    }
    // A mode that was not measured gets the stand-by value 1.0 and passes the check, so only the
    // measured kinds can fail it. This check is what lets RatioResiduals divide and take
    // logarithms afterwards.
    const std::pair<const char*, double> needed[] = {
        {"bending 1", blank_.bending_1 > 0.0 ? frequencies.bending_1 : 1.0},
        {"torsion 1", blank_.torsion_1 > 0.0 ? frequencies.torsion_1 : 1.0},
        {"bending 2", blank_.bending_2 > 0.0 ? frequencies.bending_2 : 1.0}};
    for (const auto& mode : needed)
      if (!(mode.second > 0.0)) {
        error = std::string("the blank's ") + mode.first + " is not among its " + std::to_string(kBlankModes) +
                " lowest modes";
        return false;
      }
    return true;
  }

  int solves = 0;
  long unknowns = 0;
  bool out_of_time = false;

 private:
  const CalibrationBlank& blank_;
  SolveOptions options_;
  std::chrono::steady_clock::time_point deadline_;
  std::vector<Com::CVector2D> outline_;
};

// The residuals of the measured ratios: log(computed / computed bending 1)
// minus log(measured / measured bending 1), bending 2 before torsion 1.
std::vector<double> RatioResiduals(const CalibrationBlank& blank, const BlankFrequencies& f) {
  // Logarithms make the residual a relative error, the same size for sharp and flat. With 1381.8
  // and 531.2 Hz measured the ratio is about 2.601; a computed ratio of 2.65 leaves a residual of
  // about 0.0186. With bending 1 alone the list is empty.
  std::vector<double> residuals;
  if (blank.bending_2 > 0.0)
    residuals.push_back(std::log(f.bending_2 / f.bending_1) - std::log(blank.bending_2 / blank.bending_1));
  if (blank.torsion_1 > 0.0)
    residuals.push_back(std::log(f.torsion_1 / f.bending_1) - std::log(blank.torsion_1 / blank.bending_1));
  return residuals;
}

// The log factors (thickness plane, width plane) of the unknowns x.
void Factors(FitParameters kind, const std::vector<double>& x, double& log_thickness, double& log_width) {
  log_thickness = log_width = 0.0;
  if (kind == FitParameters::kThickness) log_thickness = x[0];
  if (kind == FitParameters::kBoth) log_thickness = log_width = x[0];
  if (kind == FitParameters::kEach) {
    log_thickness = x[0];
    log_width = x[1];
  }
}

// Zero for an empty vector, so a fit without unknowns counts as settled after its first solve.
double MaxAbs(const std::vector<double>& v) {
  double m = 0.0;
  for (double value : v) m = std::max(m, std::fabs(value));
  return m;
}

}  // namespace

// Runs in two stages: the shear moduli from the frequency ratios, then E_L from bending 1. The
// result is filled along the way, so after a failure it may hold only part of the fit and the
// return value must be checked first. The blank is expected as ReadCalibrationBlank leaves it,
// with a known preset and a positive bending 1.
bool CalibrateBlank(const CalibrationBlank& blank, const std::string& blank_file, const SolveOptions& options,
                    std::chrono::steady_clock::time_point deadline, CalibrationResult& result, std::string& error) {
  const auto start = std::chrono::steady_clock::now();
  result = CalibrationResult();
  result.density = BlankDensity(blank);
  Tuning::Material base;
  Tuning::MaterialPreset(blank.preset, base);
  // Set after the preset, which brings a sawing of its own; the blank's measured values must win.
  base.sawing = blank.sawing;
  base.density = result.density;
  const bool quarter = blank.sawing == Tuning::Sawing::kQuarter;
  const char* g_thickness = quarter ? "G_LR" : "G_LT";
  const char* g_width = quarter ? "G_LT" : "G_LR";
  const bool has_b2 = blank.bending_2 > 0.0, has_t1 = blank.torsion_1 > 0.0;
  const FitParameters kind = has_b2 && has_t1 ? FitParameters::kEach
                             : has_b2         ? FitParameters::kThickness
                             : has_t1         ? FitParameters::kBoth
                                              : FitParameters::kNone;
  // One unknown per measured ratio, so the system is square. Zero starts the fit at the preset's
  // own ratios.
  std::vector<double> x(kind == FitParameters::kEach ? 2 : kind == FitParameters::kNone ? 0 : 1, 0.0);

  // 1. Newton's method on the ratios, the Jacobian from difference quotients.
  BlankSolver solver(blank, options, deadline);
  const auto evaluate = [&](const std::vector<double>& at, BlankFrequencies& f) {
    double log_thickness = 0.0, log_width = 0.0;
    Factors(kind, at, log_thickness, log_width);
    return solver.Solve(WoodAt(base, log_thickness, log_width), f, error);
  };
  BlankFrequencies current;
  // Needed even with no unknowns, since the second stage uses the computed bending 1.
  bool ok = evaluate(x, current);
  std::vector<double> residuals = ok ? RatioResiduals(blank, current) : std::vector<double>();
  int steps = 0;
  // Each step costs one solve per unknown plus one at the new point. With two unknowns, twelve
  // steps and the first solve make at most 37 solves.
  while (ok && MaxAbs(residuals) > kSettled && steps < kMaxFitSteps) {
    ++steps;
    const std::size_t n = x.size();
    std::vector<std::vector<double>> jacobian(n, std::vector<double>(n, 0.0));
    for (std::size_t j = 0; j < n && ok; ++j) {
      std::vector<double> moved = x;
      moved[j] += kDifference;
      BlankFrequencies f;
      ok = evaluate(moved, f);
      if (!ok) break;
      const std::vector<double> r = RatioResiduals(blank, f);
      // Row i is a residual and column j an unknown. The residuals at x are already known, so a
      // forward difference needs just one more solve per column.
      for (std::size_t i = 0; i < n; ++i) jacobian[i][j] = (r[i] - residuals[i]) / kDifference;
    }
    if (!ok) break;
    std::vector<double> step(n, 0.0);
    if (n == 1) {
      step[0] = -residuals[0] / jacobian[0][0];
    } else {
      // Cramer's rule for the two-by-two system: Jacobian times step equals minus the residuals.
      const double det = jacobian[0][0] * jacobian[1][1] - jacobian[0][1] * jacobian[1][0];
      step[0] = -(jacobian[1][1] * residuals[0] - jacobian[0][1] * residuals[1]) / det;
      step[1] = -(-jacobian[1][0] * residuals[0] + jacobian[0][0] * residuals[1]) / det;
    }
    if (!std::isfinite(MaxAbs(step))) {
      error = "the measured frequencies do not determine the shear moduli (the fit's equations are singular)";
      ok = false;
      break;
    }
    const double longest = MaxAbs(step);
    // Both components shrink by the same factor, which keeps the direction of the step: (2, 0.5)
    // becomes (1, 0.25).
    for (std::size_t j = 0; j < n; ++j) x[j] += longest > kMaxStep ? step[j] * kMaxStep / longest : step[j];
    // Solved again at the new x, so that current and x describe the same wood when the loop ends;
    // the second stage depends on that.
    ok = evaluate(x, current);
    if (ok) residuals = RatioResiduals(blank, current);
  }
  // Copied before the return below, so the caller learns of a timeout even when the fit fails.
  result.solves = solver.solves;
  result.unknowns = solver.unknowns;
  result.out_of_time = solver.out_of_time;
  if (!ok) return false;

  // 2. E_L from bending 1: at fixed ratios f is proportional to sqrt(E_L).
  double log_thickness = 0.0, log_width = 0.0;
  Factors(kind, x, log_thickness, log_width);
  Tuning::Material fitted = WoodAt(base, log_thickness, log_width);
  // Squared because frequency goes with the root of stiffness. Measured 531.2 Hz against a
  // computed 500 Hz gives 1.0624 squared, so the moduli rise by about 12.9 percent.
  const double stiffer = (blank.bending_1 / current.bending_1) * (blank.bending_1 / current.bending_1);
  fitted.wood = Tuning::ScaledModuli(fitted.wood, stiffer);
  fitted.young = fitted.wood.e_l;
  fitted.calibrated_from = blank_file;
  std::string why;
  if (!Tuning::CheckOrthotropic(fitted.wood, why)) {
    error = "the fitted material is refused: " + why;
    return false;
  }
  result.material = fitted;
  // The common stiffness change moves all the frequencies by this one factor, so the fitted ones
  // need no further solve. Bending 1 therefore matches its measurement up to rounding, and the
  // other modes show what the ratio fit left over.
  const double scale = blank.bending_1 / current.bending_1;
  const std::pair<const char*, std::pair<double, double>> modes[] = {
      {"bending 1", {blank.bending_1, current.bending_1}},
      {"torsion 1", {blank.torsion_1, current.torsion_1}},
      {"bending 2", {blank.bending_2, current.bending_2}}};
  for (const auto& mode : modes) {
    if (!(mode.second.first > 0.0)) continue;
    const double computed = mode.second.second * scale;
    result.modes.push_back({mode.first, mode.second.first, computed, Tuning::CentsAbove(computed, mode.second.first)});
  }
  result.fitted.push_back("E_L");
  if (kind == FitParameters::kThickness) result.fitted.push_back(g_thickness);
  if (kind == FitParameters::kBoth || kind == FitParameters::kEach) {
    result.fitted.push_back("G_LR");
    result.fitted.push_back("G_LT");
  }
  // Whatever was not fitted is listed as undetermined. The match is by text, so these names must
  // be spelled as in the pushes above.
  for (const char* name : {"E_R", "E_T", "G_LR", "G_LT", "G_RT", "nu_LR", "nu_LT", "nu_RT"})
    if (std::find(result.fitted.begin(), result.fitted.end(), name) == result.fitted.end())
      result.undetermined.push_back(name);
  std::ostringstream note;
  note << "kept at the " << blank.preset << " ratios to E_L (Poisson's ratios as they are)";
  if (kind == FitParameters::kBoth)
    note << "; G_LR and G_LT were fitted by one factor, their ratio kept (measure bending 2 to part them)";
  if (kind == FitParameters::kThickness) note << "; measure torsion 1 to fit " << g_width << " too";
  result.note = note.str();
  // Reached with the step limit used up. The result is already filled by then, but the call still
  // fails. The message turns the log ratio into cents: 0.001 is about 1.73 cents.
  if (MaxAbs(residuals) > kSettled) {
    error = "the fit did not settle in " + std::to_string(kMaxFitSteps) + " steps (residual " +
            std::to_string(MaxAbs(residuals) * 1200.0 / std::log(2.0)) + " cents)";
    return false;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

}  // namespace Solve
