#ifndef TARNWICK_VIEW_DRAWERFACE_H
#define TARNWICK_VIEW_DRAWERFACE_H

#include <memory>
#include <vector>

#include "fem/field/FieldWorld.h"
#include "view/DrawerField.h"
#include "view/VertexArray.h"

namespace Fem {
namespace Field {
namespace View {

// How a face group is drawn.
enum FaceDrawType : int {
  FACE_NONE = 0,
  FACE_LINES = 2,        // a line array: 2 indices per element
  FACE_TRIANGLES = 3,    // a triangle array: 3 per element
  FACE_QUADS = 4,        // a quadrilateral array: 4 per element
  FACE_TET_SURFACE = 5,  // the surface triangles of a tetrahedral array: 3 per face
  FACE_HEX_SURFACE = 6,  // the surface quadrilaterals of a hexahedral array: 4 per face
};

// The faces of one element array of the field, as indices into the drawer's points.
struct CFaceGroup {
  FaceDrawType draw_type = FACE_NONE;
  unsigned id_elem_ary = 0;
  unsigned id_elem_seg = 0;  // the field's element segment the indices come from
  double color[3] = {0.8, 0.8, 0.8};
  unsigned nelem = 0;                  // elements (surface faces for the solid types)
  std::vector<unsigned> indices;       // nelem * IndicesPerElem() point indices
  std::vector<unsigned> source_elems;  // solid types: the element each face came from
  // 2, 3 or 4 (0 for FACE_NONE).
  unsigned IndicesPerElem() const;
};

// CDrawerFace: draws the faces of a field: line, triangle and quadrilateral
// arrays as they are, tetrahedral and hexahedral arrays by their surface faces,
// in grey, at the points of the field's drawn nodes (view/FieldNodeView.h).
class CDrawerFace : public CDrawerField {
 public:
  // Set-up for field id_field of world: the points (one per drawn node), the
  // rotation kind, one face group per element array of the field in the field's
  // order, then RefreshFromWorld. A field the world does not hold leaves the
  // drawer empty (it draws nothing). A field without nodal values is drawn
  // undeformed.
  CDrawerFace(unsigned id_field, bool is_undeformed, const CFieldWorld& world);
  ~CDrawerFace() override;

  // Culls back faces for 2D points, else disables culling; disables 2D texturing;
  // draws every group in its colour with one indexed draw (lines 3 pixels wide).
  // Relies on the caller's depth test and polygon offset (the shell pushes filled
  // faces back so that edges on them stay visible). Leaves GL as it found it.
  void Draw() override;
  // Box of the points (view/VertexArray.h).
  Com::View::CBox3D ComputeBox(const double rot[9]) const override { return verts.ComputeBox(rot); }
  // Point i = drawn node i at its coordinates, or coordinates plus values.
  bool RefreshFromWorld(const CFieldWorld& world) override;

  const std::vector<std::unique_ptr<CFaceGroup>>& Groups() const { return groups; }
  const Com::View::CVertexArray& Verts() const { return verts; }
  bool HasValues() const { return has_values; }

 private:
  // The group of element array id_elem_ary from its element segment id_elem_seg;
  // FACE_NONE (nothing to draw) for a point array or a segment id of 0.
  static std::unique_ptr<CFaceGroup> MakeGroup(const CFieldWorld& world, unsigned id_elem_ary, unsigned id_elem_seg);

  std::vector<std::unique_ptr<CFaceGroup>> groups;  // owned
  Com::View::CVertexArray verts;                    // one point per drawn node
  bool has_values;                                  // the field has nodal values of its own
};

}  // namespace View
}  // namespace Field
}  // namespace Fem

#endif
