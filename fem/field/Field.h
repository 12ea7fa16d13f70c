#ifndef TARNWICK_FEM_FIELD_FIELD_H
#define TARNWICK_FEM_FIELD_FIELD_H

#include <string>
#include <utility>
#include <vector>

#include "fem/field/ElemAry.h"
#include "fem/field/NodeAry.h"

namespace Fem {
namespace Field {

class CFieldWorld;

// Value types of a field; components per node 1, 2, 3 and 2.
enum ValueType : int {
  NO_VALUE_TYPE = 0,  // a field without values (the base field of a mesh)
  SCALAR = 1,
  VECTOR2 = 2,
  VECTOR3 = 3,
  ZSCALAR = 4,  // a complex scalar stored as two doubles
};

// Derivative flags (bit set): which of value, velocity and acceleration a
// field carries (VALUE | VELOCITY for both).
enum DerivativeFlag : int {
  NO_DERIVATIVE = 0,
  VALUE = 1,
  VELOCITY = 2,
  ACCELERATION = 4,
};
inline DerivativeFlag operator|(DerivativeFlag a, DerivativeFlag b) {
  return static_cast<DerivativeFlag>(static_cast<int>(a) | static_cast<int>(b));
}

// The three kinds of value a node block can carry, in their fixed order: the
// set of a field's saved definitions, the first, second or third of the ids
// AddValueSegments takes, and the bit 1 << kind of the derivative flags.
enum DerivativeKind : int {
  KIND_VALUE = 0,
  KIND_VELOCITY = 1,
  KIND_ACCELERATION = 2,
};
inline constexpr DerivativeKind kDerivativeKinds[3] = {KIND_VALUE, KIND_VELOCITY, KIND_ACCELERATION};
// The derivative flag of a kind.
inline DerivativeFlag FlagOf(DerivativeKind kind) { return static_cast<DerivativeFlag>(1 << kind); }

// How a field's values are interpolated over the elements of one array: the
// element type and which value segments the field has there.
enum InterpolationType : int {
  INTERP_LINE_CORNER = 0,
  INTERP_TRI_CORNER = 1,
  INTERP_TRI_BUBBLE = 2,
  INTERP_TRI_CORNER_BUBBLE = 3,
  INTERP_TET_CORNER = 4,
  INTERP_TET_BUBBLE = 5,
  INTERP_HEX_CORNER = 6,
  INTERP_HEX_BUBBLE = 7,
  INTERP_TET_CORNER_EDGE = 8,  // the 10-node tetrahedron: corner and edge values
};

// What a saved value definition holds.
enum ValueDefKind : int {
  DEF_NONE = 0,
  DEF_CONSTANT = 1,
  DEF_EXPRESSION = 2,
};

// One element array a field lives on and its element segments (0 = none).
struct ElemAryEntry {
  unsigned id_elem_ary = 0;
  unsigned corner_value_eseg = 0;
  unsigned corner_coord_eseg = 0;
  unsigned edge_value_eseg = 0;
  unsigned edge_coord_eseg = 0;
  unsigned bubble_value_eseg = 0;
  unsigned bubble_coord_eseg = 0;
};

// Where a field's nodes of one configuration keep their coordinates and values.
struct NodeBlock {
  unsigned coord_node_ary = 0;  // node array of the coordinates
  bool coord_partial = false;
  unsigned coord_seg = 0;
  unsigned value_node_ary = 0;  // node array of the values; 0: no values here
  bool value_partial = false;   // the field covers only part of that node array:
                                // its values are visited through the elements
  unsigned value_seg = 0;
  unsigned velocity_seg = 0;
  unsigned accel_seg = 0;
};

// A saved value definition of one component, re-evaluated after the mesh moves.
struct ValueDef {
  ValueDefKind kind = DEF_NONE;
  double constant = 0.0;
  std::string expression;
};

// One physical quantity over a mesh: the element arrays it lives on, the
// element segments of its coordinate and value node numbers, the node array
// segments of its coordinates and values, its components and derivatives.
// A field holds ids into the world's arrays, no numbers of its own; the
// operations that fill values go through the world passed to them.
class CField {
 public:
  // Copies the entries and blocks. ndim is the length of the corner coordinate
  // segment (must exist: internal error otherwise). With a parent field
  // (id_field_parent != 0) ncomp, value type and derivative flags are copied
  // from it. When the corner values live in another node array than the
  // coordinates, the value-to-coordinate node map is built from the element
  // segments. Edge values share the node array of the edge coordinates (the
  // edge midpoints), so they need no map.
  CField(unsigned id_field_parent, const std::vector<ElemAryEntry>& entries, const NodeBlock& corner,
         const NodeBlock& edge, const NodeBlock& bubble, CFieldWorld& world);

