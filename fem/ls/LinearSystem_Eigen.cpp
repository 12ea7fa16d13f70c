/*
 * Adds a mass matrix to the field-aware block system, either lumped (one small dense block per
 * node) or consistent (sparse, shaped like K), with the operations an eigenvalue solver needs
 * around it. AddFieldPattern builds one of the two forms, BeginAssembly zeroes it and assembly
 * reaches it through the checked accessors. ScaleByInverseSqrtMass overwrites a lumped mass M with
 * D = M^-1/2 and K with D K D, so vector operations called later read D from the same storage. A
 * consistent mass keeps its values: ShiftByMass subtracts it from K and MultiplyMass applies it to
 * vectors.
 */
#include "fem/ls/LinearSystem_Eigen.h"

#include <cassert>
#include <cmath>
#include <string>

#include "com/Assert.h"
#include "fem/field/FieldWorld.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace Fem {
namespace Ls {

namespace {

// The three entries also bound the fixed array of copies in LoadVectorFromField; a further kind
// here needs a larger array there.
constexpr Field::NodeConfig kNodeKinds[3] = {Field::CORNER, Field::EDGE, Field::BUBBLE};

// The block's node segment of the value kind (VALUE, VELOCITY, ACCELERATION); 0 for none.
unsigned ValueSegmentOfKind(const Field::NodeBlock& block, int value_kind) {
  // Segment id 0 means that the block does not carry the kind; LoadVectorFromField turns it into a
  // refusal.
  return value_kind == Field::VALUE          ? block.value_seg
         : value_kind == Field::VELOCITY     ? block.velocity_seg
         : value_kind == Field::ACCELERATION ? block.accel_seg
                                             : 0;
}

// Entry (r, s) of every stored block of m times d_row(r) d_col(s), where d_row
// and d_col are the diagonals of the row and column segments' D blocks.
void ScaleStoredBlocks(MatVec::CMat_BlkCrs& m, const MatVec::CDiaMat_Blk& d_row, const MatVec::CDiaMat_Blk& d_col) {
  // The D blocks are stored as full squares, of which only the diagonals are read: with lr = 3,
  // block g = 2 starts at value 18 and its diagonal lies at 18, 22 and 26. For a square matrix
  // this covers the stored blocks only; its diagonal blocks are held apart and the caller scales
  // them itself.
  const int lr = d_row.Len();
  const int lc = d_col.Len();
  const double* dr = d_row.Val();
  const double* dc = d_col.Val();
  const unsigned* row_ptr = m.RowPtr();
  const unsigned* col_ind = m.ColInd();
  for (int g = 0; g < m.NBlkRow(); ++g) {
    const double* dg = dr + g * lr * lr;
    for (unsigned q = row_ptr[g]; q < row_ptr[g + 1]; ++q) {
      // The column factor belongs to the block column col_ind[q], not to the position q in the
      // row.
      const double* dq = dc + col_ind[q] * lc * lc;
      double* blk = m.BlockVal(static_cast<int>(q));
      for (int r = 0; r < lr; ++r) {
        for (int s = 0; s < lc; ++s) blk[r * lc + s] *= dg[r * lr + r] * dq[s * lc + s];
      }
    }
  }
}

}  // namespace

CLinearSystem_Eigen::~CLinearSystem_Eigen() = default;

// The masses are indexed by segment number, so they have to go together with the segments;
// otherwise a segment created later could meet the mass of an earlier one with the same number.
// The choice made by SetConsistentMass is not touched.
void CLinearSystem_Eigen::Clear() {
  CLinearSystem_Field::Clear();
  dia_mass.clear();
  mass_square.clear();
  mass_coupling.clear();
}

// Patterns and allocations stay, only the values are cleared. This matters after
// ScaleByInverseSqrtMass, when the lumped storage holds D instead of M: the next assembly must not
// start from those values. Null entries belong to segments without mass.
void CLinearSystem_Eigen::BeginAssembly() {
  CLinearSystem_Field::BeginAssembly();
  for (const std::unique_ptr<MatVec::CDiaMat_Blk>& mass : dia_mass) {
    if (mass) mass->SetZero();
  }
  for (const std::unique_ptr<MatVec::CMatDia_BlkCrs>& mass : mass_square) {
    if (mass) mass->SetZero();
  }
  for (auto& row : mass_coupling) {
    for (const std::unique_ptr<MatVec::CMat_BlkCrs>& mass : row) {
      if (mass) mass->SetZero();
    }
  }
}

// The base call has to come first, because it creates the segments and the patterns of K from
// which the masses take their shape. Only segments of this field are visited afterwards, so masses
// of fields added earlier keep their place.
bool CLinearSystem_Eigen::AddFieldPattern(unsigned id_field, const Field::CFieldWorld& world) {
  if (!CLinearSystem_Field::AddFieldPattern(id_field, world)) return false;
  if (consistent_mass) {
    // K's patterns, copied once they are complete: M couples exactly the
    // nodes K couples, so K - sigma M can be formed value by value.
    const int nseg = SolverSystem().SegmentCount();
    // The tables grow to the present number of segments and new places are null. Rows made by an
    // earlier call are too short by then, so each row is resized as well: one segment from a first
    // field and two from a second give three rows of three.
    mass_square.resize(nseg);
    mass_coupling.resize(nseg);
    for (auto& row : mass_coupling) row.resize(nseg);
    std::vector<int> segments;
    for (Field::NodeConfig kind : kNodeKinds) {
      const int iseg = FindSegment(id_field, kind, world);
      if (iseg >= 0) segments.push_back(iseg);
    }
    for (int iseg : segments) {
      // Without a square matrix in K the segment gets no mass at all, and its row of couplings is
      // passed over too.
      const MatVec::CMatDia_BlkCrs* k = SolverSystem().DiagonalMatrixPtr(iseg);
      if (k == nullptr) continue;
      mass_square[iseg] = std::make_unique<MatVec::CMatDia_BlkCrs>(*k);
      // The copy is wanted for its pattern; its values have to start at zero, as mass
      // contributions have nothing to do with those of K.
      mass_square[iseg]->SetZero();
      for (int jseg : segments) {
        // Both loops run over all of the field's segments, so (i, j) and (j, i) each get their own
        // matrix, as in K.
        const MatVec::CMat_BlkCrs* kc = jseg == iseg ? nullptr : SolverSystem().OffDiagonalMatrixPtr(iseg, jseg);
        if (kc == nullptr) continue;
        mass_coupling[iseg][jseg] = std::make_unique<MatVec::CMat_BlkCrs>(*kc);
        mass_coupling[iseg][jseg]->SetZero();
      }
    }
    return true;
  }
  for (Field::NodeConfig kind : kNodeKinds) {
    const int iseg = FindSegment(id_field, kind, world);
    if (iseg < 0) continue;  // no nodes of this kind, no lumped mass
    // The vector only ever grows here. In an empty system a field with all three kinds has bubble
    // 0, edge 1 and corner 2; the corner is handled first, so the vector has length 3 at once and
    // the other two find their places ready.
    if (dia_mass.size() <= static_cast<std::size_t>(iseg)) dia_mass.resize(iseg + 1);
    // Taking the shape from the update vector makes block count and length fit the vectors that
    // the mass is later multiplied with.
    const MatVec::CVector_Blk& update = SolverSystem().UpdateVector(iseg);
    dia_mass[iseg] = std::make_unique<MatVec::CDiaMat_Blk>(update.NBlk(), update.Len());
    dia_mass[iseg]->SetZero();
  }
  return true;
}

// There are two kinds of failure: a missing segment throws the int 0, which a caller can catch,
// while a segment without lumped mass ends in AssertionFailed. The second also happens when the
// pattern was added with consistent mass, since dia_mass is not filled then. The final dereference
// relies on AssertionFailed not returning.
MatVec::CDiaMat_Blk& CLinearSystem_Eigen::MassMatrixOf(unsigned id_field, int node_kind,
                                                       const Field::CFieldWorld& world) {
  const int iseg = FindSegment(id_field, node_kind, world);
  if (iseg < 0) throw 0;
  MatVec::CDiaMat_Blk* mass = Mass(iseg);
  // AddFieldPattern gives every segment it makes its mass matrix; a segment
  // without one was added past it, an error of the calling code.
  if (mass == nullptr) {
    Com::AssertionFailed(__FILE__, __LINE__, "the segment has a mass matrix (AddFieldPattern of this system)",
                         "field " + std::to_string(id_field) + ", node kind " + std::to_string(node_kind) +
                             ", segment " + std::to_string(iseg));
  }
  return *mass;
}

MatVec::CMatDia_BlkCrs& CLinearSystem_Eigen::ConsistentMassOf(unsigned id_field, int node_kind,
                                                              const Field::CFieldWorld& world) {
  const int iseg = FindSegment(id_field, node_kind, world);
  if (iseg < 0) throw 0;
  // The const lookup does the range and null checks, so the direct indexing below needs none of
  // its own; it is used there because the caller wants a writable matrix.
  if (ConsistentMass(iseg) == nullptr) {
    Com::AssertionFailed(__FILE__, __LINE__, "the segment has a consistent mass (SetConsistentMass, AddFieldPattern)",
                         "field " + std::to_string(id_field) + ", node kind " + std::to_string(node_kind) +
                             ", segment " + std::to_string(iseg));
  }
  return *mass_square[iseg];
}

MatVec::CMat_BlkCrs& CLinearSystem_Eigen::ConsistentMassCouplingOf(unsigned id_field, int node_kind_row,
                                                                   int node_kind_col, const Field::CFieldWorld& world) {
  const int iseg_row = FindSegment(id_field, node_kind_row, world);
  const int iseg_col = FindSegment(id_field, node_kind_col, world);
  // A segment paired with itself has no coupling matrix; its mass is reached through
  // ConsistentMassOf.
  if (iseg_row < 0 || iseg_col < 0 || iseg_row == iseg_col) throw 0;
  if (ConsistentMassCoupling(iseg_row, iseg_col) == nullptr) {
    Com::AssertionFailed(__FILE__, __LINE__, "the segments have a consistent mass coupling",
                         "field " + std::to_string(id_field) + ", node kinds " + std::to_string(node_kind_row) + " x " +
                             std::to_string(node_kind_col) + ", segments " + std::to_string(iseg_row) + " x " +
                             std::to_string(iseg_col));
  }
  return *mass_coupling[iseg_row][iseg_col];
}

// With lumped mass the table is empty, so every index gives null. Loops over all segments can
// therefore call this without asking first which form of mass is in use.
const MatVec::CMatDia_BlkCrs* CLinearSystem_Eigen::ConsistentMass(int iseg) const {
  if (iseg < 0 || static_cast<std::size_t>(iseg) >= mass_square.size()) return nullptr;
  return mass_square[iseg].get();
}

const MatVec::CMat_BlkCrs* CLinearSystem_Eigen::ConsistentMassCoupling(int iseg_row, int iseg_col) const {
  if (iseg_row < 0 || static_cast<std::size_t>(iseg_row) >= mass_coupling.size()) return nullptr;
  const auto& row = mass_coupling[iseg_row];
  if (iseg_col < 0 || static_cast<std::size_t>(iseg_col) >= row.size()) return nullptr;
  return row[iseg_col].get();
}

// Works in place and keeps no record of sigma, so shifts add up: calls with 2 and 3 leave K - 5 M,
// and a call with -5 takes that back. With K = 10, M = 2 and sigma = 3 an entry becomes 4. Equal
// patterns allow walking the value arrays without looking at column indices.
void CLinearSystem_Eigen::ShiftByMass(double sigma) {
  const auto subtract = [sigma](double* k, const double* m, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) k[i] -= sigma * m[i];  // K = K - sigma M
  };
  const int nseg = SolverSystem().SegmentCount();
  for (int iseg = 0; iseg < nseg; ++iseg) {
    const MatVec::CMatDia_BlkCrs* m = ConsistentMass(iseg);
    MatVec::CMatDia_BlkCrs* k = SolverSystem().DiagonalMatrixPtr(iseg);
    if (m == nullptr || k == nullptr || !m->HasValues() || !k->HasValues()) continue;
    const int len = m->Len();
    assert(k->NCrs() == m->NCrs() && k->Len() == len && "K and M share the pattern");
    // Stored blocks and diagonal blocks are separate arrays and both must be shifted. The cast
    // comes first so that the count of values is formed in size_t and not in int; 1000 stored
    // blocks of length 3 give 9000 values.
    subtract(k->Val(), m->Val(), static_cast<std::size_t>(m->NCrs()) * len * len);
    subtract(k->DiaVal(), m->DiaVal(), static_cast<std::size_t>(m->NBlkRow()) * len * len);
    for (int jseg = 0; jseg < nseg; ++jseg) {
      const MatVec::CMat_BlkCrs* mc = ConsistentMassCoupling(iseg, jseg);
      MatVec::CMat_BlkCrs* kc = jseg == iseg ? nullptr : SolverSystem().OffDiagonalMatrixPtr(iseg, jseg);
      if (mc == nullptr || kc == nullptr || !mc->HasValues() || !kc->HasValues()) continue;
      assert(kc->NCrs() == mc->NCrs() && "K and M share the pattern");
      subtract(kc->Val(), mc->Val(), static_cast<std::size_t>(mc->NCrs()) * mc->LenRow() * mc->LenCol());
    }
  }
}

