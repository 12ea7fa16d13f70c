#ifndef TARNWICK_ANALYSIS_SOLID_MESHREFUSAL_H
#define TARNWICK_ANALYSIS_SOLID_MESHREFUSAL_H

#include <string>

#include "cad/CadObj2D.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"

namespace Solid {

// The flattest tetrahedron (Msh::CMesh3D::WorstTetAspectRatio) the solves
// take. Beyond it the stiffness is too ill-conditioned for double precision:
// a 100 x w rectangle at the default lengths (tetrahedra 10 long, 2 high)
// solves for six modes at w = 0.1 (ratio 93); at w = 0.07 (ratio 133) the
// six-mode solve stagnates, and from w = 0.03 on three modes break down. Two
// outline points far closer than the element length make needles of the
// same kind: at ratios near 1e9 the Cholesky factor finds the stiffness
// singular and the iteration breaks down. The bars meshed at their own
// lengths stay below 10.
constexpr double kMaxTetAspectRatio = 100.0;

// Why the extruded mesh of the outline cannot be solved, in words about the
// outline and the lengths; empty when it can (its flattest tetrahedron is at
// most kMaxTetAspectRatio, or it has none). When the outline's shortest side
// is under 1/kMaxTetAspectRatio of its mean width (2D mesh area over the
// larger side of its bounding box), the side's ends are named; otherwise the
// outline is too thin for the lengths.
std::string MeshRefusal(const Msh::CMesh3D& mesh3d, const Msh::CMesher2D& mesher, const Cad::CCadObj2D& cad);

}  // namespace Solid

#endif
