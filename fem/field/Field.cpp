/*
 * Keeps a quantity over a finite element mesh, with numbers at corner, edge and bubble nodes. The
 * object holds ids and value definitions; the numbers lie in node arrays of the world, which is
 * passed to the methods that read or write them. A field without a parent needs AddValueSegments
 * first, since the SetValue methods refuse a component until the component count and the flags are
 * set. Both SetValue methods and ReevaluateFieldValues write through ApplyDefinition, which turns
 * a constant or formula into node values. ApplyDefinition and ValueRange share one node walk, so
 * they agree on which nodes belong to the field.
 */
#include "fem/field/Field.h"

#include <cassert>
#include <cstdlib>
#include <iostream>
#include <string>

#include "com/Assert.h"
#include "fem/field/Evaluator.h"
#include "fem/field/FieldWorld.h"
#include "fem/field/Messages.h"
#include "fem/field/Random15.h"

namespace Fem {
namespace Field {

namespace {

// A block that names a node array or segment the world does not hold was
// broken by the code that built the field, not by the caller: stop and show
// the id.
void CheckBlockId(bool holds, const char* rule, unsigned id, int line) {
  if (!holds) Com::AssertionFailed(__FILE__, line, rule, "id " + std::to_string(id));
}

// Absolute value of a node number (the maps read node numbers that way).
unsigned NodeIndex(int number) { return static_cast<unsigned>(number < 0 ? -number : number); }

// Name and length of the segment that AddValueSegments creates for a value
// type, a derivative kind and a node configuration; nullptr when there is
// none.
const char* SegmentName(ValueType value_type, DerivativeKind kind, NodeConfig node_config) {
  // AddValueSegments creates no segment where this gives nullptr. A ZSCALAR field therefore gets
  // storage for values at corner nodes and none for rates or for edge and bubble nodes.
  switch (value_type) {
    case SCALAR:
      if (kind == KIND_VALUE) return "SCAL_VAL";
      if (kind == KIND_VELOCITY) return node_config == BUBBLE ? "SCALAR_VELO" : "SCAL_VELO";
      return "SCAL_ACC";
    case VECTOR2: return kind == KIND_VALUE ? "VEC2_VAL" : (kind == KIND_VELOCITY ? "VEC2_VELO" : "VEC2_ACC");
    case VECTOR3: return kind == KIND_VALUE ? "VEC3_VAL" : (kind == KIND_VELOCITY ? "VEC3_VELO" : "VEC3_ACC");
    case ZSCALAR: return (kind == KIND_VALUE && node_config == CORNER) ? "ZSCAL_VAL" : nullptr;
    default: return nullptr;
  }
}

// Doubles stored per node for a value type. 0 marks a type that cannot be stored, and
// AddValueSegments refuses it.
int ComponentsOf(ValueType value_type) {
  switch (value_type) {
    case SCALAR: return 1;
    case VECTOR2: return 2;
    case VECTOR3: return 3;
    case ZSCALAR: return 2;
    default: return 0;
  }
}

// Order in which blocks are visited. FillRandom draws its numbers in this order, so changing it
// changes which node gets which number.
constexpr NodeConfig kConfigs[3] = {CORNER, EDGE, BUBBLE};

}  // namespace

// The corner block must name a coordinate array and segment that the world holds, because the
// dimension is read from them unconditionally. Node storage is not created here.
CField::CField(unsigned id_field_parent, const std::vector<ElemAryEntry>& entries, const NodeBlock& corner,
               const NodeBlock& edge, const NodeBlock& bubble, CFieldWorld& world)
    : is_valid(true),
      id_field_base(id_field_parent),
      ndim(0),
      elem_arys(entries),
      corner_block(corner),
      edge_block(edge),
      bubble_block(bubble),
      value_type(NO_VALUE_TYPE),
      derivative_flags(NO_DERIVATIVE),
      ncomp(0),
      id_field_source(0),
      is_derived(false) {
  ndim = world.NodeArrayOf(corner.coord_node_ary).GetSegment(corner.coord_seg).len;
  // Id 0 means no parent. The type, flags and component count are taken over from a parent, but
  // not its value definitions, so ReevaluateFieldValues has nothing to replay until SetValue saves
  // something here.
  if (id_field_parent != 0) {
    const CField& parent = world.GetField(id_field_parent);
    ncomp = parent.ncomp;
    value_type = parent.value_type;
    derivative_flags = parent.derivative_flags;
  }
  // Values and coordinates may use different node numbers. Corner k of an element is the same
  // point in both segments, which links the two: value nodes (5, 2) beside coordinate nodes (7, 3)
  // give map[5] = 7 and map[2] = 3. Nodes that no element reaches stay at -1, and ApplyDefinition
  // skips them for coordinate formulas. If elements disagree, the last one visited wins.
  if (corner.value_node_ary != 0 && corner.value_node_ary != corner.coord_node_ary) {
    const unsigned nvalue = world.NodeArrayOf(corner.value_node_ary).Size();
    value_to_coord_map.assign(nvalue, -1);
    for (const ElemAryEntry& entry : elem_arys) {
      if (entry.corner_value_eseg == 0 || entry.corner_coord_eseg == 0) continue;
      const CElemAry& ea = world.ElemArrayOf(entry.id_elem_ary);
      if (!ea.IsSegmentId(entry.corner_value_eseg) || !ea.IsSegmentId(entry.corner_coord_eseg)) continue;
      const CElemSegment value_seg = ea.GetSegment(entry.corner_value_eseg);
      const CElemSegment coord_seg = ea.GetSegment(entry.corner_coord_eseg);
      const int len = value_seg.len < coord_seg.len ? value_seg.len : coord_seg.len;
      for (unsigned e = 0; e < ea.Size(); ++e) {
        for (int k = 0; k < len; ++k) {
          const unsigned value_node = NodeIndex(value_seg.GetNode(e, k));
          // Keeps a node number beyond the value array from writing past the end of the map.
          if (value_node < nvalue)
            value_to_coord_map[value_node] = static_cast<int>(NodeIndex(coord_seg.GetNode(e, k)));
        }
      }
    }
  }
}

// Creates the node segments for the requested kinds in each block that has a value array, and
// records their ids in the block. Returns false, with nothing changed, for a field with a parent
// or a type without components.
bool CField::AddValueSegments(ValueType value_type_in, DerivativeFlag derivative_flags_in, CFieldWorld& world) {
  if (id_field_base != 0) return false;
  if (ComponentsOf(value_type_in) == 0) return false;
  for (NodeBlock* block : {&corner_block, &edge_block, &bubble_block}) {
    if (block->value_node_ary == 0) continue;
    const NodeConfig config = block == &corner_block ? CORNER : (block == &edge_block ? EDGE : BUBBLE);
    CNodeAry& na = world.NodeArrayOf(block->value_node_ary);
    // Three ids are taken whatever the flags, so that the kind can index them directly. With
    // values and accelerations requested, new_ids[0] and new_ids[2] are used and the middle one is
    // left over.
    const std::vector<unsigned> new_ids = na.NewSegmentIds(3);
    std::vector<CNodeAry::CSegmentRequest> requests;
    std::vector<unsigned*> targets;
    // Must stay in the order of the derivative kinds, because it is indexed by kind. targets grows
    // in step with requests, so the k-th id returned belongs to the k-th target.
    unsigned* segs_of_block[3] = {&block->value_seg, &block->velocity_seg, &block->accel_seg};
    for (DerivativeKind kind : kDerivativeKinds) {
      if ((derivative_flags_in & FlagOf(kind)) == 0) continue;
      const char* name = SegmentName(value_type_in, kind, config);
      if (name == nullptr) continue;
      requests.push_back({static_cast<int>(new_ids[kind]), ComponentsOf(value_type_in), name});
      targets.push_back(segs_of_block[kind]);
    }
    const std::vector<unsigned> added = na.AddSegment(requests, 0.0);
    // The loop below writes through targets[k] for each returned id; a surplus id would index past
    // its end.
    TARNWICK_ASSERT_CMP(added.size(), ==, targets.size());
    for (std::size_t k = 0; k < added.size(); ++k) *targets[k] = added[k];
  }
  value_type = value_type_in;
  derivative_flags = derivative_flags_in;
  ncomp = ComponentsOf(value_type_in);
  return true;
}

const NodeBlock& CField::GetNodeBlock(NodeConfig node_config) const {
  switch (node_config) {
    case CORNER: return corner_block;
    case EDGE: return edge_block;
    case BUBBLE: return bubble_block;
    // The abort remains when NDEBUG removes the assert; there is no block to return a reference
    // to.
    default: assert(!"unknown node configuration"); std::abort();
  }
}

// Accepted only while the edge block has no coordinate array. The whole block is replaced, value
// ids included, so edge_coords must carry any value ids that are to be kept.
void CField::AttachEdgeCoordinates(const NodeBlock& edge_coords,
                                   const std::vector<std::pair<unsigned, unsigned>>& edge_coord_esegs) {
  TARNWICK_ASSERT_CMP(edge_block.coord_node_ary, ==, 0u);
  edge_block = edge_coords;
  // Each pair is an element array id and its edge coordinate segment. A pair whose array is not in
  // the field has no effect.
  for (const std::pair<unsigned, unsigned>& array_and_seg : edge_coord_esegs) {
    for (ElemAryEntry& entry : elem_arys) {
      if (entry.id_elem_ary == array_and_seg.first) entry.edge_coord_eseg = array_and_seg.second;
    }
  }
}

const ElemAryEntry* CField::FindEntry(unsigned id_elem_ary) const {
  for (const ElemAryEntry& entry : elem_arys) {
    if (entry.id_elem_ary == id_elem_ary) return &entry;
  }
  return nullptr;
}

// Answers 0 for each kind of absence: array not in the field, no segment for this configuration,
// or an id the world does not hold. Callers need just one test before they fetch the segment.
unsigned CField::ElemSegmentId(unsigned id_elem_ary, NodeConfig node_config, bool is_value,
                               const CFieldWorld& world) const {
  const ElemAryEntry* entry = FindEntry(id_elem_ary);
  if (entry == nullptr) return 0;
  unsigned id_seg = 0;
  switch (node_config) {
    case CORNER: id_seg = is_value ? entry->corner_value_eseg : entry->corner_coord_eseg; break;
    case EDGE: id_seg = is_value ? entry->edge_value_eseg : entry->edge_coord_eseg; break;
    case BUBBLE: id_seg = is_value ? entry->bubble_value_eseg : entry->bubble_coord_eseg; break;
    default: return 0;
  }
  if (id_seg == 0 || !world.HasElemArray(id_elem_ary)) return 0;
  return world.ElemArrayOf(id_elem_ary).IsSegmentId(id_seg) ? id_seg : 0;
}

CElemSegment CField::ElemSegmentView(unsigned id_elem_ary, NodeConfig node_config, bool is_value,
                                     const CFieldWorld& world) const {
  const unsigned id_seg = ElemSegmentId(id_elem_ary, node_config, is_value, world);
  // Throws an int, so a caller that expects absence must catch int, or ask ElemSegmentId first.
  if (id_seg == 0) throw 0;
  return world.ElemArrayOf(id_elem_ary).GetSegment(id_seg);
}

unsigned CField::SegmentOfKind(const NodeBlock& block, DerivativeKind kind) const {
  return kind == KIND_VALUE ? block.value_seg : (kind == KIND_VELOCITY ? block.velocity_seg : block.accel_seg);
}

// For coordinates the flags are ignored. For values, the first kind in kDerivativeKinds order that
// is both requested and in use is returned, so asking for several kinds still gives one segment.
// Absence throws int 0, while a block that names a missing array or coordinate segment goes to
// CheckBlockId.
CNodeSegment CField::NodeSegmentView(NodeConfig node_config, bool is_value, CFieldWorld& world,
                                     DerivativeFlag flags) const {
  const NodeBlock& block = GetNodeBlock(node_config);
  const unsigned id_na = is_value ? block.value_node_ary : block.coord_node_ary;
  if (id_na == 0) throw 0;  // no nodes of this configuration: the contract's "none"
  CheckBlockId(world.HasNodeArray(id_na), "the world holds the block's node array", id_na, __LINE__);
  CNodeAry& na = world.NodeArrayOf(id_na);
  if (!is_value) {
    CheckBlockId(na.IsSegmentId(block.coord_seg), "the block's coordinate segment is in use", block.coord_seg,
                 __LINE__);
    return na.GetSegment(block.coord_seg);
  }
  for (DerivativeKind kind : kDerivativeKinds) {
    const unsigned id_seg = SegmentOfKind(block, kind);
    if ((flags & FlagOf(kind)) != 0 && id_seg != 0 && na.IsSegmentId(id_seg)) return na.GetSegment(id_seg);
  }
  throw 0;
}

std::vector<unsigned> CField::GetElemAryIds() const {
  std::vector<unsigned> ids;
  for (const ElemAryEntry& entry : elem_arys) ids.push_back(entry.id_elem_ary);
  return ids;
}

// Derives the interpolation from the element shape and from which value segment ids are nonzero. A
// tetrahedron with corner and edge ids but no bubble id gives INTERP_TET_CORNER_EDGE. The array
// must belong to the field, otherwise the program aborts.
InterpolationType CField::InterpolationKind(unsigned id_elem_ary, const CFieldWorld& world) const {
  std::size_t position = 0;
  while (position < elem_arys.size() && elem_arys[position].id_elem_ary != id_elem_ary) ++position;
  if (position == elem_arys.size()) {
    assert(!"InterpolationKind: element array not in the field");
    std::abort();
  }
  const ElemAryEntry& entry = elem_arys[position];
  const unsigned d = entry.corner_value_eseg;
  const unsigned e = entry.edge_value_eseg;
  const unsigned f = entry.bubble_value_eseg;
  const ElemType type = world.ElemArrayOf(id_elem_ary).GetElemType();
  const bool corner_only = d != 0 && e == 0 && f == 0;
  const bool bubble_only = d == 0 && e == 0 && f != 0;
  switch (type) {
    case ELEM_LINE:
      if (corner_only) return INTERP_LINE_CORNER;
      break;
    case ELEM_TRI:
      if (corner_only) return INTERP_TRI_CORNER;
      if (bubble_only) return INTERP_TRI_BUBBLE;
      if (d != 0 && e == 0 && f != 0) return INTERP_TRI_CORNER_BUBBLE;
      // An unmatched triangle prints these lines and then the general ones after the switch.
      std::cout << Msg::kInterpolationNotDefinedTri << std::endl;
      std::cout << d << " " << f << std::endl;
      break;
    case ELEM_TET:
      if (corner_only) return INTERP_TET_CORNER;
      if (bubble_only) return INTERP_TET_BUBBLE;
      if (d != 0 && e != 0 && f == 0) return INTERP_TET_CORNER_EDGE;
      break;
    case ELEM_HEX:
      if (corner_only) return INTERP_HEX_CORNER;
      if (bubble_only) return INTERP_HEX_BUBBLE;
      break;
    default: break;
  }
  // The ids are printed in the order corner, bubble, edge. The fallback result is
  // INTERP_TRI_CORNER whatever the shape, so that value alone does not show that a combination
  // matched.
  std::cout << position << "   " << d << " " << f << " " << e << std::endl;
  std::cout << Msg::kNotImplimentedPrefix << type << std::endl;
  return INTERP_TRI_CORNER;
}

// Calls visit with the value nodes of one block. A full block is walked by node number; a partial
// one through the field's elements, because its array also holds nodes that are not the field's.
// Nodes shared by elements are then visited repeatedly: two triangles with a common edge make six
// calls for four nodes. The visitor must therefore tolerate repeats, as assigning a value or
// taking a minimum does.
template <class Visit>
void CField::ForEachValueNode(NodeConfig node_config, const CFieldWorld& world, Visit visit) const {
  const NodeBlock& block = GetNodeBlock(node_config);
  if (block.value_node_ary == 0) return;
  const unsigned nnode = world.NodeArrayOf(block.value_node_ary).Size();
  if (!block.value_partial) {
    for (unsigned i = 0; i < nnode; ++i) visit(i);
    return;
  }
  for (const ElemAryEntry& entry : elem_arys) {
    const unsigned id_seg = ElemSegmentId(entry.id_elem_ary, node_config, true, world);
    if (id_seg == 0) continue;
    const CElemSegment seg = world.ElemArrayOf(entry.id_elem_ary).GetSegment(id_seg);
    for (unsigned e = 0; e < seg.Size(); ++e) {
      for (int k = 0; k < seg.len; ++k) {
        const unsigned node = NodeIndex(seg.GetNode(e, k));
        if (node < nnode) visit(node);
      }
    }
  }
}

// Writes one component of one derivative kind in the blocks that store it. Returns false only when
// the formula does not compile, which is found before a node is touched. A definition that is
// neither constant nor formula leaves the nodes alone and counts as success.
bool CField::ApplyDefinition(const ValueDef& def, int icomp, DerivativeKind kind, double time, CFieldWorld& world) {
  if (def.kind != DEF_CONSTANT && def.kind != DEF_EXPRESSION) return true;
  double constant = def.constant;
  bool per_node = false;
  CExpressionEvaluator eval;
  if (def.kind == DEF_EXPRESSION) {
    // The names must be registered before SetExpression, which rejects a formula with an unknown
    // operand.
    for (const char* name : {"x", "y", "z"}) eval.SetVariable(CExpressionEvaluator::CVariable(name, 0.0));
    eval.SetVariable(CExpressionEvaluator::CVariable("t", time));
    if (!eval.SetExpression(def.expression)) return false;
    // After compilation, a variable with command positions is used by the formula. "sin(t)" uses
    // no coordinate and is evaluated once for all nodes; "x*y+t" is evaluated at each node.
    for (const char* name : {"x", "y", "z"}) {
      if (!eval.FindVariable(name)->command_indices.empty()) per_node = true;
    }
    if (!per_node) constant = eval.Evaluate();
  }
  for (NodeConfig config : kConfigs) {
    const NodeBlock& block = GetNodeBlock(config);
    const unsigned id_seg = SegmentOfKind(block, kind);
    if (block.value_node_ary == 0 || id_seg == 0) continue;
    CNodeSegment values = world.NodeArrayOf(block.value_node_ary).GetSegment(id_seg);
    if (icomp >= values.len) continue;
    if (!per_node) {
      ForEachValueNode(config, world, [&](unsigned node) { values.SetValue(node, icomp, constant); });
      continue;
    }
    // Coordinates of a value node: the same node when values and coordinates
    // share the node array, otherwise through the value-to-coordinate map.
    if (block.coord_node_ary == 0 || !world.NodeArrayOf(block.coord_node_ary).IsSegmentId(block.coord_seg)) continue;
    const bool same_array = block.value_node_ary == block.coord_node_ary;
    // The map is built from corner segments, so it cannot serve edge or bubble nodes. With
    // separate arrays these keep their present values under a coordinate formula, though a
    // constant still reaches them.
    if (!same_array && config != CORNER) continue;
    const CNodeSegment coords =
        static_cast<const CFieldWorld&>(world).NodeArrayOf(block.coord_node_ary).GetSegment(block.coord_seg);
    ForEachValueNode(config, world, [&](unsigned node) {
      int coord_node = static_cast<int>(node);
      if (!same_array) coord_node = node < value_to_coord_map.size() ? value_to_coord_map[node] : -1;
      if (coord_node < 0 || static_cast<unsigned>(coord_node) >= coords.Size()) return;
      // Missing dimensions read as 0. On a plane mesh, node (2, 3) with "x*y+z" gives 2*3+0 = 6.
      double xyz[3] = {0.0, 0.0, 0.0};
      for (int j = 0; j < coords.len && j < 3; ++j) xyz[j] = coords.GetValue(static_cast<unsigned>(coord_node), j);
      // SetVariable stores the number straight into the compiled operands, so one compilation
      // serves all nodes.
      eval.SetVariable(CExpressionEvaluator::CVariable("x", xyz[0]));
      eval.SetVariable(CExpressionEvaluator::CVariable("y", xyz[1]));
      eval.SetVariable(CExpressionEvaluator::CVariable("z", xyz[2]));
      eval.SetVariable(CExpressionEvaluator::CVariable("t", time));
      values.SetValue(node, icomp, eval.Evaluate());
    });
  }
  return true;
}

// Writes the constant at once. A component out of range, or a field without the VALUE flag, is
// silently ignored.
void CField::SetValue(double constant, int icomp, CFieldWorld& world, bool save) {
  if (icomp < 0 || icomp >= ncomp || (derivative_flags & VALUE) == 0) return;
  ValueDef def;
  def.kind = DEF_CONSTANT;
  def.constant = constant;
  ApplyDefinition(def, icomp, KIND_VALUE, 0.0, world);
  if (save) {
    // Definitions are stored kind by kind, ncomp entries each, and the first ncomp belong to the
    // values. That is why icomp alone is the index here.
    if (value_defs.size() < static_cast<std::size_t>(ncomp)) value_defs.resize(ncomp);
    value_defs[icomp] = def;
  } else if (static_cast<std::size_t>(icomp) < value_defs.size()) {
    // Without this, a definition saved earlier would overwrite the new numbers at the next
    // ReevaluateFieldValues.
    value_defs[icomp].kind = DEF_NONE;
  }
}

// The formula is applied with t = 0; later times come in through ReevaluateFieldValues if it was
// saved. When it does not compile, both the node values and the saved definitions stay as they
// were.
bool CField::SetValue(const std::string& expression, int icomp, CFieldWorld& world, bool save) {
  if (icomp < 0 || icomp >= ncomp || (derivative_flags & VALUE) == 0) return false;
  ValueDef def;
  def.kind = DEF_EXPRESSION;
  def.expression = expression;
  if (!ApplyDefinition(def, icomp, KIND_VALUE, 0.0, world)) return false;
  if (save) {
    if (value_defs.size() < static_cast<std::size_t>(ncomp)) value_defs.resize(ncomp);
    value_defs[icomp] = def;
  } else if (static_cast<std::size_t>(icomp) < value_defs.size()) {
    value_defs[icomp].kind = DEF_NONE;
  }
  return true;
}

void CField::FillRandom(CFieldWorld& world) {
  // The corner block decides: a field with bubble values alone also stops here.
  if (corner_block.value_node_ary == 0 || corner_block.value_seg == 0) {
    std::cout << Msg::kNoValueSegment << std::endl;
    std::cout << Msg::kValueSegmentLater << std::endl;
    return;
  }
  CRandom15 random(0);
  for (NodeConfig config : kConfigs) {
    const NodeBlock& block = GetNodeBlock(config);
    if (block.value_node_ary == 0 || block.value_seg == 0) continue;
    CNodeSegment values = world.NodeArrayOf(block.value_node_ary).GetSegment(block.value_seg);
    // Walks the whole segment rather than using ForEachValueNode, so in a partial block nodes
    // outside the field's elements are written too. Only component 0 is filled.
    for (unsigned i = 0; i < values.Size(); ++i) {
      // Maps a draw of 0 to -1.0, 16384 to 0.0 and 24576 to 0.5.
      values.SetValue(i, 0, random.Next() * (1.0 / 16384.0) - 1.0);
    }
  }
}

// Replays the saved definitions for the given time. Entries set to DEF_NONE leave their nodes
// unchanged, and formulas are compiled anew on each call.
void CField::ReevaluateFieldValues(double time, CFieldWorld& world) {
  // The test for zero components also guards the division below.
  if (is_derived || ncomp == 0) return;  // how a derived field follows its source is not defined
  // Number of kinds with a full set of definitions. With ncomp = 2, two entries make one set, so
  // only values are replayed; six make three sets, and velocity component 1 is entry 1*2+1 = 3.
  const std::size_t sets = value_defs.size() / static_cast<std::size_t>(ncomp);
  for (DerivativeKind kind : kDerivativeKinds) {
    if (static_cast<std::size_t>(kind) >= sets) break;
    if ((derivative_flags & FlagOf(kind)) == 0) continue;
    for (int c = 0; c < ncomp; ++c) ApplyDefinition(value_defs[kind * ncomp + c], c, kind, time, world);
  }
}

// Gives one range over the corner, edge and bubble blocks together. Both results are 0.0 when the
// component is negative or no node has a matching value.
void CField::ValueRange(double& min_value, double& max_value, const CFieldWorld& world, int icomp,
                        DerivativeFlag flags) const {
  min_value = 0.0;
  max_value = 0.0;
  bool found = false;
  if (icomp < 0) return;
  for (NodeConfig config : kConfigs) {
    const NodeBlock& block = GetNodeBlock(config);
    if (block.value_node_ary == 0) continue;
    const CNodeAry& na = world.NodeArrayOf(block.value_node_ary);
    unsigned id_seg = 0;
    // Each block settles on its first requested kind that is in use, so different blocks may
    // contribute different kinds when several flags are set.
    for (DerivativeKind kind : kDerivativeKinds) {
      const unsigned candidate = SegmentOfKind(block, kind);
      if ((flags & FlagOf(kind)) != 0 && candidate != 0 && na.IsSegmentId(candidate)) {
        id_seg = candidate;
        break;
      }
    }
    if (id_seg == 0) continue;
    const CNodeSegment values = na.GetSegment(id_seg);
    if (icomp >= values.len) continue;
    ForEachValueNode(config, world, [&](unsigned node) {
      const double v = values.GetValue(node, icomp);
      // The first value replaces the initial 0.0 in both results; values 3 and 5 thus give 3 to 5,
      // not 0 to 5.
      if (!found || v < min_value) min_value = v;
      if (!found || v > max_value) max_value = v;
      found = true;
    });
  }
}

}  // namespace Field
}  // namespace Fem
