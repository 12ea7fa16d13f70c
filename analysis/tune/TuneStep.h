#ifndef TARNWICK_ANALYSIS_TUNE_TUNESTEP_H
#define TARNWICK_ANALYSIS_TUNE_TUNESTEP_H

#include <vector>

// One damped Gauss-Newton (Levenberg-Marquardt) step for residuals r(x) with
// Jacobian J, x kept within box bounds: the step d minimises
//   |r + J d|^2 + damping * sum_i (D_ii + floor) d_i^2,   D = diag(J^T J),
// over the parameters not held at a bound. A parameter that the step would
// take past a bound is held there (it moves exactly onto it) and the rest is
// solved again, until none crosses. The whole step is then shortened so that
// no free parameter moves by more than max_step. With more parameters than
// residuals the damping picks the smallest such step, so the tuner can use
// every bottom vertex for three partials.

namespace Tune {

// jacobian[i][j]: d residual i / d parameter j (every row as long as x).
struct CStepInput {
  std::vector<std::vector<double>> jacobian;
  std::vector<double> residuals;
  std::vector<double> x;
  std::vector<double> lower;
  std::vector<double> upper;
  double damping = 1e-2;  // > 0
  double max_step = 1.0;  // > 0, in the parameters' unit
};

// The step d (one entry per parameter; x + d lies within the bounds). Zeros
// for an input whose sizes do not fit.
std::vector<double> LevenbergMarquardtStep(const CStepInput& input);

// sum of residuals^2.
double SquaredNorm(const std::vector<double>& residuals);

}  // namespace Tune

#endif