// Stricter than ShiftByMass, which skips segments without mass: here one such segment makes the
// answer false. Segments with no nodes pass, but at least one segment must have some. Only
// diagonal entries are tested, which is necessary for a positive definite M but does not prove it.
bool CLinearSystem_Eigen::IsConsistentMassUsable() const {
  const LsSol::CLinearSystem& system = SolverSystem();
  bool any_nodes = false;
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) {
    const MatVec::CMatDia_BlkCrs* m = ConsistentMass(iseg);
    if (m == nullptr || !m->HasValues() || m->NBlkRow() != system.Segment(iseg).nblk) return false;
    const int len = m->Len();
    if (len < 1) return false;
    for (int iblk = 0; iblk < m->NBlkRow(); ++iblk) {
      const double* d = m->DiaBlock(iblk);
      for (int i = 0; i < len; ++i) {
        // The negated comparison also catches NaN, for which d > 0 is false; infinity would pass
        // it and needs the second test.
        if (!(d[i * len + i] > 0.0) || !std::isfinite(d[i * len + i])) return false;
      }
    }
    if (m->NBlkRow() > 0) any_nodes = true;
  }
  return any_nodes;
}

// Forms the product one block row at a time: with three segments y_0 = M_00 x_0 + M_01 x_1 + M_02
// x_2. Clearing y would destroy x if both were the same vector, hence the refusal before anything
// is written.
bool CLinearSystem_Eigen::MultiplyMass(int iv_x, int iv_y) {
  if (iv_x == iv_y) return false;  // the product cannot be formed in place
  LsSol::CLinearSystem& system = SolverSystem();
  const int nseg = system.SegmentCount();
  for (int iseg = 0; iseg < nseg; ++iseg) {
    MatVec::CVector_Blk& y = system.Vector(iv_y, iseg);
    y.SetZero();  // whatever y held (the product multiplies it, even by 0)
    const MatVec::CMatDia_BlkCrs* m = ConsistentMass(iseg);
    // Without a square mass the segment's part of y stays zero and its couplings are not looked
    // at.
    if (m == nullptr) continue;
    m->MultiplyAdd(1.0, system.Vector(iv_x, iseg), 1.0, y);  // y = M_ii x_i
    for (int jseg = 0; jseg < nseg; ++jseg) {
      const MatVec::CMat_BlkCrs* mc = ConsistentMassCoupling(iseg, jseg);
      if (mc != nullptr) mc->MultiplyAdd(1.0, system.Vector(iv_x, jseg), 1.0, y, true);  // + M_ij x_j
    }
  }
  return true;
}

