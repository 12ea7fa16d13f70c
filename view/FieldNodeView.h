#ifndef TARNWICK_VIEW_FIELDNODEVIEW_H
#define TARNWICK_VIEW_FIELDNODEVIEW_H

#include <vector>

#include "fem/field/FieldWorld.h"
#include "fem/field/NodeAry.h"
#include "view/Drawer.h"

namespace Fem {
namespace Field {
namespace View {

// Where the field drawers find the points of a field's corner nodes: the drawn
// nodes are the field's value nodes when it has nodal values of its own, else its
// coordinate nodes; a drawn node stands at its coordinates (undeformed) or at its
// coordinates plus its values (deformed).
//
// A read-only view into the world, valid until the world's node arrays change;
// the drawers bind one afresh for every refresh.
class CFieldNodeView {
 public:
  CFieldNodeView();

  // Binds to field id_field of world. False, view empty, when the world has no
  // such field. Without nodal values the field is drawn undeformed whatever
  // is_undeformed asks.
  bool Bind(const CFieldWorld& world, unsigned id_field, bool is_undeformed);

  // The field has a corner value node array with a value segment (the value,
  // else the velocity, else the acceleration segment).
  bool HasValues() const { return has_values; }
  bool IsUndeformed() const { return is_undeformed; }
  // Number of drawn nodes: value nodes with values, else coordinate nodes.
  unsigned NodeCount() const { return nnode; }
  // Coordinates per drawn point: the field's dimension (a 1D field is drawn
  // in 2D on y = 0), except that a 2D SCALAR or ZSCALAR field drawn deformed is
  // drawn in 3D, its (real) value as the height.
  unsigned DrawDimension() const { return draw_dim; }
  // ROT_KIND_PLANAR for 2D points, ROT_KIND_3D for a 3D field, else
  // ROT_KIND_PLANAR_3D.
  Com::View::DrawerRotKind RotKind() const;
  // The element segment of element array id_elem_ary whose node numbers index the
  // drawn nodes: its corner value segment when the field has values, else its
  // corner coordinate segment (also used with values when the values share the
  // coordinates' node array). 0 when the array has no such segment.
  unsigned DrawnElemSegment(unsigned id_elem_ary) const;

  // The points of all drawn nodes, node after node, DrawDimension() doubles each,
  // into out (NodeCount() * DrawDimension() doubles): the coordinates of each
  // node's coordinate node (through the field's value-to-coordinate map when it
  // has one; 0 for a value node without one), deformed by the values component by
  // component (as many as both have), or in the height case with the value as z.
  void FillPoints(double* out) const;

 private:
  const CFieldWorld* world;
  const CField* field;
  bool has_values;
  bool is_undeformed;
  bool value_is_height;
  unsigned nnode;
  unsigned draw_dim;
  int field_dim;
  int ndeform;                             // value components added to the coordinates
  CNodeSegment coords;                     // corner coordinate segment
  CNodeSegment values;                     // corner value segment (when has_values)
  const std::vector<int>* value_to_coord;  // empty when values and coordinates share nodes
};

}  // namespace View
}  // namespace Field
}  // namespace Fem

#endif
