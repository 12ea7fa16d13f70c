#ifndef TARNWICK_FEM_LS_LINEARSYSTEM_FIELD_H
#define TARNWICK_FEM_LS_LINEARSYSTEM_FIELD_H

#include <vector>

#include "fem/ls/LinearSystem_Eqn.h"
#include "linsys/LinearSystem.h"
#include "linsys/LinearSystem_Sol.h"
#include "matvec/CrsPattern.h"

namespace Fem {
namespace Field {
class CFieldWorld;
}  // namespace Field

namespace Ls {

// One segment of a field linear system: the nodes of one kind (CORNER, EDGE,
// BUBBLE) of a field. Entry i of the field system describes segment i of its
// block system.
struct CFieldSegment {
  unsigned id_field;           // the field, or its parent when it has one
  unsigned id_field_combined;  // a second field sharing the segment (0: none)
  int node_kind;               // CORNER, EDGE or BUBBLE
  int nblk;                    // nodes of the node array
  int len;                     // degrees of freedom per node (both fields' for a combined segment)
};

// Pattern transpose: the n rows of p^T (n = node count of the column
// segment). Row c of the result lists, ascending, the rows r of p that hold
// column c; columns of p at or beyond n are dropped.
MatVec::CCrsPattern TransposePattern(const MatVec::CCrsPattern& p, unsigned n);

// A linear system whose segments are the node sets of fields of a CFieldWorld.
// It maps (field, node kind) to a segment of an embedded LsSol::CLinearSystem,
// builds the segment matrices' patterns from the element arrays the field
// lives on, hands matrices and residuals to element assembly
// (ILinearSystem_Eqn) and adds the solution back into the field's values.
// Every solver operation is forwarded to the embedded system, so a solver runs
// on this object directly.
//
// Life cycle: Clear -> Add*Pattern -> BeginAssembly -> assembly through
// DiagonalMatrix / ResidualVector -> EndAssembly -> solve -> AddUpdateToField.
// Segments are only appended: adding a field twice without Clear makes a
// second, unrelated segment.
class CLinearSystem_Field : public LsSol::ILinearSystem_Sol, public Eqn::ILinearSystem_Eqn {
 public:
  CLinearSystem_Field() = default;
  CLinearSystem_Field(const CLinearSystem_Field&) = delete;
  CLinearSystem_Field& operator=(const CLinearSystem_Field&) = delete;
  ~CLinearSystem_Field() override;

  // ---- solver operations, forwarded to the block system ----
  unsigned GetTmpVectorCount() const override;
  bool ResizeTmpVectors(unsigned n) override;
  double Dot(int iv1, int iv2) override;
  bool Copy(int iv_from, int iv_to) override;
  bool Scale(double alpha, int iv) override;
  bool AddScaled(double alpha, int iv_x, int iv_y) override;
  bool MultiplyAdd(double alpha, int iv_x, double beta, int iv_y) override;

  // ---- life cycle ----
  // Empties the block system and the segment list.
  virtual void Clear();
  // Zeroes every matrix value, the residuals and the updates.
  virtual void BeginAssembly();
  // Applies the boundary conditions; returns the residual norm (0.0 when empty).
  virtual double EndAssembly();

  // ---- patterns ----
  // Couples field id_field with a second field already given to the system
  // (a multiplier field on part of the elements, say): the first field's
  // corner (and bubble) segments with their own patterns, and coupling
  // matrices to the second field's corner and bubble segments through the
  // element arrays both live on. An array of the second field that contains
  // one of the first (as the coordinate node array records) prints
  // "ea : <id> is included in <id>", and the Japanese "not implemented" line
  // (kMsgNotImplementedJa) when the second field covers only part of its
  // corner node array; the pattern is added either way. False (nothing
  // changed) when either field is missing.
  virtual bool AddFieldPairPattern(unsigned id_field, unsigned id_field_other, const Field::CFieldWorld& world);
  // One segment per node kind the field has values on, created in the order
  // bubble, edge, corner, keyed by the parent field when there is one; then for
  // every element array of the field its node-to-node patterns: each kind with
  // itself, and corner-bubble, corner-edge, edge-bubble in both directions.
  // False (nothing changed) when the world has no such field.
  virtual bool AddFieldPattern(unsigned id_field, const Field::CFieldWorld& world);
  // Two fields on the same corner node array sharing one segment whose blocks
  // hold the first field's components, then the second's. Prints
  // "AddPattern Combined    (CLinearSystem)". False (nothing changed) when a
  // field is missing, their corner node arrays differ, they do not live on the
  // same element arrays with the same interpolation and corner segments, or
  // the first has no corner values or also edge or bubble values (the last
  // prints the field's node arrays and "Error!-->Not Implimented!").
  virtual bool AddCombinedFieldPattern(unsigned id_field, unsigned id_field_other, const Field::CFieldWorld& world);
  // No meaning in this system: 0.0.
  virtual double QueryValue(int what);

