#ifndef TARNWICK_TESTS_SUPPORT_BARFIXTURE_H
#define TARNWICK_TESTS_SUPPORT_BARFIXTURE_H

// The initial bar in a display-free pipeline, and the pieces of an idle pass,
// for the eigen-engine tests and benchmarks.
#include <memory>
#include <vector>

#include "analysis/solid/SolidEigenPipeline.h"
#include "com/Vector2D.h"
#include "msh/Mesher2D_Edit.h"

namespace TestSupport {

// The initial bar built and solved once (RebuildAll: three steps), quietly.
std::unique_ptr<Solid::CSolidEigenPipeline> BuildInitialBar(
    const Solid::CPipelineSettings& settings = Solid::CPipelineSettings());

// The corner values of the mode field, node after node (3 per node), and the
// reverse.
std::vector<double> ModeFieldValues(Solid::CSolidEigenPipeline& p);
void SetModeFieldValues(Solid::CSolidEigenPipeline& p, const std::vector<double>& values);

// The pointer's part of a drag: the CAD vertex at `from` moves to `to` and the
// 2D mesh follows it; flags gets the mesher's follow flags (what an idle pass
// then takes, Solid::CSolidEigenPipeline::IdlePass). False when there is no
// vertex at from, or the CAD or the mesh refuse the move.
bool MoveVertex(Solid::CSolidEigenPipeline& p, const Com::CVector2D& from, const Com::CVector2D& to,
                Msh::FollowFlag& flags);

// MoveVertex, then the solid follows the 2D mesh (the pipeline's FollowMesh):
// the 3D mesh and the world take the new coordinates; nothing is assembled or
// refactorised. False when MoveVertex fails, the mesh follows only with flipped
// edges (that would need a new pattern), or the solid does not follow.
bool DragVertex(Solid::CSolidEigenPipeline& p, const Com::CVector2D& from, const Com::CVector2D& to);

// Runs n_steps steps per call (quietly) until the frequency changes by less
// than rel_change relative from one call to the next, at most max_calls
// calls; the number of calls, or -1 when it did not settle or a call failed.
int SettleFrequency(Solid::CSolidEigenPipeline& p, double rel_change, int max_calls = 40, int n_steps = 1);

}  // namespace TestSupport

#endif