// The range check is needed because dia_mass can be shorter than the list of segments, for
// instance when segments were added after the last mass or the mass is consistent.
MatVec::CDiaMat_Blk* CLinearSystem_Eigen::Mass(int iseg) {
  if (iseg < 0 || static_cast<std::size_t>(iseg) >= dia_mass.size()) return nullptr;
  return dia_mass[iseg].get();
}

const MatVec::CDiaMat_Blk* CLinearSystem_Eigen::MassMatrix(int iseg) const {
  if (iseg < 0 || static_cast<std::size_t>(iseg) >= dia_mass.size()) return nullptr;
  return dia_mass[iseg].get();
}

// Subtracts x times the identity, not x times M, so for a shift of the eigenvalues by x it belongs
// after ScaleByInverseSqrtMass. Applied before, it would be scaled along with K: for a mass of 4,
// x = 2 would arrive as 2 * 0.5 * 0.5 = 0.5. The mass only selects the segments here; its values
// are not read.
void CLinearSystem_Eigen::ShiftDiagonal(double x) {
  const int nseg = SolverSystem().SegmentCount();
  for (int iseg = 0; iseg < nseg; ++iseg) {
    MatVec::CMatDia_BlkCrs* k = SolverSystem().DiagonalMatrixPtr(iseg);
    if (k == nullptr || Mass(iseg) == nullptr) continue;
    const int len = k->Len();
    for (int iblk = 0; iblk < k->NBlkRow(); ++iblk) {
      double* d = k->DiaBlock(iblk);
      for (int i = 0; i < len; ++i) d[i * len + i] -= x;  // K_ii -= x
    }
  }
}

