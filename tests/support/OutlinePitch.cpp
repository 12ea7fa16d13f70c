/*
 * Runs one outline through the eigen pipeline until its frequency settles. Each stage that can
 * fail returns early with its own reason, so a later check can rely on the earlier ones having
 * passed.
 */
#include "tests/support/OutlinePitch.h"

#include <cmath>
#include <memory>

#include "tests/support/SilenceStdout.h"

namespace TestSupport {

COutlinePitch SettledPitch(const std::vector<Com::CVector2D>& outline, const Solid::CPipelineSettings& settings,
                           int max_steps) {
  COutlinePitch result;
  CSilenceStdout quiet;  // the pipeline's progress lines
  std::unique_ptr<Solid::CSolidEigenPipeline> pipeline(new Solid::CSolidEigenPipeline(settings));
  if (!pipeline->BuildFromOutline(outline)) {
    result.frequency = NAN;
    result.why = "refused";
    return result;
  }
  // Checked even though BuildFromOutline returned true, and before the triangle count, so that a
  // refusal is not reported as an empty mesh.
  if (!pipeline->Refusal().empty()) {
    result.frequency = NAN;
    result.why = "mesh refused";
    result.refusal = pipeline->Refusal();
    return result;
  }
  for (const Msh::MeshTriArray& tri_array : pipeline->mesher.TriArrays()) {
    result.triangles += static_cast<unsigned>(tri_array.tris.size());
  }
  if (result.triangles == 0) {
    result.frequency = NAN;
    result.why = "empty mesh";
    return result;
  }
  if (pipeline->UsesCholesky() && !pipeline->FactorIsCurrent()) {
    result.frequency = NAN;
    result.why = "not positive definite (Cholesky factor)";
    return result;
  }
  double previous = pipeline->frequency;
  for (int step = 0; step < max_steps; ++step) {
    if (pipeline->SolveEigenStep() == Solid::EIGEN_STEP_FAILED) {
      result.frequency = NAN;
      result.why = "solve failed";
      return result;
    }
    const double now = pipeline->frequency;
    // Relative test: near 294 Hz it stops at a change of about 3e-11 Hz. A non-finite value on
    // either side keeps the loop going.
    if (std::isfinite(now) && std::isfinite(previous) && std::fabs(now - previous) <= 1e-13 * std::fabs(now)) break;
    previous = now;
  }
  result.frequency = pipeline->frequency;
  // The negated form also catches NaN.
  if (!(std::isfinite(result.frequency) && result.frequency > 0.0)) result.why = "no finite positive pitch";
  return result;
}

}  // namespace TestSupport
