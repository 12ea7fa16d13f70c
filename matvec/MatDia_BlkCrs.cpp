/*
 * Implements a square block sparse matrix whose diagonal blocks sit in a dense array, dia_val,
 * beside the compressed-row storage inherited from the base class. Operations on values therefore
 * tend to have two halves: the base class or a row loop deals with the stored blocks, and a
 * matching step deals with the diagonal. The shape comes first, because it sizes dia_val and, for
 * per-block lengths, the prefix sums in dia_off that locate each block; a negative len_row selects
 * that layout. Merging, multiplying and fixing components assert that values exist. Assembly goes
 * either through Merge or through slots found by FindMergeSlots and replayed by MergeAtSlots.
 */
#include "matvec/MatDia_BlkCrs.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <iostream>

#include "com/Assert.h"
#include "matvec/BCFlag.h"
#include "matvec/BlockKernels.h"
#include "matvec/Messages.h"
#include "matvec/Vector_Blk.h"

namespace MatVec {

namespace {

// Checks the entry count and range only. With n = 3, {2, 0, 1} passes and {0, 1, 3} fails, while
// {0, 0, 1} passes as well, so the caller has to supply distinct targets.
bool PermutationInRange(const std::vector<int>& perm, int n) {
  if (perm.size() != static_cast<std::size_t>(n)) return false;
  for (int p : perm) {
    if (p < 0 || p >= n) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- shape

CMatDia_BlkCrs::CMatDia_BlkCrs() = default;

// dia_off stays empty here, which is how DiaOffsets() comes to return nullptr for fixed lengths.
// Four blocks of length 3 give 4 * 3 * 3 = 36 diagonal values.
CMatDia_BlkCrs::CMatDia_BlkCrs(int nblk, int len) : CMat_BlkCrs(nblk, len, nblk, len) {
  dia_val.resize(static_cast<std::size_t>(nblk) * len * len);
}

CMatDia_BlkCrs::CMatDia_BlkCrs(int nblk, const std::vector<int>& lengths) : CMat_BlkCrs(nblk, lengths, nblk, lengths) {
  // The offsets must be built before the resize, since their last entry is the total number of
  // diagonal values.
  BuildDiaOffsets();
  dia_val.resize(dia_off[nblk]);
}

CMatDia_BlkCrs::~CMatDia_BlkCrs() = default;

// Prefix sums of the squared block lengths: lengths 2, 3, 1 give 0, 4, 13, 14. Reads nblk_row and
// the row block lengths, so the base shape has to be in place already.
void CMatDia_BlkCrs::BuildDiaOffsets() {
  dia_off.assign(nblk_row + 1, 0);
  for (int i = 0; i < nblk_row; ++i) {
    const unsigned l = static_cast<unsigned>(RowBlockLen(i));
    dia_off[i + 1] = dia_off[i] + l * l;
  }
}

bool CMatDia_BlkCrs::Initialize(int nblk_row_in, int len_row_in, int nblk_col_in, int len_col_in) {
  if (nblk_row_in != nblk_col_in || len_row_in != len_col_in) return false;
  CMat_BlkCrs::Initialize(nblk_row_in, len_row_in, nblk_col_in, len_col_in);
  // Swapping with temporaries releases the old storage instead of keeping its capacity, and drops
  // offsets left from an earlier per-block shape.
  std::vector<unsigned>().swap(dia_off);
  std::vector<double>(static_cast<std::size_t>(nblk_row_in) * len_row_in * len_row_in).swap(dia_val);
  return true;
}

bool CMatDia_BlkCrs::InitializeVariable(int nblk_row_in, const std::vector<int>& lengths_row, int nblk_col_in,
                                        const std::vector<int>& lengths_col) {
  if (nblk_row_in != nblk_col_in || lengths_row != lengths_col) return false;
  // The base may still refuse the shape. The diagonal arrays are rebuilt only after it succeeds,
  // because BuildDiaOffsets reads the new lengths from it.
  if (!CMat_BlkCrs::InitializeVariable(nblk_row_in, lengths_row, nblk_col_in, lengths_col)) return false;
  BuildDiaOffsets();
  std::vector<double>(dia_off[nblk_row]).swap(dia_val);
  return true;
}

// No range check on iblk. With fixed length 3, block 2 starts at 2 * 3 * 3 = 18; with per-block
// lengths the start comes from dia_off.
double* CMatDia_BlkCrs::DiaBlock(int iblk) {
  if (len_row >= 0) return dia_val.data() + static_cast<std::size_t>(iblk) * len_row * len_row;
  return dia_val.data() + dia_off[iblk];
}

const double* CMatDia_BlkCrs::DiaBlock(int iblk) const {
  if (len_row >= 0) return dia_val.data() + static_cast<std::size_t>(iblk) * len_row * len_row;
  return dia_val.data() + dia_off[iblk];
}

// ---------------------------------------------------------------- pattern and values

bool CMatDia_BlkCrs::SetZero() {
  if ((len_row < 0) != (len_col < 0)) {
    std::cout << Msg::kNotImplementedArrow << std::endl;
    return false;
  }
  CMat_BlkCrs::SetZero();
  for (double& v : dia_val) v = 0.0;
  return true;
}

bool CMatDia_BlkCrs::DeletePattern() { return CMat_BlkCrs::DeletePattern(); }

void CMatDia_BlkCrs::FillPattern() {
  // The diagonal blocks live apart, so the full pattern is every
  // off-diagonal position.
  std::vector<unsigned> new_row_ptr(nblk_row + 1);
  std::vector<unsigned> new_col_ind;
  new_col_ind.reserve(static_cast<std::size_t>(nblk_row) * (nblk_col > 0 ? nblk_col - 1 : 0));
  new_row_ptr[0] = 0;
  // Columns come out ascending in each row. Three blocks give rows {1, 2}, {0, 2}, {0, 1} and row
  // pointers 0, 2, 4, 6.
  for (int i = 0; i < nblk_row; ++i) {
    for (int j = 0; j < nblk_col; ++j) {
      if (j != i) new_col_ind.push_back(j);
    }
    new_row_ptr[i + 1] = static_cast<unsigned>(new_col_ind.size());
  }
  ReplacePattern(std::move(new_row_ptr), std::move(new_col_ind));
}

bool CMatDia_BlkCrs::AddPattern(const CCrsPattern& p) { return CMat_BlkCrs::AddPattern(p); }

bool CMatDia_BlkCrs::Merge(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols, unsigned blksize,
                           const double* emat) {
  assert(HasValues());
  if (len_row >= 0 && len_col >= 0) {
    const unsigned bs = static_cast<unsigned>(len_row * len_col);
    TARNWICK_ASSERT_CMP(blksize, ==, bs);
    (void)blksize;
    MergeStoredFixed(nrow, rows, ncol, cols, emat, true);
    // The element-local diagonal goes to the diagonal blocks.
    for (unsigned i = 0; i < nrow && i < ncol; ++i) {
      // emat holds nrow x ncol blocks row by row, so block (i, i) is number i * ncol + i. With
      // ncol = 3 and bs = 9, element block (1, 1) is number 4 and starts at value 36.
      AddBlock(bs, emat + (static_cast<std::size_t>(i) * ncol + i) * bs,
               dia_val.data() + static_cast<std::size_t>(rows[i]) * bs);
    }
    return true;
  }
  // With per-block lengths one call adds one block, at (rows[0], cols[0]); further list entries
  // are not read.
  if (nrow == 0 || ncol == 0) return true;
  const unsigned r = rows[0], c = cols[0];
  TARNWICK_ASSERT_CMP(r, <, static_cast<unsigned>(nblk_row));
  TARNWICK_ASSERT_CMP(c, <, static_cast<unsigned>(nblk_col));
  if (r == c) {
    AddBlock(static_cast<int>(blksize), emat, DiaBlock(r));
    return true;
  }
  MergeStoredBlock(r, c, emat);
  return true;
}

bool CMatDia_BlkCrs::FindMergeSlots(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols,
                                    int* slots) const {
  if (!CMat_BlkCrs::FindMergeSlots(nrow, rows, ncol, cols, slots)) return false;
  // As Merge: element block (i, i) goes to diagonal block rows[i].
  for (unsigned i = 0; i < nrow && i < ncol; ++i) slots[i * ncol + i] = -1 - static_cast<int>(rows[i]);
  return true;
}

// Slots index val directly, so they hold only for the pattern they were found in and must be found
// again after it changes. Blocks of emat follow the order of the slots, and the block size is
// uniform, which limits this to fixed lengths.
void CMatDia_BlkCrs::MergeAtSlots(unsigned nblocks, const int* slots, const double* emat) {
  assert(HasValues());
  const int bs = len_row * len_col;
  double* values = val.data();
  double* dia = dia_val.data();
  for (unsigned k = 0; k < nblocks; ++k) {
    const int slot = slots[k];
    // Tested before the sign, because a negative slot is otherwise decoded as a diagonal block: -5
    // gives -1 - (-5) = 4.
    if (slot == kNoSlot) continue;
    double* to =
        slot >= 0 ? values + static_cast<std::size_t>(slot) * bs : dia + static_cast<std::size_t>(-1 - slot) * bs;
    AddBlock(bs, emat + static_cast<std::size_t>(k) * bs, to);
  }
}

bool CMatDia_BlkCrs::SetValue(const CMatDia_BlkCrs& m, const std::vector<int>& perm) {
  if (len_row < 0 || m.len_row < 0) {
    std::cout << Msg::kNotImplimentedBang << std::endl;
    return false;
  }
  if (m.nblk_row != nblk_row || m.len_row != len_row) return false;
  if (!PermutationInRange(perm, nblk_row)) return false;
  // Using one permutation for rows and columns sends (i, i) to (perm[i], perm[i]), so diagonal
  // blocks remain diagonal and can be copied separately below.
  if (!CMat_BlkCrs::SetValue(m, perm, perm)) return false;
  const int bs = len_row * len_row;
  for (int i = 0; i < nblk_row; ++i) CopyBlock(bs, m.DiaBlock(i), DiaBlock(perm[i]));
  return true;
}

bool CMatDia_BlkCrs::SetValue_Product(const CMat_BlkCrs& a, const CMatDia_BlkCrs& m, const CMat_BlkCrs& b) {
  if (len_row < 0 || a.LenRow() < 0 || a.LenCol() < 0 || m.len_row < 0 || b.LenRow() < 0 || b.LenCol() < 0) {
    std::cout << Msg::kNotImplimentedBang << std::endl;
    return false;
  }
  if (len_row != 1 || a.LenRow() != 1 || a.LenCol() != 1 || m.len_row != 1 || b.LenRow() != 1 || b.LenCol() != 1) {
    std::cout << Msg::kNotImplimentedBlank << std::endl;
    std::abort();
  }
  const int nm = m.nblk_row;
  if (a.NBlkRow() != nblk_row || a.NBlkCol() != nm || b.NBlkRow() != nm || b.NBlkCol() != nblk_row) return false;
  assert(a.HasValues() && m.HasValues() && b.HasValues());
  // Also allocates val when needed, which the writes at the end of each row depend on.
  SetZero();
  // Row i of a*m*b through two sparse accumulators: t = a(i,:)*m, u = t*b.
  std::vector<double> t(nm, 0.0), u(nblk_row, 0.0);
  std::vector<char> t_used(nm, 0), u_used(nblk_row, 0);
  std::vector<int> t_list, u_list;
  for (int i = 0; i < nblk_row; ++i) {
    for (unsigned qa = a.RowPtr()[i]; qa < a.RowPtr()[i + 1]; ++qa) {
      const unsigned k = a.ColInd()[qa];
      const double aik = a.Val()[qa];
      // Records each column of t once, on first touch. A separate flag is used because a running
      // sum can cancel to 0.0 and so cannot tell whether the column is already listed.
      auto touch = [&](unsigned l, double v) {
        if (!t_used[l]) {
          t_used[l] = 1;
          t_list.push_back(l);
        }
        t[l] += v;
      };
      // m's diagonal is not among its stored entries, so it needs its own contribution. For
      // example, a(0,1) = 2, m(1,1) = 3 and b(1,0) = 4 give t[1] = 6 and add 24 to u[0], hence to
      // dia_val[0].
      touch(k, aik * m.dia_val[k]);
      for (unsigned qm = m.row_ptr[k]; qm < m.row_ptr[k + 1]; ++qm) touch(m.col_ind[qm], aik * m.val[qm]);
    }
    for (int l : t_list) {
      for (unsigned qb = b.RowPtr()[l]; qb < b.RowPtr()[l + 1]; ++qb) {
        const unsigned j = b.ColInd()[qb];
        if (!u_used[j]) {
          u_used[j] = 1;
          u_list.push_back(j);
        }
        u[j] += t[l] * b.Val()[qb];
      }
      // Only touched entries are reset, so clearing costs as much as the row's own work, not the
      // full width.
      t[l] = 0.0;
      t_used[l] = 0;
    }
    t_list.clear();
    dia_val[i] = u[i];
    // Stored positions the product does not reach read 0.0 from u; product entries outside the
    // pattern are dropped.
    for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) val[q] = u[col_ind[q]];
    for (int j : u_list) {
      u[j] = 0.0;
      u_used[j] = 0;
    }
    u_list.clear();
  }
  return true;
}

bool CMatDia_BlkCrs::SetValue(const CMatDia_BlkCrs& m, bool same_orientation) {
  const bool fixed = len_row >= 0 && len_col >= 0 && m.len_row >= 0 && m.len_col >= 0;
  const bool variable = len_row < 0 && len_col < 0 && m.len_row < 0 && m.len_col < 0;
  if ((!fixed && !variable) || (variable && !same_orientation)) {
    std::cout << Msg::kNotImplimentedBang << std::endl;
    return false;
  }
  if (m.nblk_row != nblk_row) return false;
  if (fixed && m.len_row != len_row) return false;
  // Equal prefix sums of squared lengths mean equal block lengths, so this compares the whole
  // shape and lets the diagonal be copied as one flat run.
  if (variable && m.dia_off != dia_off) return false;
  if (!CMat_BlkCrs::SetValue(m, same_orientation)) return false;
  if (same_orientation) {
    CopyBlock(static_cast<int>(dia_val.size()), m.dia_val.data(), dia_val.data());
  } else {
    for (int i = 0; i < nblk_row; ++i) TransposeBlock(len_row, len_row, m.DiaBlock(i), DiaBlock(i));
  }
  return true;
}

// ---------------------------------------------------------------- product

namespace {

// y = beta*y + alpha*(D + B)*x for fixed LxL blocks; the sum for one block
// row is kept in registers and written once.
template <int L>
void DiaProductFixed(int nblk, double alpha, const double* dia, const double* val, const unsigned* row_ptr,
                     const unsigned* col_ind, const double* x, double beta, double* y) {
  for (int i = 0; i < nblk; ++i) {
    double sum[L];
    const double* d = dia + static_cast<std::size_t>(i) * L * L;
    const double* xi = x + static_cast<std::size_t>(i) * L;
    for (int r = 0; r < L; ++r) {
      double s = 0.0;
      for (int c = 0; c < L; ++c) s += d[r * L + c] * xi[c];
      sum[r] = s;
    }
    for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) {
      const double* b = val + static_cast<std::size_t>(q) * L * L;
      const double* xj = x + static_cast<std::size_t>(col_ind[q]) * L;
      for (int r = 0; r < L; ++r) {
        for (int c = 0; c < L; ++c) sum[r] += b[r * L + c] * xj[c];
      }
    }
    double* yi = y + static_cast<std::size_t>(i) * L;
    // The row sum already includes the diagonal block, so alpha and beta are each applied once per
    // component.
    for (int r = 0; r < L; ++r) yi[r] = beta * yi[r] + alpha * sum[r];
  }
}

// The program's case, written out: three independent accumulators per row.
void DiaProduct3(int nblk, double alpha, const double* dia, const double* val, const unsigned* row_ptr,
                 const unsigned* col_ind, const double* x, double beta, double* y) {
  for (int i = 0; i < nblk; ++i) {
    const double* d = dia + static_cast<std::size_t>(i) * 9;
    const double* xi = x + static_cast<std::size_t>(i) * 3;
    double s0 = d[0] * xi[0] + d[1] * xi[1] + d[2] * xi[2];
    double s1 = d[3] * xi[0] + d[4] * xi[1] + d[5] * xi[2];
    double s2 = d[6] * xi[0] + d[7] * xi[1] + d[8] * xi[2];
    const unsigned q_end = row_ptr[i + 1];
    for (unsigned q = row_ptr[i]; q < q_end; ++q) {
      const double* b = val + static_cast<std::size_t>(q) * 9;
      const double* xj = x + static_cast<std::size_t>(col_ind[q]) * 3;
      const double x0 = xj[0], x1 = xj[1], x2 = xj[2];
      s0 += b[0] * x0 + b[1] * x1 + b[2] * x2;
      s1 += b[3] * x0 + b[4] * x1 + b[5] * x2;
      s2 += b[6] * x0 + b[7] * x1 + b[8] * x2;
    }
    double* yi = y + static_cast<std::size_t>(i) * 3;
    yi[0] = beta * yi[0] + alpha * s0;
    yi[1] = beta * yi[1] + alpha * s1;
    yi[2] = beta * yi[2] + alpha * s2;
  }
}

}  // namespace

// x and y must not share storage: block i of y is written before later rows read their blocks of
// x. Lengths 1 to 3 use the unrolled or templated kernels, other fixed lengths a general loop, and
// per-block lengths the last loop.
bool CMatDia_BlkCrs::MultiplyAdd(double alpha, const CVector_Blk& x, double beta, CVector_Blk& y) const {
  assert(HasValues());
  TARNWICK_ASSERT_CMP(x.NBlk(), ==, nblk_row);
  TARNWICK_ASSERT_CMP(y.NBlk(), ==, nblk_row);
  const double* xv = x.Data();
  double* yv = y.Data();
  const double* v = val.data();
  const double* d = dia_val.data();
  const unsigned* rp = row_ptr.data();
  const unsigned* ci = col_ind.data();
  if (len_row >= 0) {
    TARNWICK_ASSERT_CMP(x.Len(), ==, len_row);
    TARNWICK_ASSERT_CMP(y.Len(), ==, len_row);
    switch (len_row) {
      case 1: DiaProductFixed<1>(nblk_row, alpha, d, v, rp, ci, xv, beta, yv); break;
      case 2: DiaProductFixed<2>(nblk_row, alpha, d, v, rp, ci, xv, beta, yv); break;
      case 3: DiaProduct3(nblk_row, alpha, d, v, rp, ci, xv, beta, yv); break;
      default: {
        const int l = len_row;
        for (int i = 0; i < nblk_row; ++i) {
          double* yi = yv + static_cast<std::size_t>(i) * l;
          // Scaling comes before the accumulation; done later, beta would also multiply the new
          // contributions.
          for (int r = 0; r < l; ++r) yi[r] *= beta;
          for (unsigned q = rp[i]; q < rp[i + 1]; ++q) {
            GemvAdd(l, l, alpha, v + static_cast<std::size_t>(q) * l * l, xv + static_cast<std::size_t>(ci[q]) * l, yi);
          }
          GemvAdd(l, l, alpha, d + static_cast<std::size_t>(i) * l * l, xv + static_cast<std::size_t>(i) * l, yi);
        }
      }
    }
    return true;
  }
  for (int i = 0; i < nblk_row; ++i) {
    const int lr = RowBlockLen(i);
    TARNWICK_ASSERT_CMP(y.BlockLen(i), ==, lr);
    TARNWICK_ASSERT_CMP(x.BlockLen(i), ==, lr);
    double* yi = y.Block(i);
    for (int r = 0; r < lr; ++r) yi[r] *= beta;
    for (unsigned q = rp[i]; q < rp[i + 1]; ++q) {
      const unsigned j = ci[q];
      if (j == static_cast<unsigned>(i)) continue;  // the diagonal lives in dia_val
      // Off-diagonal blocks can be rectangular here, lr rows by the length of block j.
      GemvAdd(lr, ColBlockLen(j), alpha, BlockVal(q), x.Block(j), yi);
    }
    GemvAdd(lr, lr, alpha, DiaBlock(i), x.Block(i), yi);
  }
  return true;
}

// ---------------------------------------------------------------- boundary conditions

void CMatDia_BlkCrs::ApplyFixedDofs(const CBCFlag& flags) {
  TARNWICK_ASSERT_CMP(flags.NBlk(), ==, nblk_row);
  assert(HasValues());
  const int* f = flags.Flags();
  // Diagonal blocks: row and column of each fixed component zeroed, 1 on
  // the diagonal.
  for (int i = 0; i < nblk_row; ++i) {
    const int l = RowBlockLen(i);
    TARNWICK_ASSERT_CMP(flags.BlockLen(i), ==, l);
    const int fs = flags.BlockStart(i);
    for (int j = 0; j < l; ++j) {
      if (f[fs + j] == 0) continue;
      double* d = DiaBlock(i);
      for (int c = 0; c < l; ++c) d[j * l + c] = 0.0;
      for (int r = 0; r < l; ++r) d[r * l + j] = 0.0;
      // Set after both loops, since each of them clears (j, j). Fixing component 0 of [4 1; 1 3]
      // gives [1 0; 0 3]; fixing component 1 as well clears only its own row and column, so the
      // earlier 1 survives.
      d[j * l + j] = 1.0;
    }
  }
  // The stored blocks, which never overlap the diagonal ones.
  ZeroFixedRows(flags);
  ZeroFixedColumns(flags);
}

}  // namespace MatVec