// Call it once per assembly: it replaces M by D, and a second call would take D for a mass and
// scale K again. A mass of 4 becomes 0.5, then about 1.41. All segments are checked before the
// first value changes, so a false result leaves K and M as they were.
bool CLinearSystem_Eigen::ScaleByInverseSqrtMass() {
  const int nseg = SolverSystem().SegmentCount();
  // Check first: a zero, negative or non-finite mass would divide by zero.
  bool any = false;
  for (int iseg = 0; iseg < nseg; ++iseg) {
    const MatVec::CDiaMat_Blk* mass = Mass(iseg);
    if (mass == nullptr) continue;
    const MatVec::CMatDia_BlkCrs* k = SolverSystem().DiagonalMatrixPtr(iseg);
    const int len = mass->Len();
    const int nblk = static_cast<int>(mass->NBlk());
    if (k == nullptr || len < 1 || len > 3 || k->Len() != len || k->NBlkRow() != nblk || !k->HasValues()) {
      return false;
    }
    const double* m = mass->Val();
    for (int iblk = 0; iblk < nblk; ++iblk) {
      for (int i = 0; i < len; ++i) {
        // Entry (i, i) of block iblk: for len = 3, iblk = 1 and i = 2 this is (3 + 2) * 3 + 2 =
        // 17, that is 9 values of block 0 plus offset 8.
        const double mi = m[(iblk * len + i) * len + i];
        if (!(mi > 0.0) || !std::isfinite(mi)) return false;
      }
    }
    any = true;
  }
  if (!any) return false;
  // 1. Every mass diagonal becomes D = M^-1/2.
  for (int iseg = 0; iseg < nseg; ++iseg) {
    // This loop has to finish for all segments before K is touched, because a coupling also needs
    // the D of its column segment.
    MatVec::CDiaMat_Blk* mass = Mass(iseg);
    if (mass == nullptr) continue;
    const int len = mass->Len();
    double* m = mass->Val();
    for (unsigned iblk = 0; iblk < mass->NBlk(); ++iblk) {
      for (int i = 0; i < len; ++i) {
        double& mi = m[(iblk * len + i) * len + i];
        mi = 1.0 / std::sqrt(mi);
      }
    }
  }
  // 2. K <- D K D: entry (r, s) of block (g, c) times D_g(r) D_c(s), in the
  //    square matrices (stored and diagonal blocks) and the couplings.
  for (int iseg = 0; iseg < nseg; ++iseg) {
    const MatVec::CDiaMat_Blk* d = Mass(iseg);
    if (d == nullptr) continue;
    // The pointer can be used unchecked, since the first loop refused any segment with mass but
    // without a matching square matrix.
    MatVec::CMatDia_BlkCrs& k = *SolverSystem().DiagonalMatrixPtr(iseg);
    ScaleStoredBlocks(k, *d, *d);
    const int len = d->Len();
    for (int g = 0; g < k.NBlkRow(); ++g) {
      const double* dg = d->Val() + g * len * len;
      double* dia = k.DiaBlock(g);
      for (int r = 0; r < len; ++r) {
        for (int s = 0; s < len; ++s) dia[r * len + s] *= dg[r * len + r] * dg[s * len + s];
      }
    }
    for (int jseg = 0; jseg < nseg; ++jseg) {
      MatVec::CMat_BlkCrs* coupling = jseg == iseg ? nullptr : SolverSystem().OffDiagonalMatrixPtr(iseg, jseg);
      const MatVec::CDiaMat_Blk* dj = Mass(jseg);
      // A coupling to a segment without mass stays unscaled. Each ordered pair is met once, in its
      // row segment's turn, so K_ij gets D_i and D_j exactly once: an entry 8 between masses 4 and
      // 16 becomes 8 * 0.5 * 0.25 = 1.
      if (coupling == nullptr || dj == nullptr || !coupling->HasValues()) continue;
      ScaleStoredBlocks(*coupling, *d, *dj);
    }
  }
  return true;
}

