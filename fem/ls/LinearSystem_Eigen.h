#ifndef TARNWICK_FEM_LS_LINEARSYSTEM_EIGEN_H
#define TARNWICK_FEM_LS_LINEARSYSTEM_EIGEN_H

#include <memory>
#include <vector>

#include "fem/ls/LinearSystem_Field.h"
#include "linsys/MassOperator.h"
#include "matvec/DiaMat_Blk.h"
#include "matvec/MatDia_BlkCrs.h"

namespace Fem {
namespace Ls {

// A field linear system that also carries a block-diagonal (lumped) mass
// matrix per segment, and the operations that turn K u = lambda M u into the
// standard problem of K~ = M^-1/2 K M^-1/2 and move vectors between the
// physical space (u) and the mass-scaled space (v = M^1/2 u).
//
// The mass operations work on every segment that has a mass matrix (the
// displacement field's corner nodes, and its edge nodes for quadratic
// elements): its mass matrix, its square block matrix, the coupling matrices
// to the other segments with mass, and its block of the chosen vector.
// Segments without a mass matrix are left as they are; with none at all each
// operation does nothing (and says so where it returns a result).
//
// With consistent mass (SetConsistentMass before AddFieldPattern) the system
// carries instead the full mass matrix M, block sparse with exactly K's
// pattern (a square matrix per segment, the coupling matrices between the
// field's segments), and no lumped mass: the problem K u = lambda M u is then
// solved as it is, with the matrix K - sigma M (ShiftByMass) and products
// with M (MultiplyMass, the solvers' IMassOperator); the lumped-mass
// operations above find no lumped mass and do nothing.
class CLinearSystem_Eigen : public CLinearSystem_Field, public LsSol::IMassOperator {
 public:
  CLinearSystem_Eigen() = default;
  ~CLinearSystem_Eigen() override;

  // ---- life cycle ----
  // The field system's Clear, then every mass matrix is released.
  void Clear() override;
  // The field system's BeginAssembly, then every mass matrix becomes 0.
  void BeginAssembly() override;
  // The field system's AddFieldPattern, then a zeroed mass matrix for each of
  // the field's corner, edge and bubble segments (as many blocks as its
  // update vector, same block length), stored at that segment's index. False
  // when the field pattern could not be added (no such field). With
  // consistent mass: zeroed copies of K's square matrices of those segments
  // and of K's coupling matrices between them instead.
  bool AddFieldPattern(unsigned id_field, const Field::CFieldWorld& world) override;

  // ---- consistent mass ----
  // Chooses the mass of the next AddFieldPattern calls: consistent (the full
  // element mass matrices are assembled) or lumped (block diagonal, the
  // default). Kept through Clear; the caller sets it before the pattern.
  void SetConsistentMass(bool consistent) { consistent_mass = consistent; }
  bool HasConsistentMass() const { return consistent_mass; }
  // The consistent mass matrices for assembly: segment (field, kind) with
  // itself, and the coupling (field, kind_row) x (field, kind_col),
  // kind_row != kind_col. They throw an int of value 0 when the field has no
  // such segment; a segment or coupling without consistent mass (the system
  // has lumped mass, or it was added past AddFieldPattern) is a programming
  // error that stops with the field, kinds and segments.
  MatVec::CMatDia_BlkCrs& ConsistentMassOf(unsigned id_field, int node_kind, const Field::CFieldWorld& world);
  MatVec::CMat_BlkCrs& ConsistentMassCouplingOf(unsigned id_field, int node_kind_row, int node_kind_col,
                                                const Field::CFieldWorld& world);
  // Read access by segment index; nullptr where there is none.
  const MatVec::CMatDia_BlkCrs* ConsistentMass(int iseg) const;
  const MatVec::CMat_BlkCrs* ConsistentMassCoupling(int iseg_row, int iseg_col) const;
  // K <- K - sigma M over every block of every segment and coupling with
  // consistent mass (the patterns are the same, so value by value). Nothing
  // without consistent mass.
  void ShiftByMass(double sigma);
  // True when every segment has a consistent mass whose diagonal entries are
  // all positive and finite (and there is at least one node).
  bool IsConsistentMassUsable() const;
  // Vector iv_y <- M * vector iv_x (consistent mass; segments without it give
  // 0). False, iv_y unchanged, for iv_x == iv_y.
  bool MultiplyMass(int iv_x, int iv_y) override;