  // ---- structure ----
  // Adds the value segments of the value type (SCALAR ... ZSCALAR) for the derivative flags
  // to the corner, edge and bubble value node arrays, named "SCAL_VAL", "VEC3_VELO",
  // ..., all 0.0. False (no change) for a field with a parent or an unknown
  // value type.
  bool AddValueSegments(ValueType value_type, DerivativeFlag derivative_flags, CFieldWorld& world);
  // The corner, edge or bubble node block.
  const NodeBlock& GetNodeBlock(NodeConfig node_config) const;
  // Gives a field without edge coordinates its edge coordinate block and, per
  // element array id, the EDGE element segment into it (0 or an array the
  // field does not live on: left). Used by the world when it makes the edge
  // nodes of a mesh's base field.
  void AttachEdgeCoordinates(const NodeBlock& edge_coords,
                             const std::vector<std::pair<unsigned, unsigned>>& edge_coord_esegs);
  // The entry's element segment of that configuration (values or
  // coordinates); 0 when the array is not in the field or the segment is not
  // in use in the element array.
  unsigned ElemSegmentId(unsigned id_elem_ary, NodeConfig node_config, bool is_value, const CFieldWorld& world) const;
  // The same segment with its view; throws the integer 0 when there is none.
  CElemSegment ElemSegmentView(unsigned id_elem_ary, NodeConfig node_config, bool is_value,
                               const CFieldWorld& world) const;
  // The coordinate segment (is_value false) or the first of value, velocity,
  // acceleration whose bit is in derivative_flags and which exists, with a
  // writable view; throws the integer 0 when there is none. A block naming a
  // node array or coordinate segment the world does not hold is a programming
  // error: it stops with the id.
  CNodeSegment NodeSegmentView(NodeConfig node_config, bool is_value, CFieldWorld& world,
                               DerivativeFlag derivative_flags) const;
  // The element arrays of the field, in order.
  std::vector<unsigned> GetElemAryIds() const;
  const std::vector<ElemAryEntry>& ElemAryEntries() const { return elem_arys; }
  // Interpolation type of the entry. Other combinations print their fixed
  // lines and give INTERP_TRI_CORNER. An array the field does not live on is an
  // internal error.
  InterpolationType InterpolationKind(unsigned id_elem_ary, const CFieldWorld& world) const;

  unsigned ParentFieldId() const { return id_field_base; }
  int Dimension() const { return ndim; }
  ValueType ValueTypeOf() const { return value_type; }
  DerivativeFlag DerivativeFlags() const { return derivative_flags; }
  int ComponentCount() const { return ncomp; }
  const std::vector<ValueDef>& ValueDefs() const { return value_defs; }
  bool IsDerived() const { return is_derived; }
  unsigned SourceFieldId() const { return id_field_source; }
  bool IsValid() const { return is_valid; }
  // The coordinate node of each value node when the corner values live in
  // another node array than the coordinates (-1: none); empty otherwise.
  const std::vector<int>& ValueToCoordMap() const { return value_to_coord_map; }

  // ---- values ----
  // Sets component icomp (< ncomp) of every value node to the constant; does
  // nothing unless the field has VALUE. save keeps the definition for
  // ReevaluateFieldValues (false forgets a saved one).
  void SetValue(double constant, int icomp, CFieldWorld& world, bool save);
  // Sets component icomp from an expression in x, y, z (the node's
  // coordinates; an edge node's are its edge's midpoint) and t (0 here). False (no change) when the expression does
  // not compile, icomp >= ncomp or the field has no VALUE. Nodes of a block
  // without coordinates get only expressions that use none of x, y, z.
  bool SetValue(const std::string& expression, int icomp, CFieldWorld& world, bool save);
  // Component 0 of every corner, edge and bubble value node becomes
  // r / 16384 - 1 (in [-1, 1)) with r from CRandom15 seeded with 0, so every
  // call gives the same numbers. Without a corner VALUE segment prints the two
  // fixed lines and changes nothing.
  void FillRandom(CFieldWorld& world);
  // Re-applies every saved definition (values, then velocities and
  // accelerations when saved) at this time. A derived field is left unchanged.
  void ReevaluateFieldValues(double time, CFieldWorld& world);
  // Smallest and largest value of component icomp over the corner, edge and
  // bubble segments selected by derivative_flags (as NodeSegmentView); (0, 0) when the
  // component does not exist.
  void ValueRange(double& min_value, double& max_value, const CFieldWorld& world, int icomp,
                  DerivativeFlag derivative_flags) const;

 private:
  // Writes definition def into component icomp of the value, velocity or
  // acceleration segments (by kind) at this time. False when an expression
  // does not compile.
  bool ApplyDefinition(const ValueDef& def, int icomp, DerivativeKind kind, double time, CFieldWorld& world);
  // Calls visit(node) for every value node of the block (through the element
  // segments when the block is partial, each node as often as it occurs).
  template <class Visit>
  void ForEachValueNode(NodeConfig node_config, const CFieldWorld& world, Visit visit) const;
  // The block's value, velocity or acceleration segment (0: none).
  unsigned SegmentOfKind(const NodeBlock& block, DerivativeKind kind) const;
  const ElemAryEntry* FindEntry(unsigned id_elem_ary) const;

  bool is_valid;
  unsigned id_field_base;
  int ndim;
  std::vector<ElemAryEntry> elem_arys;
  NodeBlock corner_block;
  NodeBlock edge_block;
  NodeBlock bubble_block;
  ValueType value_type;
  DerivativeFlag derivative_flags;
  std::vector<int> value_to_coord_map;  // coordinate node of each value node (-1: none)
  int ncomp;
  std::vector<ValueDef> value_defs;  // ncomp value defs, then velocity, then acceleration
  unsigned id_field_source;
  bool is_derived;
};

}  // namespace Field
}  // namespace Fem

#endif