bool CLinearSystem_Eigen::LoadVectorFromField(int iv, unsigned id_field, const Field::CFieldWorld& world,
                                              int value_kind) {
  if (!world.HasField(id_field)) return false;
  if (SolverSystem().SegmentCount() == 0) return true;
  const Field::CField& field = world.GetField(id_field);
  if (field.GetNodeBlock(Field::CORNER).value_node_ary == 0) return false;
  // Check every node block against its segment, then copy.
  struct Copy {
    Field::CNodeSegment values;
    int iseg;
  };
  Copy copies[3];
  int ncopy = 0;
  for (Field::NodeConfig kind : kNodeKinds) {
    const Field::NodeBlock& block = field.GetNodeBlock(kind);
    if (block.value_node_ary == 0) continue;
    const unsigned id_seg = ValueSegmentOfKind(block, value_kind);
    const Field::CNodeAry& na = world.NodeArrayOf(block.value_node_ary);
    if (id_seg == 0 || !na.IsSegmentId(id_seg)) return false;
    int iseg = FindSegment(id_field, kind, world);
    // Runs only while no segment of the field's own was found. It relies on FieldSegments having
    // the same order as the system's segments, so that the position in the list is the segment
    // number.
    for (std::size_t i = 0; iseg < 0 && i < FieldSegments().size(); ++i) {
      if (FieldSegments()[i].node_kind == kind) iseg = static_cast<int>(i);
    }
    // A kind that the system does not solve for is skipped and does not count as a failure.
    if (iseg < 0) continue;
    const Field::CNodeSegment seg = na.GetSegment(id_seg);
    const MatVec::CVector_Blk& v = SolverSystem().Vector(iv, iseg);
    // A block may be longer than the field's value, but not shorter; node counts have to agree
    // exactly because nodes are copied number by number.
    if (v.NBlk() != static_cast<int>(seg.Size()) || v.Len() < seg.len) return false;
    copies[ncopy++] = Copy{seg, iseg};
  }
  for (int c = 0; c < ncopy; ++c) {
    MatVec::CVector_Blk& v = SolverSystem().Vector(iv, copies[c].iseg);
    for (unsigned inode = 0; inode < copies[c].values.Size(); ++inode) {
      copies[c].values.GetValues(inode, v.Block(static_cast<int>(inode)));
    }
  }
  return true;
}

