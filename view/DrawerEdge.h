#ifndef TARNWICK_VIEW_DRAWEREDGE_H
#define TARNWICK_VIEW_DRAWEREDGE_H

#include <memory>
#include <vector>

#include "fem/field/FieldWorld.h"
#include "view/DrawerField.h"
#include "view/VertexArray.h"

namespace Fem {
namespace Field {
namespace View {

// CDrawerEdge: draws the edges of a field as thin black lines: the element edges
// of its triangle and quadrilateral arrays and the edges of the surface of its
// tetrahedral and hexahedral arrays (not their interior), at the points of the
// field's drawn nodes (view/FieldNodeView.h).
class CDrawerEdge : public CDrawerField {
 public:
  // Set-up for field id_field of world: the edge list, then RefreshFromWorld. A
  // field the world does not hold leaves the drawer empty (it draws nothing). A
  // field without nodal values is drawn undeformed.
  CDrawerEdge(unsigned id_field, bool is_undeformed, const CFieldWorld& world);
  ~CDrawerEdge() override;

  // Nothing without edges; else disables 2D texturing and draws the 2 * nedge
  // points as black lines 1 pixel wide. Relies on the caller's depth test.
  // Leaves GL as it found it.
  void Draw() override;
  // Box of the points (view/VertexArray.h); the zero box before the first refresh.
  Com::View::CBox3D ComputeBox(const double rot[9]) const override;
  // Points 2k and 2k + 1 = the two drawn nodes of edge k at their coordinates,
  // or coordinates plus values. The first call makes the points.
  bool RefreshFromWorld(const CFieldWorld& world) override;

  const Com::View::CVertexArray* Verts() const { return verts.get(); }

  unsigned nedge;               // number of edges
  std::vector<unsigned> edges;  // 2 * nedge drawn-node indices, two per edge

 private:
  std::unique_ptr<Com::View::CVertexArray> verts;  // owned; 2 points per edge, made by the first refresh
  unsigned nnode;                                  // drawn nodes at set-up: the edges index them
  std::vector<double> node_points;                 // scratch of RefreshFromWorld: the point of every drawn node
};

}  // namespace View
}  // namespace Field
}  // namespace Fem

#endif
