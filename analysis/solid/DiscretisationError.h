#ifndef TARNWICK_ANALYSIS_SOLID_DISCRETISATIONERROR_H
#define TARNWICK_ANALYSIS_SOLID_DISCRETISATIONERROR_H

#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "com/Vector2D.h"

// How far a partial of 10-node tetrahedra with consistent mass lies from the
// converged solid, estimated from the mesh itself. Such a conforming element
// gives an upper bound of every eigenvalue, falling as lambda_h - lambda ~
// C h^p when all lengths of the mesh shrink together. A second solve on the
// companion mesh, every length times kCompanionRatio, gives C, so that
//   lambda_h - lambda ~ (lambda_H - lambda_h) / (kCompanionRatio^p - 1).
// The companion is the coarser mesh: it costs an eighth of the solve itself.
// The window (once the pitch settles) and the tool use the same rule.

namespace Solid {

// Element length and layer length of the companion mesh against the solved one.
constexpr double kCompanionRatio = 2.0;

// The rate p, measured on the initial bar (element length 8, 4, 2 at one, two
// and four layers through the thickness 4): bending converges near h^3 (mode
// 1 +1.49, +0.19, +0.02 cents; mode 2 +5.16, +0.64, +0.06), torsion at h^2.0
// on the coarser pair and h^2.9 on the finer (mode 3 +31.1, +7.9, +1.0). On
// the graded mesh (GradedAccuracySettings and its companion) all three come
// near h^2.7 (+0.55 / +2.04 / +12.2 cents, then +0.09 / +0.30 / +1.82). The
// slowest is taken for every mode, so most bars are conservative.
constexpr double kConvergenceRate = 2.0;

// The estimate times this is the error bar: the rate is an asymptotic one and
// the companion mesh is coarse, so the bar leaves room (torsion on the
// uniform mesh of element length 4: estimate 7.75 cents against a true 7.88).
constexpr double kErrorBarFactor = 1.5;

// The companion mesh of settings: element length and layer length times
// kCompanionRatio, the layer at most the thickness (one layer). Everything
// else (order, mass, material, solves) is kept.
CPipelineSettings CompanionMeshSettings(const CPipelineSettings& settings);

// The rate of the side-profile mesh (ProfileSettings: element length 10 along
// a bar 20 high, layers across its width), measured on the uniform profile and
// on one with an arch 10 deep (its middle half as thin): the uniform bar's
// partials converge at about h^3, the arch's first partial at h^1.45 between
// the companion (element length 20) and the profile mesh (+2.7 cents there),
// as its thin middle has few elements through the height.
constexpr double kProfileConvergenceRate = 1.4;

// The error bar in cents (>= 0) of a partial with eigenvalue lambda_solved on
// the solved mesh and lambda_companion on its companion: kErrorBarFactor
// times the estimated distance of its frequency from the converged one at the
// given rate. Both must be positive; otherwise the result is NaN (no estimate).
double ErrorBarCents(double lambda_solved, double lambda_companion, double rate = kConvergenceRate);

// The error bar of each partial of solved (SolveModes of outline with
// settings, consistent mass), from a solve of the companion mesh within
// settings.deadline. A partial is matched with the companion's mode of the
// same type (ClassifyModes: "bending 2"), else with the one of the same
// index. False, with error saying why (the companion's solve failed, the
// settings are not consistent mass), and error_cents empty otherwise.
// rate: the mesh family's (kConvergenceRate, or kProfileConvergenceRate for
// a side profile).
// The error bars of solved against coarse, the solve of the same outline on
// the companion mesh (CompanionMeshSettings) with as many modes: the matching
// and ErrorBarCents of EstimateErrorBars, one per mode of solved (NaN where
// no companion mode matches).
std::vector<double> ErrorBarsAgainst(const ModeSolveResult& solved, const ModeSolveResult& coarse,
                                     double rate = kConvergenceRate);

bool EstimateErrorBars(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings,
                       const ModeSolveResult& solved, std::vector<double>& error_cents, std::string& error,
                       double rate = kConvergenceRate);

}  // namespace Solid

#endif