  // ---- solution back into the fields ----
  // Adds the update vector (id -2) into the field's values of value_kind
  // (VALUE, VELOCITY or ACCELERATION) on its corner, bubble and edge nodes.
  // The second field of a combined segment takes the components after the
  // first field's. False (nothing changed) when the world has no such field,
  // the field lacks that value kind, or a node array of the field has no
  // segment here.
  virtual bool AddUpdateToField(unsigned id_field, Field::CFieldWorld& world, int value_kind);
  // Corner nodes only: the three components of each node are a rotation
  // vector (axis times angle in radians, see fem/ls/RotationVector.h), and the
  // update block's components 0-2 (3-5 for the second field of a combined
  // segment) an increment of the same kind; each node's value becomes the
  // rotation vector of R(increment) * R(current), the increment composed on
  // the left. False (nothing changed) as AddUpdateToField, and when the field
  // does not have three components.
  virtual bool AddRotationUpdateToField(unsigned id_field, Field::CFieldWorld& world, int value_kind);

  // ---- matrices and residuals for assembly (ILinearSystem_Eqn) ----
  // Each throws an int of value 0 when the field has no segment of that kind
  // here (OffDiagonalMatrix also when both name the same segment). A matrix
  // asked for before AddFieldPattern made its pattern is a programming error:
  // it stops with the field, kind and segments.
  MatVec::CMatDia_BlkCrs& DiagonalMatrix(unsigned id_field, int node_kind, const Field::CFieldWorld& world) override;
  MatVec::CMat_BlkCrs& OffDiagonalMatrix(unsigned id_field_row, int node_kind_row, unsigned id_field_col,
                                         int node_kind_col, const Field::CFieldWorld& world) override;
  MatVec::CVector_Blk& ResidualVector(unsigned id_field, int node_kind, const Field::CFieldWorld& world) override;

  // ---- segments ----
  // Index of the segment of (field, node kind): the field is replaced by its
  // parent when it has one, then the first record of that kind naming it as
  // first or combined field is taken. -1 when the world has no such field or
  // there is no such segment.
  int FindSegment(unsigned id_field, int node_kind, const Field::CFieldWorld& world) const;
  // Appends a segment of record.nblk nodes with record.len dofs to the block
  // system and the record to the list; returns the new index. It never looks
  // for an existing equal record.
  int AddFieldSegment(const CFieldSegment& record);
  const std::vector<CFieldSegment>& FieldSegments() const { return field_segments; }

  // The block system itself: what the preconditioners and the inverse
  // iteration work on.
  LsSol::CLinearSystem& SolverSystem() { return system; }
  const LsSol::CLinearSystem& SolverSystem() const { return system; }

 private:
  // Segment index of (field, kind), or throws the int 0.
  int SegmentOrThrow(unsigned id_field, int node_kind, const Field::CFieldWorld& world) const;
  // The pattern of segment a against segment b of an element array, plus its
  // transpose, as the coupling matrices (s_a, s_b) and (s_b, s_a).
  void AddCouplingPatterns(const MatVec::CCrsPattern& pattern, int iseg_row, int iseg_col);

  std::vector<CFieldSegment> field_segments;  // entry i describes segment i of system
  LsSol::CLinearSystem system;
};

}  // namespace Ls
}  // namespace Fem

#endif