bool CLinearSystem_Eigen::LoadRigidModesFromCoordinates(int iv_first, unsigned id_field,
                                                        const Field::CFieldWorld& world) {
  constexpr int kModes = 6;
  if (!world.HasField(id_field)) return false;
  // All six vectors must exist: with 8 temporary vectors, iv_first can be 0, 1 or 2.
  if (iv_first < 0 || static_cast<unsigned>(iv_first + kModes) > SolverSystem().GetTmpVectorCount()) return false;
  const Field::CField& field = world.GetField(id_field);
  // Check every segment first, so that a refusal changes nothing.
  for (Field::NodeConfig kind : {Field::CORNER, Field::EDGE}) {
    const int iseg = FindSegment(id_field, kind, world);
    if (iseg >= 0 && SolverSystem().Vector(iv_first, iseg).Len() != 3) return false;
  }
  for (Field::NodeConfig kind : {Field::CORNER, Field::EDGE}) {
    const int iseg = FindSegment(id_field, kind, world);
    if (iseg < 0) continue;
    MatVec::CVector_Blk* modes[kModes];
    for (int m = 0; m < kModes; ++m) {
      modes[m] = &SolverSystem().Vector(iv_first + m, iseg);
      // Zeroing comes before the coordinate checks, since each continue below leaves nodes as they
      // are and these must end up as zeros.
      modes[m]->SetZero();
    }
    // Where a value node's coordinates are: the same node of the same array,
    // or (corners on a separate value array) through the field's map; edge
    // nodes on a separate array have none, as for the field's expressions.
    const Field::NodeBlock& block = field.GetNodeBlock(kind);
    if (block.coord_node_ary == 0 || !world.NodeArrayOf(block.coord_node_ary).IsSegmentId(block.coord_seg)) continue;
    const bool same_array = block.value_node_ary == block.coord_node_ary;
    if (!same_array && kind != Field::CORNER) continue;
    const Field::CNodeSegment coords = world.NodeArrayOf(block.coord_node_ary).GetSegment(block.coord_seg);
    const std::vector<int>& to_coord = field.ValueToCoordMap();
    const int nblk = modes[0]->NBlk();
    for (int node = 0; node < nblk; ++node) {
      int coord_node = node;
      // A value node beyond the end of the map gets -1 and is passed over by the next test.
      if (!same_array) coord_node = static_cast<std::size_t>(node) < to_coord.size() ? to_coord[node] : -1;
      if (coord_node < 0 || static_cast<unsigned>(coord_node) >= coords.Size()) continue;
      double p[3] = {0.0, 0.0, 0.0};
      // Missing coordinates stay 0, so a node with two of them is treated as lying in the plane z
      // = 0.
      for (int j = 0; j < coords.len && j < 3; ++j) p[j] = coords.GetValue(static_cast<unsigned>(coord_node), j);
      const double x = p[0], y = p[1], z = p[2];
      // The last three rows are the cross products of the unit axes with p. For p = (1, 2, 3) they
      // are (0, -3, 2), (3, 0, -1) and (-2, 1, 0).
      const double rows[kModes][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0},
                                      {0.0, -z, y},    {z, 0.0, -x},    {-y, x, 0.0}};
      for (int m = 0; m < kModes; ++m) {
        double* b = modes[m]->Block(node);
        for (int c = 0; c < 3; ++c) b[c] = rows[m][c];
      }
    }
  }
  return true;
}

