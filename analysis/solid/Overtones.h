#ifndef TARNWICK_ANALYSIS_SOLID_OVERTONES_H
#define TARNWICK_ANALYSIS_SOLID_OVERTONES_H

#include <string>
#include <vector>

#include "analysis/solid/SolidEigenPipeline.h"
#include "com/Vector2D.h"

// The overtones of a settled bar: modes 2 and 3 by the block iteration of
// tarnwick-solve (SolveModes), on the outline's own mesh at the window's
// settings, with the exact Cholesky factor as tarnwick-solve uses it. The block
// iteration runs to the end in one call: it keeps its block to itself between
// steps, so it cannot be spread over several idle passes; the call is made
// once per settled outline, and it is bounded by the iteration's own step limit.

namespace Solid {

// Modes found by one solve: the lowest and these overtones.
constexpr int kOvertoneModes = 3;

class COvertones {
 public:
  // The shape changed: what was found no longer belongs to it.
  void Clear();
  // Solves kOvertoneModes modes of the counter-clockwise outline at settings'
  // mesh, element order and material; Frequencies() then holds modes 2 ..
  // kOvertoneModes in hertz. Done either way (a failed solve is not retried
  // for the same shape; error says why, frequencies stay empty).
  void Solve(const std::vector<Com::CVector2D>& outline, const CPipelineSettings& settings);

  bool IsDone() const { return is_done; }
  const std::vector<double>& Frequencies() const { return frequencies; }
  const std::string& Error() const { return error; }
  // Seconds the last Solve took (the whole call: mesh, factor, iteration).
  double Seconds() const { return seconds; }

 private:
  bool is_done = false;
  std::vector<double> frequencies;
  std::string error;
  double seconds = 0.0;
};

}  // namespace Solid

#endif
