#ifndef TARNWICK_TESTS_SUPPORT_OUTLINEPITCH_H
#define TARNWICK_TESTS_SUPPORT_OUTLINEPITCH_H

#include <string>
#include <vector>

#include "analysis/solid/SolidEigenPipeline.h"
#include "com/Vector2D.h"

namespace TestSupport {

// The settled pitch of an outline through the program's pipeline
// (Solid::CSolidEigenPipeline with `settings`): BuildFromOutline, then eigen
// steps until the frequency changes by less than 1e-13 relative or max_steps
// steps were taken. Quiet. `why` names the failing stage when there is no
// finite positive pitch ("refused" by the CAD, "mesh refused" by the pipeline
// with its reason about the input in `refusal`, "empty mesh", "not positive
// definite (Cholesky factor)", "solve failed", "no finite positive pitch").
struct COutlinePitch {
  double frequency = 0.0;  // hertz; NaN when none
  std::string why;         // empty when frequency is finite and positive
  unsigned triangles = 0;  // of the 2D mesh
  std::string refusal;     // CSolidEigenPipeline::Refusal when why is "mesh refused"
};
COutlinePitch SettledPitch(const std::vector<Com::CVector2D>& outline, const Solid::CPipelineSettings& settings,
                           int max_steps = 40);

}  // namespace TestSupport

#endif
