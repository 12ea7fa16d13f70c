/*
 * Resolves which nodes of a field are drawn, how many coordinates each point has and how values
 * move it, then writes the points. Bind makes all these choices and stores them; the other methods
 * only read them, so it has to succeed before they give useful results. DrawnElemSegment and
 * FillPoints must agree on the numbering: element node number i refers to the i-th point written.
 */
#include "view/FieldNodeView.h"

#include <algorithm>
#include <cassert>

namespace Fem {
namespace Field {
namespace View {

CFieldNodeView::CFieldNodeView()
    : world(nullptr),
      field(nullptr),
      has_values(false),
      is_undeformed(true),
      value_is_height(false),
      nnode(0),
      draw_dim(2),
      field_dim(2),
      ndeform(0),
      value_to_coord(nullptr) {}

bool CFieldNodeView::Bind(const CFieldWorld& world_in, unsigned id_field, bool undeformed) {
  *this = CFieldNodeView();
  if (!world_in.HasField(id_field)) return false;
  world = &world_in;
  field = &world_in.GetField(id_field);
  const NodeBlock& corner = field->GetNodeBlock(CORNER);
  coords = world_in.NodeArrayOf(corner.coord_node_ary).GetSegment(corner.coord_seg);
  field_dim = field->Dimension();

  unsigned value_seg = 0;
  if (corner.value_node_ary != 0) {
    const CNodeAry& value_nodes = world_in.NodeArrayOf(corner.value_node_ary);
    // The first usable segment wins: with value_seg 0 and a valid velocity_seg 3, segment 3
    // supplies the values.
    for (unsigned seg : {corner.value_seg, corner.velocity_seg, corner.accel_seg}) {
      if (seg != 0 && value_nodes.IsSegmentId(seg)) {
        value_seg = seg;
        break;
      }
    }
    if (value_seg != 0) values = value_nodes.GetSegment(value_seg);
  }
  has_values = value_seg != 0;
  is_undeformed = undeformed || !has_values;
  value_to_coord = &field->ValueToCoordMap();
  nnode = has_values ? values.Size() : coords.Size();

  const int value_type = field->ValueTypeOf();
  value_is_height = !is_undeformed && field_dim == 2 && (value_type == SCALAR || value_type == ZSCALAR);
  draw_dim = value_is_height ? 3 : static_cast<unsigned>(std::max(field_dim, 2));  // a 1D field lies on y = 0
  // A 3-component value on a 2D field moves only x and y, as min(3, 2) is 2.
  ndeform = is_undeformed ? 0 : std::min(values.len, field_dim);
  return true;
}

Com::View::DrawerRotKind CFieldNodeView::RotKind() const {
  if (draw_dim == 2) return Com::View::ROT_KIND_PLANAR;
  // A 3D point of a field that is not 3D comes from the height case, which gets its own rotation
  // kind.
  if (field_dim == 3) return Com::View::ROT_KIND_3D;
  return Com::View::ROT_KIND_PLANAR_3D;
}

unsigned CFieldNodeView::DrawnElemSegment(unsigned id_elem_ary) const {
  if (field == nullptr) return 0;
  if (has_values) {
    const unsigned seg = field->ElemSegmentId(id_elem_ary, CORNER, true, *world);
    if (seg != 0) return seg;
    // Coordinate numbers index the value nodes only when both share one node array.
    const NodeBlock& corner = field->GetNodeBlock(CORNER);
    // With separate arrays, coordinate number 5 and value node 5 can be different nodes, so the
    // array is left out rather than drawn with the wrong points.
    if (corner.value_node_ary != corner.coord_node_ary) return 0;
  }
  return field->ElemSegmentId(id_elem_ary, CORNER, false, *world);
}

void CFieldNodeView::FillPoints(double* out) const {
  constexpr int kMaxLen = 8;
  assert(coords.len <= kMaxLen && values.len <= kMaxLen && "segment longer than a point");
  double coord[kMaxLen];
  double value[kMaxLen];
  // has_values is tested first because value_to_coord is null in an unbound view. A map that is
  // not empty needs an entry for each value node, as it is read without a size check.
  const bool mapped = has_values && !value_to_coord->empty();
  for (unsigned i = 0; i < nnode; ++i, out += draw_dim) {
    const int coord_node = mapped ? (*value_to_coord)[i] : static_cast<int>(i);
    // The zeros remain as y of a 1D field and as the position of a value node whose mapped
    // coordinate node is negative or out of range.
    for (unsigned k = 0; k < draw_dim; ++k) out[k] = 0.0;
    if (coord_node >= 0 && static_cast<unsigned>(coord_node) < coords.Size()) {
      coords.GetValues(static_cast<unsigned>(coord_node), coord);
      for (int k = 0; k < field_dim; ++k) out[k] = coord[k];
    }
    if (is_undeformed) continue;
    values.GetValues(i, value);
    // A node at (1, 2) with scalar value 0.5 becomes (1, 2, 0.5) here; with vector value (0.1,
    // -0.2) the other branch gives (1.1, 1.8).
    if (value_is_height) {
      out[2] = value[0];
    } else {
      for (int k = 0; k < ndeform; ++k) out[k] += value[k];
    }
  }
}

}  // namespace View
}  // namespace Field
}  // namespace Fem