// Divides by whatever the storage holds at the time. After the scaling a mass of 4 is stored as
// 0.5, and dividing by it multiplies by 2 = sqrt(4). The diagonal entries must not be 0, which a
// successful ScaleByInverseSqrtMass guarantees.
bool CLinearSystem_Eigen::DivideByMassDiagonal(int iv) {
  const int nseg = SolverSystem().SegmentCount();
  for (int iseg = 0; iseg < nseg; ++iseg) {
    const MatVec::CDiaMat_Blk* mass = MassMatrix(iseg);
    if (mass == nullptr || mass->Len() != 3) continue;
    MatVec::CVector_Blk& v = SolverSystem().Vector(iv, iseg);
    assert(v.NBlk() == static_cast<int>(mass->NBlk()) && v.Len() == 3);
    const double* m = mass->Val();
    for (int iblk = 0; iblk < v.NBlk(); ++iblk) {
      double* b = v.Block(iblk);
      // A block has 9 values, with its diagonal at 0, 4 and 8.
      const double* d = m + iblk * 9;
      b[0] /= d[0];
      b[1] /= d[4];
      b[2] /= d[8];
    }
  }
  return true;
}

bool CLinearSystem_Eigen::MultiplyByMassMatrix() {
  const int nseg = SolverSystem().SegmentCount();
  for (int iseg = 0; iseg < nseg; ++iseg) {
    const MatVec::CDiaMat_Blk* mass = MassMatrix(iseg);
    if (mass == nullptr) continue;
    const int len = mass->Len();
    if (len < 1 || len > 3) continue;
    MatVec::CVector_Blk& v = SolverSystem().UpdateVector(iseg);
    assert(v.NBlk() == static_cast<int>(mass->NBlk()) && v.Len() == len);
    const double* m = mass->Val();
    for (int iblk = 0; iblk < v.NBlk(); ++iblk) {
      double* b = v.Block(iblk);
      const double* d = m + iblk * len * len;
      // Each row of the product needs the whole old block, so the result is collected here and
      // written back only when all rows are done. Unlike DivideByMassDiagonal this uses the
      // off-diagonal entries too.
      double x[3] = {0.0, 0.0, 0.0};
      for (int r = 0; r < len; ++r) {
        for (int s = 0; s < len; ++s) x[r] += d[r * len + s] * b[s];
      }
      for (int r = 0; r < len; ++r) b[r] = x[r];
    }
  }
  return true;
}

}  // namespace Ls
}  // namespace Fem
