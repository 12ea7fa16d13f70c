#ifndef TARNWICK_ANALYSIS_SOLID_CUTMAP_H
#define TARNWICK_ANALYSIS_SOLID_CUTMAP_H

#include <vector>

#include "analysis/solid/ModeSensitivity.h"
#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "com/Vector2D.h"

// Where to cut a side profile: for each place on its underside, how many
// cents each tuned partial moves when material is removed there (the vertex
// moved up into the bar, x kept), so that a maker sees where a cut moves one
// partial and leaves the others. Taken from the settled modes on the mesh
// they were solved on (ModeSensitivity.h), the pipeline left as it was.

namespace Solid {

// The depth of material removed that the map's cents are given for, in the
// outline's unit.
constexpr double kCutMapDepth = 0.1;

// One place of the map: the vertices that are cut together and the cents of
// each partial (in the order of the partial modes asked for) per
// kCutMapDepth removed; NaN for a partial whose move the mesh cannot follow
// without flipping edges.
struct CCutSite {
  std::vector<int> vertices;  // outline indices: one vertex, or a symmetric pair
  std::vector<double> cents;
};

// The underside of a counter-clockwise profile: the outline indices from its
// bottom-left corner (least x, of those least y) round to its bottom-right
// corner (largest x, least y), both included. Empty for an outline of fewer
// than four vertices.
std::vector<int> UndersideVertices(const std::vector<Com::CVector2D>& outline);

// The places of a counter-clockwise profile's underside: the vertices
// strictly between its bottom-left corner (least x, of those least y) and its
// bottom-right corner (largest x, least y), left to right; with symmetric,
// each vertex with its mirror image about the middle (Cad::MirrorVertexIndex)
// as one place, ordered by its left vertex, a vertex without a mirror alone.
// Empty for an outline of fewer than four vertices.
std::vector<std::vector<int>> CutMapPlaces(const std::vector<Com::CVector2D>& outline, bool symmetric);

// The move that cuts at a place: its vertices (outline indices) moved up, x
// kept, as CAD vertices of cad. False when one is not a vertex of cad.
bool CutMoveOf(const Cad::CCadObj2D_Move& cad, const std::vector<Com::CVector2D>& outline,
               const std::vector<int>& place, COutlineMove& move);

// The map of outline (the pipeline's CAD loop) from modes, solved on the
// pipeline's mesh as it is now (the same nodes in the same order), for the
// 1-based modes partial_modes (f1, f2, ...). The CAD model, the 2D mesh and
// the solid are left as they were. False (sites empty) when the pipeline has
// no solid, the modes belong to another mesh, a partial mode is not among
// them, or a vertex of a place is not a vertex of the CAD model.
bool ComputeCutMap(CSolidEigenPipeline& pipeline, const std::vector<Com::CVector2D>& outline, bool symmetric,
                   const ModeSolveResult& modes, const std::vector<int>& partial_modes, std::vector<CCutSite>& sites);

}  // namespace Solid

#endif
