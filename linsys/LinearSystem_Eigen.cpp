/*
 * Adds a lumped mass matrix to the field linear system and uses it to turn K x = lambda M x into a
 * standard eigenproblem. AddFieldPattern creates the mass for a field's corner segment,
 * BeginAssembly zeroes it, and ScaleByInverseSqrtMass then replaces K by D K D and the mass by D =
 * M^-1/2. The later mass operations use whatever the mass holds at that moment, so their meaning
 * depends on whether the scaling has run. The scaling, the shift and the vector operations work on
 * segment 0.
 */
#include "linsys/LinearSystem_Eigen.h"

#include <cassert>
#include <cmath>

#include "fem/field/FieldWorld.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace Fem {
namespace Ls {

CLinearSystem_Eigen::~CLinearSystem_Eigen() = default;

// The masses are sized to the segments, so they go when the segments go. AddFieldPattern creates
// them again.
void CLinearSystem_Eigen::Clear() {
  CLinearSystem_Field::Clear();
  dia_mass.clear();
}

void CLinearSystem_Eigen::BeginAssembly() {
  CLinearSystem_Field::BeginAssembly();
  // This also discards the D left by ScaleByInverseSqrtMass, so the mass has to be assembled again
  // before the next scaling, which refuses a zero diagonal.
  if (MatVec::CDiaMat_Blk* mass = FirstMass()) mass->SetZero();
}

bool CLinearSystem_Eigen::AddFieldPattern(unsigned id_field, const Field::CFieldWorld& world) {
  if (!CLinearSystem_Field::AddFieldPattern(id_field, world)) return false;
  const int iseg = FindSegment(id_field, Field::CORNER, world);
  if (iseg < 0) return true;  // no corner nodes, no lumped mass
  // Slots below iseg that have no mass are null. With an empty list and iseg = 2, slots 0 and 1
  // are null, hence the null tests in the accessors.
  dia_mass.resize(iseg + 1);
  // The update vector supplies the node count and block length, so the mass matches the vectors it
  // is later applied to.
  const MatVec::CVector_Blk& update = SolverSystem().UpdateVector(iseg);
  dia_mass[iseg] = std::make_unique<MatVec::CDiaMat_Blk>(update.NBlk(), update.Len());
  dia_mass[iseg]->SetZero();
  return true;
}

MatVec::CDiaMat_Blk& CLinearSystem_Eigen::MassMatrixOf(unsigned id_field, int node_kind,
                                                       const Field::CFieldWorld& world) {
  const int iseg = FindSegment(id_field, node_kind, world);
  // Throws an int when the segment is unknown or has no mass, so a caller has to catch int and not
  // std::exception.
  if (iseg < 0 || static_cast<size_t>(iseg) >= dia_mass.size() || !dia_mass[iseg]) throw 0;
  return *dia_mass[iseg];
}

MatVec::CDiaMat_Blk* CLinearSystem_Eigen::FirstMass() {
  return dia_mass.empty() ? nullptr : dia_mass[0].get();
}

const MatVec::CDiaMat_Blk* CLinearSystem_Eigen::FirstMassMatrix() const {
  return dia_mass.empty() ? nullptr : dia_mass[0].get();
}

// Subtracts x times the identity from K, which lowers each eigenvalue of K by x. After the scaling
// this shifts the eigenvalues of the generalized problem; before it, D would also scale the shift.
void CLinearSystem_Eigen::ShiftDiagonal(double x) {
  if (SolverSystem().SegmentCount() == 0) return;
  MatVec::CMatDia_BlkCrs* k = SolverSystem().DiagonalMatrixPtr(0);
  if (k == nullptr) return;
  const int len = k->Len();
  for (int iblk = 0; iblk < k->NBlkRow(); ++iblk) {
    double* d = k->DiaBlock(iblk);
    for (int i = 0; i < len; ++i) d[i * len + i] -= x;  // K_ii -= x
  }
}

// Returns false with both matrices untouched when a check fails. Call it once per assembly: a
// second call would take D for the mass, turning 4 into 0.5 and then into about 1.414.
bool CLinearSystem_Eigen::ScaleByInverseSqrtMass() {
  MatVec::CDiaMat_Blk* mass = FirstMass();
  if (mass == nullptr || SolverSystem().SegmentCount() == 0) return false;
  MatVec::CMatDia_BlkCrs* k = SolverSystem().DiagonalMatrixPtr(0);
  const int len = mass->Len();
  const int nblk = static_cast<int>(mass->NBlk());
  if (k == nullptr || len < 1 || len > 3 || k->Len() != len || k->NBlkRow() != nblk || !k->HasValues()) {
    return false;
  }
  double* m = mass->Val();
  const int bb = len * len;
  // Check first: a zero, negative or non-finite mass would divide by zero.
  for (int iblk = 0; iblk < nblk; ++iblk) {
    for (int i = 0; i < len; ++i) {
      const double mi = m[iblk * bb + i * len + i];
      // Written as a negated comparison so that NaN, for which every comparison is false, is
      // refused too.
      if (!(mi > 0.0) || !std::isfinite(mi)) return false;
    }
  }
  // 1. The mass diagonal becomes D = M^-1/2.
  for (int iblk = 0; iblk < nblk; ++iblk) {
    for (int i = 0; i < len; ++i) {
      double& mi = m[iblk * bb + i * len + i];
      mi = 1.0 / std::sqrt(mi);
    }
  }
  // 2. K <- D K D: entry (r, s) of block (g, c) times D_g(r) D_c(s).
  const unsigned* row_ptr = k->RowPtr();
  const unsigned* col_ind = k->ColInd();
  for (int g = 0; g < nblk; ++g) {
    const double* dg = m + g * bb;
    // Scales the blocks stored in the row lists; the block on the diagonal is stored apart and
    // follows below. A K entry of 12 between masses 4 and 9 becomes 12 * 1/2 * 1/3 = 2. A
    // symmetric K stays symmetric.
    for (unsigned q = row_ptr[g]; q < row_ptr[g + 1]; ++q) {
      const double* dc = m + col_ind[q] * bb;
      double* blk = k->BlockVal(static_cast<int>(q));
      for (int r = 0; r < len; ++r) {
        for (int s = 0; s < len; ++s) blk[r * len + s] *= dg[r * len + r] * dc[s * len + s];
      }
    }
    double* dia = k->DiaBlock(g);
    for (int r = 0; r < len; ++r) {
      for (int s = 0; s < len; ++s) dia[r * len + s] *= dg[r * len + r] * dg[s * len + s];
    }
  }
  return true;
}

bool CLinearSystem_Eigen::LoadVectorFromField(int iv, unsigned id_field, const Field::CFieldWorld& world,
                                              int value_kind) {
  if (!world.HasField(id_field)) return false;
  if (SolverSystem().SegmentCount() == 0) return true;
  const Field::CField& field = world.GetField(id_field);
  const Field::NodeBlock& block = field.GetNodeBlock(Field::CORNER);
  if (block.value_node_ary == 0) return false;
  // Any other value_kind gives 0, which is refused below like a segment the field does not have.
  const unsigned id_seg = value_kind == Field::VALUE      ? block.value_seg
                          : value_kind == Field::VELOCITY ? block.velocity_seg
                          : value_kind == Field::ACCELERATION ? block.accel_seg
                                                              : 0;
  const Field::CNodeAry& na = world.NodeArrayOf(block.value_node_ary);
  if (id_seg == 0 || !na.IsSegmentId(id_seg)) return false;
  const Field::CNodeSegment seg = na.GetSegment(id_seg);
  MatVec::CVector_Blk& v = SolverSystem().Vector(iv, 0);
  // Node counts must agree, and a block of v must have room for the seg.len values of its node,
  // since they are written straight into it.
  if (v.NBlk() != static_cast<int>(seg.Size()) || v.Len() < seg.len) return false;
  for (unsigned inode = 0; inode < seg.Size(); ++inode) {
    seg.GetValues(inode, v.Block(static_cast<int>(inode)));
  }
  return true;
}

// Uses only the diagonal of each 3 x 3 block, entries 0, 4 and 8. For other block lengths the
// vector is left as it is and the result is still true. After the scaling, dividing by D
// multiplies by M^1/2: with mass 4, 3 / 0.5 = 6.
bool CLinearSystem_Eigen::DivideByMassDiagonal(int iv) {
  const MatVec::CDiaMat_Blk* mass = FirstMassMatrix();
  if (mass == nullptr || mass->Len() != 3 || SolverSystem().SegmentCount() == 0) return true;
  MatVec::CVector_Blk& v = SolverSystem().Vector(iv, 0);
  assert(v.NBlk() == static_cast<int>(mass->NBlk()) && v.Len() == 3);
  const double* m = mass->Val();
  for (int iblk = 0; iblk < v.NBlk(); ++iblk) {
    double* b = v.Block(iblk);
    const double* d = m + iblk * 9;
    b[0] /= d[0];
    b[1] /= d[4];
    b[2] /= d[8];
  }
  return true;
}

// Works in place on the update vector. After the scaling the mass holds D, so an eigenvector y of
// D K D becomes x = D y, an eigenvector of the original problem.
bool CLinearSystem_Eigen::MultiplyByMassMatrix() {
  const MatVec::CDiaMat_Blk* mass = FirstMassMatrix();
  if (mass == nullptr || SolverSystem().SegmentCount() == 0) return true;
  const int len = mass->Len();
  if (len < 1 || len > 3) return true;
  MatVec::CVector_Blk& v = SolverSystem().UpdateVector(0);
  assert(v.NBlk() == static_cast<int>(mass->NBlk()) && v.Len() == len);
  const double* m = mass->Val();
  for (int iblk = 0; iblk < v.NBlk(); ++iblk) {
    double* b = v.Block(iblk);
    const double* d = m + iblk * len * len;
    // The product is collected here first because each row reads all of b; writing b[0] early
    // would spoil the rows after it.
    double x[3] = {0.0, 0.0, 0.0};
    for (int r = 0; r < len; ++r) {
      for (int s = 0; s < len; ++s) x[r] += d[r * len + s] * b[s];
    }
    for (int r = 0; r < len; ++r) b[r] = x[r];
  }
  return true;
}

}  // namespace Ls
}  // namespace Fem