  // The mass matrix of the field's segment of that node kind; throws an int of
  // value 0 when the field has no segment of that kind. A segment without a
  // mass matrix (added past this system's AddFieldPattern) is a programming
  // error: it stops with the field, kind and segment.
  MatVec::CDiaMat_Blk& MassMatrixOf(unsigned id_field, int node_kind, const Field::CFieldWorld& world);

  // ---- transformation to the standard problem ----
  // K_ii -= x for every diagonal entry of the square matrix of every segment
  // with mass (a negative x adds |x|).
  void ShiftDiagonal(double x);
  // With D = M^-1/2: every mass diagonal becomes D (1/sqrt(m) on the diagonal
  // entries of every block, off-diagonal entries untouched) and K becomes
  // D K D, block by block: the square matrices and the coupling matrices
  // between segments with mass. Block lengths 1, 2 and 3. False, nothing
  // changed, when no segment has mass, a segment with mass has no values or
  // another block length than its mass, or a diagonal mass entry is not
  // positive and finite (an empty, degenerate or inverted element would divide
  // by zero).
  bool ScaleByInverseSqrtMass();

  // ---- vectors ----
  // Copies the field's values of value_kind (VALUE, VELOCITY, ACCELERATION)
  // on every node of its corner, edge and bubble value node arrays into
  // vector iv (-1 residual, -2 update, k >= 0 temporary k): each kind into the
  // field's own segment of that kind, or, for a field outside the system (a
  // rigid mode on the mode field's nodes), the first segment of that kind.
  // False, nothing changed, when the world has no such field or it lacks
  // that kind on its corners, or a node block's node count or component count
  // does not fit its segment. True without copying when the system has no
  // segment.
  bool LoadVectorFromField(int iv, unsigned id_field, const Field::CFieldWorld& world, int value_kind);
  // The six rigid-body modes of the field's nodes at their current
  // coordinates, written straight into vectors iv_first .. iv_first + 5 (x, y,
  // z translation: a unit component; rotation about x: (0, -z, y), about y:
  // (z, 0, -x), about z: (-y, x, 0)) in each of the field's corner and edge
  // segments, the values that the expressions "1", "-z", "y", ... of rigid-mode
  // fields on those nodes give. A node without coordinates gets zeros. Block
  // length 3 only. False, nothing changed, when the world has no such field,
  // a vector id is out of range or a segment's block length is not 3. Reads
  // only the coordinates: no expression is evaluated and nothing allocated.
  bool LoadRigidModesFromCoordinates(int iv_first, unsigned id_field, const Field::CFieldWorld& world);
  // Block length 3: component c of every block i of vector iv is divided by
  // the mass block's entry (c, c), in every segment with mass; i.e. after
  // ScaleByInverseSqrtMass the vector is multiplied by M^1/2. Other block
  // lengths change nothing. True.
  bool DivideByMassDiagonal(int iv);
  // Every block of the update vector in a segment with mass is replaced by
  // (mass block) x (block), i.e. after ScaleByInverseSqrtMass multiplied by
  // M^-1/2. Block lengths 1, 2 and 3; other lengths change nothing. True.
  bool MultiplyByMassMatrix();

  // The mass matrix of segment iseg, or nullptr when it has none.
  const MatVec::CDiaMat_Blk* MassMatrix(int iseg) const;
  // The first segment's mass matrix, or nullptr when there is none.
  const MatVec::CDiaMat_Blk* FirstMassMatrix() const { return MassMatrix(0); }

 private:
  MatVec::CDiaMat_Blk* Mass(int iseg);

  // One mass matrix per segment, at the segment's index; null where a
  // segment has none. Owned.
  std::vector<std::unique_ptr<MatVec::CDiaMat_Blk>> dia_mass;
  bool consistent_mass = false;
  // Consistent mass: per segment its square matrix, per ordered pair of
  // segments their coupling ([row][col], null on the diagonal and where K has
  // none). Owned; empty with lumped mass.
  std::vector<std::unique_ptr<MatVec::CMatDia_BlkCrs>> mass_square;
  std::vector<std::vector<std::unique_ptr<MatVec::CMat_BlkCrs>>> mass_coupling;
};

}  // namespace Ls
}  // namespace Fem

#endif
