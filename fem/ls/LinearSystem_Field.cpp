/*
 * Maps fields and their node kinds onto the numbered segments of a block linear system and carries
 * the solution back to the nodes. The pattern methods create segments for a field's node arrays
 * and then derive from its element arrays which nodes couple. Segments are recorded in
 * field_segments in the order in which the system numbers them, so a position found by FindSegment
 * serves directly as segment number. Assembly fetches matrices and residuals by field and kind,
 * which needs the patterns to be there already. After the solve, the update vectors are added to
 * the node values or composed with them as rotations.
 */
#include "fem/ls/LinearSystem_Field.h"

#include <algorithm>
#include <cassert>
#include <iostream>
#include <string>

#include "com/Assert.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/RotationVector.h"
#include "linsys/Messages.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace Fem {
namespace Ls {

using Field::BUBBLE;
using Field::CORNER;
using Field::EDGE;

namespace {

// The field a segment record is keyed by: its parent when it has one.
unsigned SegmentKey(const Field::CField& field, unsigned id_field) {
  // Fields with the same parent thus share one set of segments: field 7 with parent 3 is looked up
  // under 3, as is field 3 itself if it has no parent.
  return field.ParentFieldId() != 0 ? field.ParentFieldId() : id_field;
}

// The node segment of a field's block holding value_kind (VALUE, VELOCITY,
// ACCELERATION); 0 when the field does not carry it there.
unsigned ValueSegmentOfKind(const Field::NodeBlock& block, int value_kind) {
  // Exactly one kind is expected; a combination of kinds falls to the default and gives 0, which
  // CollectUpdateTargets refuses.
  switch (value_kind) {
    case Field::VALUE: return block.value_seg;
    case Field::VELOCITY: return block.velocity_seg;
    case Field::ACCELERATION: return block.accel_seg;
    default: return 0;
  }
}

// The matrices handed out for assembly exist once AddFieldPattern made their
// pattern; asking before that is an error of the calling code: stop and show
// which matrix it was.
void CheckPatternAdded(bool added, unsigned id_field, int node_kind, int iseg_row, int iseg_col, int line) {
  // The line number comes from the accessor that asked, so the message points there and not to
  // this helper. The accessors dereference their pointer right after this call and rely on
  // AssertionFailed not returning.
  if (added) return;
  Com::AssertionFailed(__FILE__, line, "the matrix has a pattern (AddFieldPattern first)",
                       "field " + std::to_string(id_field) + ", node kind " + std::to_string(node_kind) +
                           ", segments " + std::to_string(iseg_row) + " x " + std::to_string(iseg_col));
}

}  // namespace

// Builds the column-to-row view of a pattern by counting, without sorting. For rows {0, 2} and {2}
// with n = 3 the counts give index 0, 1, 1, 3 and the array becomes 0, 0, 1: column 0 is used by
// row 0, column 1 by none, column 2 by rows 0 and 1.
MatVec::CCrsPattern TransposePattern(const MatVec::CCrsPattern& p, unsigned n) {
  MatVec::CCrsPattern t;
  t.size = n;
  // 1. Count the entries of every row of p^T at position c + 1.
  t.index.assign(n + 1, 0);
  // An empty pattern need not have an index entry to read, so its size is tested first.
  const unsigned nnz = p.size == 0 ? 0 : p.index[p.size];
  for (unsigned k = 0; k < nnz; ++k) {
    // Columns from n on are dropped. The filling loop applies the same test; the two must agree,
    // or the filled entries would not match the space counted here.
    if (p.array[k] < n) ++t.index[p.array[k] + 1];
  }
  // The running sum turns the counts, stored one place further on, into the start of each row.
  for (unsigned c = 0; c < n; ++c) t.index[c + 1] += t.index[c];
  // 2. Walk p's rows in order, so every row of p^T comes out ascending.
  t.array.resize(t.index[n]);
  // The next free position of every row of the result. The last index entry is left out, as it
  // marks the end and starts no row.
  std::vector<unsigned> fill(t.index.begin(), t.index.end() - 1);
  for (unsigned r = 0; r < p.size; ++r) {
    for (unsigned k = p.index[r]; k < p.index[r + 1]; ++k) {
      const unsigned c = p.array[k];
      if (c < n) t.array[fill[c]++] = r;
    }
  }
  return t;
}

CLinearSystem_Field::~CLinearSystem_Field() = default;

// ---------------------------------------------------------------------------
// Solver operations: the block system does the work.

unsigned CLinearSystem_Field::GetTmpVectorCount() const { return system.GetTmpVectorCount(); }
bool CLinearSystem_Field::ResizeTmpVectors(unsigned n) { return system.ResizeTmpVectors(n); }
double CLinearSystem_Field::Dot(int iv1, int iv2) { return system.Dot(iv1, iv2); }
bool CLinearSystem_Field::Copy(int iv_from, int iv_to) { return system.Copy(iv_from, iv_to); }
bool CLinearSystem_Field::Scale(double alpha, int iv) { return system.Scale(alpha, iv); }
bool CLinearSystem_Field::AddScaled(double alpha, int iv_x, int iv_y) { return system.AddScaled(alpha, iv_x, iv_y); }
bool CLinearSystem_Field::MultiplyAdd(double alpha, int iv_x, double beta, int iv_y) {
  return system.MultiplyAdd(alpha, iv_x, beta, iv_y);
}

// ---------------------------------------------------------------------------
// Life cycle

void CLinearSystem_Field::Clear() {
  // Both lists are emptied together. If the records stayed behind, the next new segment would get
  // number 0 in the system but a later place in field_segments.
  system.Clear();
  field_segments.clear();
}

void CLinearSystem_Field::BeginAssembly() { system.BeginAssembly(); }

double CLinearSystem_Field::EndAssembly() { return system.EndAssembly(); }

double CLinearSystem_Field::QueryValue(int) { return 0.0; }

// ---------------------------------------------------------------------------
// Segments

int CLinearSystem_Field::FindSegment(unsigned id_field, int node_kind, const Field::CFieldWorld& world) const {
  // A linear search in which the first match wins. A record matches through either of its two ids,
  // so a combined corner segment of fields 2 and 5 is found for both. An unknown field and a kind
  // without a segment both give -1.
  if (!world.HasField(id_field)) return -1;
  const unsigned key = SegmentKey(world.GetField(id_field), id_field);
  for (size_t i = 0; i < field_segments.size(); ++i) {
    const CFieldSegment& rec = field_segments[i];
    if (rec.node_kind != node_kind) continue;
    if (rec.id_field == key || rec.id_field_combined == key) return static_cast<int>(i);
  }
  return -1;
}

// The one place where segments are made. The system's list and field_segments must grow in step,
// because the rest of the class uses one index for both; the assertion checks that after each
// addition.
int CLinearSystem_Field::AddFieldSegment(const CFieldSegment& record) {
  const int iseg = system.AddSegment(record.nblk, record.len);
  field_segments.push_back(record);
  assert(iseg + 1 == static_cast<int>(field_segments.size()));
  return iseg;
}

// Turns the -1 of FindSegment into the int 0 that the assembly interface announces, so callers can
// tell a missing segment from a missing pattern, which goes to AssertionFailed.
int CLinearSystem_Field::SegmentOrThrow(unsigned id_field, int node_kind, const Field::CFieldWorld& world) const {
  const int iseg = FindSegment(id_field, node_kind, world);
  if (iseg < 0) throw 0;
  return iseg;
}

MatVec::CMatDia_BlkCrs& CLinearSystem_Field::DiagonalMatrix(unsigned id_field, int node_kind,
                                                            const Field::CFieldWorld& world) {
  const int iseg = SegmentOrThrow(id_field, node_kind, world);
  // The pointer is null as long as no square pattern was added for the segment, even though the
  // segment itself exists.
  MatVec::CMatDia_BlkCrs* m = system.DiagonalMatrixPtr(iseg);
  CheckPatternAdded(m != nullptr, id_field, node_kind, iseg, iseg, __LINE__);
  return *m;
}

MatVec::CMat_BlkCrs& CLinearSystem_Field::OffDiagonalMatrix(unsigned id_field_row, int node_kind_row,
                                                            unsigned id_field_col, int node_kind_col,
                                                            const Field::CFieldWorld& world) {
  const int iseg_row = SegmentOrThrow(id_field_row, node_kind_row, world);
  const int iseg_col = SegmentOrThrow(id_field_col, node_kind_col, world);
  // Two different fields can arrive here as well: those of a combined pattern share one segment,
  // and their coupling lies inside the blocks of its square matrix.
  if (iseg_row == iseg_col) throw 0;  // the square matrix is DiagonalMatrix
  MatVec::CMat_BlkCrs* m = system.OffDiagonalMatrixPtr(iseg_row, iseg_col);
  CheckPatternAdded(m != nullptr, id_field_row, node_kind_row, iseg_row, iseg_col, __LINE__);
  return *m;
}

// Needs only the segment, not a pattern, so there is no check as for the matrices.
MatVec::CVector_Blk& CLinearSystem_Field::ResidualVector(unsigned id_field, int node_kind,
                                                         const Field::CFieldWorld& world) {
  return system.ResidualVector(SegmentOrThrow(id_field, node_kind, world));
}

// ---------------------------------------------------------------------------
// Patterns

void CLinearSystem_Field::AddCouplingPatterns(const MatVec::CCrsPattern& pattern, int iseg_row, int iseg_col) {
  if (iseg_row == iseg_col) return;  // one segment: the square pattern covers it
  system.AddOffDiagonalPattern(iseg_row, iseg_col, pattern);
  // The pattern's columns are nodes of the column segment, so its block count is the number of
  // rows of the transpose. Adding both directions here means that callers name each pair of
  // segments only once.
  const unsigned ncol = static_cast<unsigned>(system.Segment(iseg_col).nblk);
  system.AddOffDiagonalPattern(iseg_col, iseg_row, TransposePattern(pattern, ncol));
}

// Every reason to return false is tested before the first segment is made, so a refusal leaves the
// system unchanged. All segments are created before any pattern, because a coupling needs the
// numbers of both its segments.
bool CLinearSystem_Field::AddFieldPattern(unsigned id_field, const Field::CFieldWorld& world) {
  // 1. - 2. The field, its key and its dofs per node.
  if (!world.HasField(id_field)) return false;
  const Field::CField& field = world.GetField(id_field);
  const unsigned key = SegmentKey(field, id_field);
  const int len = field.ComponentCount();
  if (len < 1) return false;  // a field without values has nothing to solve for

  // 3. Segments in the order bubble, edge, corner.
  int iseg_bubble = -1;
  int iseg_edge = -1;
  int iseg_corner = -1;
  // The order fixes the segment numbers: in an empty system a field with all three kinds gets
  // bubble 0, edge 1 and corner 2, while one with corner nodes alone gets corner 0. Code that
  // addresses segments by number depends on this.
  for (Field::NodeConfig kind : {Field::BUBBLE, Field::EDGE, Field::CORNER}) {
    const unsigned id_na = field.GetNodeBlock(kind).value_node_ary;
    if (id_na == 0) continue;
    // Every node of the array gets a block, whether or not an element uses it, so node numbers can
    // serve as block numbers without a map.
    const int nnode = static_cast<int>(world.NodeArrayOf(id_na).Size());
    const int iseg = AddFieldSegment(CFieldSegment{key, 0, kind, nnode, len});
    (kind == BUBBLE ? iseg_bubble : kind == EDGE ? iseg_edge : iseg_corner) = iseg;
  }

  // 4. The patterns of every element array the field lives on.
  for (unsigned id_ea : field.GetElemAryIds()) {
    const Field::CElemAry& ea = world.ElemArrayOf(id_ea);
    // An id of 0 means that the kind takes no part in this element array, either because the field
    // has no such segment or because the array has no such nodes. The tests below then leave out
    // its patterns.
    const unsigned es_corner = iseg_corner < 0 ? 0 : field.ElemSegmentId(id_ea, CORNER, true, world);
    const unsigned es_edge = iseg_edge < 0 ? 0 : field.ElemSegmentId(id_ea, EDGE, true, world);
    const unsigned es_bubble = iseg_bubble < 0 ? 0 : field.ElemSegmentId(id_ea, BUBBLE, true, world);
    MatVec::CCrsPattern pattern;
    // Each pair of kinds appears once below, since AddCouplingPatterns adds the reverse direction
    // too. An array with all three kinds yields three square patterns and six coupling patterns.
    if (es_corner != 0) {
      ea.MakePattern(es_corner, pattern);
      system.AddDiagonalPattern(iseg_corner, pattern);
      if (es_bubble != 0) {
        ea.MakePattern(es_corner, es_bubble, pattern);
        AddCouplingPatterns(pattern, iseg_corner, iseg_bubble);
      }
      if (es_edge != 0) {
        ea.MakePattern(es_corner, es_edge, pattern);
        AddCouplingPatterns(pattern, iseg_corner, iseg_edge);
      }
    }
    if (es_edge != 0) {
      ea.MakePattern(es_edge, pattern);
      system.AddDiagonalPattern(iseg_edge, pattern);
      if (es_bubble != 0) {
        ea.MakePattern(es_edge, es_bubble, pattern);
        AddCouplingPatterns(pattern, iseg_edge, iseg_bubble);
      }
    }
    if (es_bubble != 0) {
      ea.MakePattern(es_bubble, pattern);
      system.AddDiagonalPattern(iseg_bubble, pattern);
    }
  }
  return true;
}

// Puts two fields on the same corner nodes into one segment whose blocks hold the first field's
// components followed by the second's: 2 and 1 components give blocks of length 3, with the second
// field at component 2. All conditions are tested before the segment is made, so false leaves the
// system unchanged.
bool CLinearSystem_Field::AddCombinedFieldPattern(unsigned id_field, unsigned id_field_other,
                                                  const Field::CFieldWorld& world) {
  // 1. - 2.
  std::cout << LsSol::kMsgAddPatternCombined << std::endl;
  if (!world.HasField(id_field) || !world.HasField(id_field_other)) return false;
  const Field::CField& first = world.GetField(id_field);
  const Field::CField& second = world.GetField(id_field_other);
  const unsigned id_na = first.GetNodeBlock(CORNER).value_node_ary;
  // One block per node can hold both fields only if they number their nodes alike, hence the same
  // node array.
  if (id_na != second.GetNodeBlock(CORNER).value_node_ary) return false;

  // 3. Only corner values can share a segment.
  const std::vector<unsigned> arrays = first.GetElemAryIds();
  bool has_corner = false;
  bool has_other = false;
  for (unsigned id_ea : arrays) {
    // One array with corner values is enough, but a single array with edge or bubble values rules
    // the combination out.
    if (first.ElemSegmentId(id_ea, CORNER, true, world) != 0) has_corner = true;
    if (first.ElemSegmentId(id_ea, EDGE, true, world) != 0 || first.ElemSegmentId(id_ea, BUBBLE, true, world) != 0) {
      has_other = true;
    }
  }
  // The messages print what the decision was based on: the corner array with the corner flag, then
  // the bubble and edge arrays of the first field.
  if (id_na == 0 || !has_corner || has_other) {
    std::cout << LsSol::kMsgCombinedCorner << id_na << " " << (has_corner ? 1 : 0) << std::endl;
    std::cout << LsSol::kMsgCombinedBubble << first.GetNodeBlock(BUBBLE).value_node_ary << std::endl;
    std::cout << LsSol::kMsgCombinedEdge << first.GetNodeBlock(EDGE).value_node_ary << std::endl;
    std::cout << LsSol::kMsgCombinedNotImplemented << std::endl;
    return false;
  }

  // 4. The same arrays, interpolation and corner segments.
  if (arrays != second.GetElemAryIds()) return false;
  // With equal interpolation and equal corner segments in every array, an element touches the same
  // nodes for both fields, so one pattern describes both.
  for (unsigned id_ea : arrays) {
    if (first.InterpolationKind(id_ea, world) != second.InterpolationKind(id_ea, world)) return false;
    if (first.ElemSegmentId(id_ea, CORNER, true, world) != second.ElemSegmentId(id_ea, CORNER, true, world)) {
      return false;
    }
  }
  const int len = first.ComponentCount() + second.ComponentCount();
  if (first.ComponentCount() < 1 || second.ComponentCount() < 1) return false;

  // 5. One segment, the first field's corner patterns.
  const int nnode = static_cast<int>(world.NodeArrayOf(id_na).Size());
  // Recording both ids lets FindSegment lead either field here. Coupling between the two fields
  // needs no pattern of its own, because it lies inside the blocks.
  const int iseg = AddFieldSegment(CFieldSegment{id_field, id_field_other, CORNER, nnode, len});
  for (unsigned id_ea : arrays) {
    MatVec::CCrsPattern pattern;
    world.ElemArrayOf(id_ea).MakePattern(first.ElemSegmentId(id_ea, CORNER, true, world), pattern);
    system.AddDiagonalPattern(iseg, pattern);
  }
  return true;
}

// Adds segments for the first field only and couples them to segments that the second field
// already has. The second field therefore has to be added first: if its segments are not found,
// the couplings are left out and the result is still true.
bool CLinearSystem_Field::AddFieldPairPattern(unsigned id_field, unsigned id_field_other,
                                              const Field::CFieldWorld& world) {
  // 1. The first field's corner and bubble segments.
  if (!world.HasField(id_field) || !world.HasField(id_field_other)) return false;
  const Field::CField& first = world.GetField(id_field);
  const Field::CField& second = world.GetField(id_field_other);
  const unsigned key = SegmentKey(first, id_field);
  const int len = first.ComponentCount();
  if (len < 1) return false;
  int iseg_corner = -1;
  int iseg_bubble = -1;
  for (Field::NodeConfig kind : {Field::CORNER, Field::BUBBLE}) {
    const unsigned id_na = first.GetNodeBlock(kind).value_node_ary;
    if (id_na == 0) continue;
    const int nnode = static_cast<int>(world.NodeArrayOf(id_na).Size());
    (kind == CORNER ? iseg_corner : iseg_bubble) = AddFieldSegment(CFieldSegment{key, 0, kind, nnode, len});
  }
  // Either number may be -1, and each coupling below tests the one it needs. No segment is created
  // for the second field here.
  const int iseg_other_corner = FindSegment(id_field_other, CORNER, world);
  const int iseg_other_bubble = FindSegment(id_field_other, BUBBLE, world);

  // 2. Corner patterns and the couplings through the arrays both fields share
  //    or through an array of the second field that contains one of the first.
  const unsigned id_coord_na = first.GetNodeBlock(CORNER).coord_node_ary;
  // Comparing element arrays with one another works through the list of users kept by the
  // coordinate node array, so both fields must have their corners on the same one.
  if (iseg_corner >= 0 && id_coord_na != 0 && id_coord_na == second.GetNodeBlock(CORNER).coord_node_ary) {
    const Field::CNodeAry& coord_na = world.NodeArrayOf(id_coord_na);
    const std::vector<Field::CNodeAry::CElemSegUser>& users = coord_na.ElemSegUsers();
    for (unsigned id_ea : first.GetElemAryIds()) {
      const unsigned es_corner = first.ElemSegmentId(id_ea, CORNER, true, world);
      if (es_corner == 0) continue;
      const Field::CElemAry& ea = world.ElemArrayOf(id_ea);
      MatVec::CCrsPattern pattern;
      ea.MakePattern(es_corner, pattern);
      system.AddDiagonalPattern(iseg_corner, pattern);
      // The position of this array's coordinate segment in the list of users, needed to look for
      // it among the arrays that another one includes.
      const unsigned user = coord_na.FindElemSegUser(id_ea, first.ElemSegmentId(id_ea, CORNER, false, world));
      for (unsigned id_ea_other : second.GetElemAryIds()) {
        // On the same element array the two fields couple element by element, and no inclusion has
        // to be looked up.
        if (id_ea_other == id_ea) {
          // Two-segment patterns keep a node's own number: a node couples
          // with the second field's value on the same node.
          const unsigned es_other_corner = second.ElemSegmentId(id_ea, CORNER, true, world);
          if (iseg_other_corner >= 0 && es_other_corner != 0) {
            ea.MakePattern(es_corner, es_other_corner, pattern);
            AddCouplingPatterns(pattern, iseg_corner, iseg_other_corner);
          }
          const unsigned es_other_bubble = second.ElemSegmentId(id_ea, BUBBLE, true, world);
          if (iseg_other_bubble >= 0 && es_other_bubble != 0) {
            ea.MakePattern(es_corner, es_other_bubble, pattern);
            AddCouplingPatterns(pattern, iseg_corner, iseg_other_bubble);
          }
          continue;
        }
        const unsigned user_other =
            coord_na.FindElemSegUser(id_ea_other, second.ElemSegmentId(id_ea_other, CORNER, false, world));
        // A position outside the list means that the array is not registered as a user; it is
        // tested before the list is indexed.
        if (user >= users.size() || user_other >= users.size()) continue;
        // The direction matters: the first field's array has to be included in the second's. If
        // users[4] lists 1 among its included ids, user 1 couples with the field on user 4, but
        // not the other way round.
        const std::vector<unsigned>& included = users[user_other].included_ids;
        if (std::find(included.begin(), included.end(), user) == included.end()) continue;
        std::cout << LsSol::kMsgElemAryPrefix << id_ea << LsSol::kMsgIsIncludedIn << id_ea_other << std::endl;
        if (second.GetNodeBlock(CORNER).value_partial) std::cout << LsSol::kMsgNotImplementedJa << std::endl;
        // The first array's value nodes against their coordinate nodes, which
        // number the second field's corner values.
        if (iseg_other_corner >= 0) {
          ea.MakePattern(es_corner, first.ElemSegmentId(id_ea, CORNER, false, world), pattern);
          AddCouplingPatterns(pattern, iseg_corner, iseg_other_corner);
        }
      }
    }
  }

  // 3. Bubble patterns and their coupling to the second field's corners.
  if (iseg_bubble >= 0) {
    // Bubble nodes couple only through an element array that carries both fields; there is no
    // search for including arrays as there is for the corners.
    for (unsigned id_ea : first.GetElemAryIds()) {
      const unsigned es_bubble = first.ElemSegmentId(id_ea, BUBBLE, true, world);
      if (es_bubble == 0) continue;
      const Field::CElemAry& ea = world.ElemArrayOf(id_ea);
      MatVec::CCrsPattern pattern;
      ea.MakePattern(es_bubble, pattern);
      system.AddDiagonalPattern(iseg_bubble, pattern);
      // Asks the second field about an array of the first; 0 means that it has no corner values
      // there and nothing couples.
      const unsigned es_other_corner = second.ElemSegmentId(id_ea, CORNER, true, world);
      if (iseg_other_corner >= 0 && es_other_corner != 0) {
        ea.MakePattern(es_bubble, es_other_corner, pattern);
        AddCouplingPatterns(pattern, iseg_bubble, iseg_other_corner);
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Solution back into the fields

namespace {

// One node array of a field and the segment of the system it is solved in.
struct CUpdateTarget {
  // Holds ids instead of pointers, so collecting the targets touches no node values; the writing
  // is left to the callers.
  unsigned id_node_ary;
  unsigned id_node_seg;
  int iseg;
  int first_comp;  // where the field's components start in a block
};

// At most one target per node kind (corner, bubble, edge), on the stack: the
// idle pass publishes through here and allocates nothing.
struct CUpdateTargets {
  // The first count entries are valid, the rest are uninitialized. push_back does not check for
  // room and relies on CollectUpdateTargets visiting three kinds; front needs at least one entry.
  CUpdateTarget items[3];
  int count = 0;
  const CUpdateTarget* begin() const { return items; }
  const CUpdateTarget* end() const { return items + count; }
  bool empty() const { return count == 0; }
  const CUpdateTarget& front() const { return items[0]; }
  void push_back(const CUpdateTarget& t) { items[count++] = t; }
};

// Collects, in the order corner, bubble, edge, where the update of each of the
// field's node arrays goes; false when one of them cannot take it.
bool CollectUpdateTargets(const CLinearSystem_Field& ls, unsigned id_field, const Field::CFieldWorld& world,
                          int value_kind, CUpdateTargets& targets) {
  // Only reads, so a false result means that no field value has changed; the targets may be partly
  // filled then and are not to be used. A field without value arrays gives true with no targets.
  if (!world.HasField(id_field)) return false;
  const Field::CField& field = world.GetField(id_field);
  const unsigned key = SegmentKey(field, id_field);
  for (Field::NodeConfig kind : {Field::CORNER, Field::BUBBLE, Field::EDGE}) {
    const Field::NodeBlock& block = field.GetNodeBlock(kind);
    if (block.value_node_ary == 0) continue;
    const int iseg = ls.FindSegment(id_field, kind, world);
    const unsigned id_seg = ValueSegmentOfKind(block, value_kind);
    // A kind with values but without a segment makes the whole update fail, so a field is never
    // updated on only some of its node kinds.
    if (iseg < 0 || id_seg == 0) return false;
    const Field::CNodeAry& na = world.NodeArrayOf(block.value_node_ary);
    if (!na.IsSegmentId(id_seg)) return false;
    const CFieldSegment& rec = ls.FieldSegments()[iseg];
    // The second field of a combined segment follows the first's components.
    const int first_comp = (kind == CORNER && rec.id_field != key) ? rec.len - field.ComponentCount() : 0;
    // The values written must lie inside the block: in a combined block of length 3 a second field
    // with one component starts at 2, and 2 + 1 just fits. The node count must match as well,
    // because nodes and blocks are paired by number.
    const int seg_len = na.GetSegment(id_seg).len;
    if (rec.nblk != static_cast<int>(na.Size()) || first_comp < 0 || first_comp + seg_len > rec.len) {
      return false;
    }
    targets.push_back(CUpdateTarget{block.value_node_ary, id_seg, iseg, first_comp});
  }
  return true;
}

}  // namespace

// Adds the update in full (factor 1) to the values already there, so a second call with the same
// solution adds it again. All targets are checked before the first one is written.
bool CLinearSystem_Field::AddUpdateToField(unsigned id_field, Field::CFieldWorld& world, int value_kind) {
  CUpdateTargets targets;
  if (!CollectUpdateTargets(*this, id_field, world, value_kind, targets)) return false;
  for (const CUpdateTarget& t : targets) {
    world.NodeArrayOf(t.id_node_ary).AddToSegment(t.id_node_seg, system.UpdateVector(t.iseg), 1.0, t.first_comp);
  }
  return true;
}

// Finite rotations cannot be combined by adding their vectors, so each node's update is composed
// with its present rotation. Only the corner nodes are changed, yet bubble and edge arrays must
// also pass the collection if the field has them.
bool CLinearSystem_Field::AddRotationUpdateToField(unsigned id_field, Field::CFieldWorld& world, int value_kind) {
  CUpdateTargets targets;
  if (!CollectUpdateTargets(*this, id_field, world, value_kind, targets)) return false;
  // Without corner values the first target would be a bubble or edge array, so front may be taken
  // for the corner only after this test.
  if (targets.empty() || world.GetField(id_field).GetNodeBlock(CORNER).value_node_ary == 0) return false;
  const CUpdateTarget& t = targets.front();  // the corner nodes come first
  Field::CNodeSegment seg = world.NodeArrayOf(t.id_node_ary).GetSegment(t.id_node_seg);
  // A rotation vector has three components; other lengths are refused before any node is changed.
  if (seg.len != 3) return false;
  const MatVec::CVector_Blk& update = system.UpdateVector(t.iseg);
  for (unsigned inode = 0; inode < seg.Size(); ++inode) {
    double current[3];
    seg.GetValues(inode, current);
    double composed[3];
    // The update goes in first and the present rotation second, and the order counts because
    // rotations do not commute. The offset first_comp skips the first field's components in a
    // combined block. The result goes to its own array, so no component is overwritten while it is
    // still needed.
    ComposeRotationVectors(update.Block(static_cast<int>(inode)) + t.first_comp, current, composed);
    for (int k = 0; k < 3; ++k) seg.SetValue(inode, k, composed[k]);
  }
  return true;
}

}  // namespace Ls
}  // namespace Fem
