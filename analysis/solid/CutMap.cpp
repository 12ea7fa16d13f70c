/*
 * Estimates, in cents, how a cut at each place along the bar's underside shifts the chosen
 * partials. ComputeCutMap lays the solved mode shapes out as vectors in the pipeline's own unknown
 * order, takes the places from CutMapPlaces, turns each into an upward vertex move with CutMoveOf
 * and scales the rates from MoveCentsPerUnit by kCutMapDepth. The pipeline must already hold the
 * solid mesh on which the modes were solved, and the outline must match its CAD vertices.
 */
#include "analysis/solid/CutMap.h"

#include <algorithm>
#include <limits>

#include "analysis/solid/MatrixGather.h"
#include "analysis/solid/ModeSensitivity.h"
#include "cad/BarProfile.h"
#include "cad/Cad2D.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"

namespace Solid {

namespace {

// The shape as a vector on every unknown of the pipeline's system, its
// segments in the order the mode field's pattern gives them; empty when the
// shape does not fit them.
std::vector<double> SystemVector(CSolidEigenPipeline& pipeline, const ModeShape& shape) {
  // This system is built only to learn the segment order and sizes; nothing is assembled or solved
  // in it.
  Fem::Ls::CLinearSystem_Eigen layout;
  layout.AddFieldPattern(pipeline.id_field_mode, pipeline.world);
  const int corner = layout.FindSegment(pipeline.id_field_mode, Fem::Field::CORNER, pipeline.world);
  const int edge = layout.FindSegment(pipeline.id_field_mode, Fem::Field::EDGE, pipeline.world);
  const LsSol::CLinearSystem& system = layout.SolverSystem();
  std::vector<double> x;
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) {
    const std::vector<double>* values = iseg == corner ? &shape.displacement
                                        : iseg == edge ? &shape.edge_displacement
                                                       : nullptr;
    const std::size_t size = static_cast<std::size_t>(system.Segment(iseg).nblk) * system.Segment(iseg).len;
    // A segment that is neither corner nor edge, or a size mismatch, voids the whole vector, since
    // a gap would shift every later unknown.
    if (values == nullptr || values->size() != size) return {};
    x.insert(x.end(), values->begin(), values->end());
  }
  return x;
}

}  // namespace

// Returns outline indices from the lower left corner to the lower right one, both included; fewer
// than four points give an empty list.
std::vector<int> UndersideVertices(const std::vector<Com::CVector2D>& outline) {
  std::vector<int> underside;
  const int n = static_cast<int>(outline.size());
  if (n < 4) return underside;
  int left = 0, right = 0;
  for (int i = 1; i < n; ++i) {
    const Com::CVector2D& p = outline[static_cast<std::size_t>(i)];
    const Com::CVector2D& l = outline[static_cast<std::size_t>(left)];
    const Com::CVector2D& r = outline[static_cast<std::size_t>(right)];
    // Equal x goes to the lower y, so a vertical end side yields its bottom corner.
    if (p.x < l.x || (p.x == l.x && p.y < l.y)) left = i;
    if (p.x > r.x || (p.x == r.x && p.y < r.y)) right = i;
  }
  // Counter-clockwise, the underside runs from the left corner to the right one.
  for (int i = left;; i = (i + 1) % n) {
    underside.push_back(i);
    if (i == right) break;
  }
  return underside;
}

// On false, move may hold the vertices found before the failure.
bool CutMoveOf(const Cad::CCadObj2D_Move& cad, const std::vector<Com::CVector2D>& outline,
               const std::vector<int>& place, COutlineMove& move) {
  move = COutlineMove();
  for (int index : place) {
    const unsigned id = CadVertexAt(cad, outline[static_cast<std::size_t>(index)]);
    if (id == 0) return false;
    move.vertex_ids.push_back(id);
    move.directions.emplace_back(0.0, 1.0);  // up: material removed
  }
  return true;
}

std::vector<std::vector<int>> CutMapPlaces(const std::vector<Com::CVector2D>& outline, bool symmetric) {
  std::vector<std::vector<int>> places;
  const int n = static_cast<int>(outline.size());
  const std::vector<int> underside = UndersideVertices(outline);
  // The inner range below needs both end corners; with fewer than two entries its iterators would
  // cross.
  if (underside.size() < 2) return places;
  const std::vector<int> inner(underside.begin() + 1, underside.end() - 1);
  std::vector<bool> taken(static_cast<std::size_t>(n), false);
  for (int index : inner) {
    if (taken[static_cast<std::size_t>(index)]) continue;
    taken[static_cast<std::size_t>(index)] = true;
    const int mirror = symmetric ? Cad::MirrorVertexIndex(outline, index) : -1;
    // The test for a negative mirror must come first, as it guards the index into taken. With
    // inner vertices 1 to 4 mirrored end to end, the places are {1, 4} and {2, 3}.
    const bool is_pair = mirror >= 0 && mirror != index && !taken[static_cast<std::size_t>(mirror)] &&
                         std::find(inner.begin(), inner.end(), mirror) != inner.end();
    if (is_pair) {
      taken[static_cast<std::size_t>(mirror)] = true;
      places.push_back({index, mirror});
    } else {
      places.push_back({index});
    }
  }
  return places;
}

bool ComputeCutMap(CSolidEigenPipeline& pipeline, const std::vector<Com::CVector2D>& outline, bool symmetric,
                   const ModeSolveResult& modes, const std::vector<int>& partial_modes, std::vector<CCutSite>& sites) {
  sites.clear();
  // The coordinates must match exactly, because the shapes are read by node position in the mesh.
  if (!pipeline.HasSolid() || SolidMeshOf(pipeline.mesh3d).coords != modes.mesh.coords) return false;
  std::vector<double> eigenvalues;
  std::vector<std::vector<double>> vectors;
  for (int mode : partial_modes) {
    // Mode numbers count from 1, so mode 1 reads entry 0.
    if (mode < 1 || mode > static_cast<int>(modes.shapes.size()) || mode > static_cast<int>(modes.eigenvalues.size()))
      return false;
    const std::size_t k = static_cast<std::size_t>(mode - 1);
    eigenvalues.push_back(modes.eigenvalues[k]);
    vectors.push_back(SystemVector(pipeline, modes.shapes[k]));
    if (vectors.back().empty()) return false;
  }
  std::vector<CCutSite> found;
  for (const std::vector<int>& place : CutMapPlaces(outline, symmetric)) {
    COutlineMove move;
    if (!CutMoveOf(pipeline.cad, outline, place, move)) return false;
    CCutSite site;
    site.vertices = place;
    // A place whose sensitivity fails stays in the map with NaN for each partial.
    site.cents.assign(partial_modes.size(), std::numeric_limits<double>::quiet_NaN());
    std::vector<double> cents;
    if (MoveCentsPerUnit(pipeline, move, eigenvalues, vectors, cents))
      for (std::size_t k = 0; k < cents.size(); ++k) site.cents[k] = kCutMapDepth * cents[k];
    found.push_back(std::move(site));
  }
  // Filled only here, so a false return leaves sites empty.
  sites = std::move(found);
  return true;
}

}  // namespace Solid
