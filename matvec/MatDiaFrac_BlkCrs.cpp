#include "matvec/MatDiaFrac_BlkCrs.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <utility>

#include "com/Assert.h"
#include "matvec/BlockKernels.h"
#include "matvec/FillPattern.h"
#include "matvec/MatFrac_BlkCrs.h"
#include "matvec/Messages.h"
#include "matvec/Vector_Blk.h"

namespace MatVec {

namespace {

// A pivot is taken as singular when it is below kPivotRatio times the
// matrix's typical diagonal entry s (the median magnitude): |d| <= ratio s
// for a 1x1 block, |det| <= ratio s^n for an n x n one (one direction at that
// level, the others of size s), each Gauss-Jordan pivot of a larger block
// below ratio s. Relative, so that the same matrix at any scale takes the
// same branches; an exact zero or a NaN is always singular.
constexpr double kPivotRatio = 1e-30;

// The median magnitude of the diagonal entries of the pivot blocks (1 when
// there are none or all are zero, so that only exact zeros count as singular).
// diagonal: scratch (emptied first), kept by the caller so that a
// refactorisation allocates nothing.
double TypicalDiagonal(const CMatDiaFrac_BlkCrs& m, std::vector<double>& diagonal) {
  diagonal.clear();
  for (int i = 0; i < m.NBlkRow(); ++i) {
    const double* d = m.DiaBlock(i);
    const int n = m.RowBlockLen(i);
    for (int k = 0; k < n; ++k) diagonal.push_back(std::fabs(d[k * n + k]));
  }
  if (diagonal.empty()) return 1.0;
  const auto middle = diagonal.begin() + diagonal.size() / 2;
  std::nth_element(diagonal.begin(), middle, diagonal.end());
  return *middle > 0.0 && std::isfinite(*middle) ? *middle : 1.0;
}

// First stored position of row i whose column exceeds i (the row ascending),
// or the row's end.
unsigned UpperStartOfRow(const std::vector<unsigned>& row_ptr, const std::vector<unsigned>& col_ind, int i) {
  // The diagonal block is kept apart, so this position splits the row in two. Columns 0, 1, 4 in
  // row 2 give the position of 4; a row without a larger column gives its end, which makes the
  // upper range empty.
  unsigned q = row_ptr[i];
  while (q < row_ptr[i + 1] && col_ind[q] <= static_cast<unsigned>(i)) ++q;
  return q;
}

std::vector<int> BlockLengths(const CMat_BlkCrs& m) {
  std::vector<int> lengths(m.NBlkRow());
  for (int i = 0; i < m.NBlkRow(); ++i) lengths[i] = m.RowBlockLen(i);
  return lengths;
}

// In-place Gauss-Jordan inversion of an n x n block without pivoting, done on
// a copy so that a failed inversion leaves the block as it was. False when a
// pivot's magnitude is not above pivot_floor.
bool InvertGaussJordan(int n, double* a, std::vector<double>& work, double pivot_floor) {
  work.assign(a, a + static_cast<std::size_t>(n) * n);
  double* w = work.data();
  for (int k = 0; k < n; ++k) {
    const double piv = w[k * n + k];
    if (!(std::fabs(piv) > pivot_floor)) return false;  // also a NaN pivot
    const double inv = 1.0 / piv;
    w[k * n + k] = 1.0;
    for (int j = 0; j < n; ++j) w[k * n + j] *= inv;
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const double f = w[i * n + k];
      w[i * n + k] = 0.0;
      for (int j = 0; j < n; ++j) w[i * n + j] -= f * w[k * n + j];
    }
  }
  std::copy(work.begin(), work.end(), a);
  return true;
}

// t (2) -= the sum of block q (2x2) times x's block col_ind[q], over the
// stored positions begin .. end-1: one block row of a substitution.
inline void SubtractBlockRow2(const double* val, const unsigned* col_ind, unsigned begin, unsigned end, const double* x,
                              double t[2]) {
  for (unsigned q = begin; q < end; ++q) {
    const double* b = val + 4 * static_cast<std::size_t>(q);
    const double* xk = x + 2 * static_cast<std::size_t>(col_ind[q]);
    t[0] -= b[0] * xk[0] + b[1] * xk[1];
    t[1] -= b[2] * xk[0] + b[3] * xk[1];
  }
}

// The same for 3x3 blocks.
inline void SubtractBlockRow3(const double* val, const unsigned* col_ind, unsigned begin, unsigned end, const double* x,
                              double t[3]) {
  for (unsigned q = begin; q < end; ++q) {
    const double* b = val + 9 * static_cast<std::size_t>(q);
    const double* xk = x + 3 * static_cast<std::size_t>(col_ind[q]);
    const double x0 = xk[0], x1 = xk[1], x2 = xk[2];
    t[0] -= b[0] * x0 + b[1] * x1 + b[2] * x2;
    t[1] -= b[3] * x0 + b[4] * x1 + b[5] * x2;
    t[2] -= b[6] * x0 + b[7] * x1 + b[8] * x2;
  }
}

}  // namespace

// ---------------------------------------------------------------- construction

CMatDiaFrac_BlkCrs::CMatDiaFrac_BlkCrs(int lev, const CMatDia_BlkCrs& m) : state(STATE_NEW) {
  // 1. Shape.
  if (m.LenRow() >= 0) {
    Initialize(m.NBlkRow(), m.LenRow(), m.NBlkCol(), m.LenCol());
  } else {
    const std::vector<int> lengths = BlockLengths(m);
    InitializeVariable(m.NBlkRow(), lengths, m.NBlkCol(), lengths);
  }
  state = STATE_SHAPE;
  // 2. Pattern, no values.
  CopyPatternOf(m);
  ComputeUpperStart();
  state = STATE_PLAIN;
  row_marker.assign(nblk_col, -1);
  // 3. Fill.
  if (lev != 0) {
    // With the form switched here, AddFillPattern finds the level list ready and does not print
    // its deallocation line. FinalizePattern then returns to plain form even when AddFillPattern
    // stopped early.
    ToLevelListForm();
    AddFillPattern(lev);
    FinalizePattern();
  }
}

CMatDiaFrac_BlkCrs::~CMatDiaFrac_BlkCrs() = default;

void CMatDiaFrac_BlkCrs::ComputeUpperStart() {
  upper_start.assign(nblk_row, 0);
  for (int i = 0; i < nblk_row; ++i) upper_start[i] = UpperStartOfRow(row_ptr, col_ind, i);
}

// Blocks of the original pattern start at level 0. Swapping with empty vectors releases the
// memory, and the values are lost, so they have to be set again after FinalizePattern.
void CMatDiaFrac_BlkCrs::ToLevelListForm() {
  lev_list.assign(ncrs, 0);
  std::vector<double>().swap(val);
  std::vector<int>().swap(val_off);
  state = STATE_LEVEL_LIST;
}

// ---------------------------------------------------------------- symbolic

bool CMatDiaFrac_BlkCrs::AddFillPattern(int lev) {
  // 1.-4. States without a pattern and the cases with nothing to fill.
  if (state == STATE_NEW || state == STATE_SHAPE) return false;
  if (ncrs == 0) {
    std::cout << Msg::kDiaCenter << std::endl;
    return true;
  }
  // Every off-diagonal block is stored, so no fill is possible: a 3 x 3 factor is full at 3 * 2 =
  // 6. Like the other early exits, this leaves the state unchanged, and a plain factor keeps its
  // values.
  if (ncrs == nblk_row * (nblk_col - 1)) {
    std::cout << Msg::kFullMatrix << ncrs << " " << nblk_row << " " << nblk_col << std::endl;
    std::cout << state << std::endl;
    return true;
  }
  if (lev == 0) {
    std::cout << Msg::kFillLev0 << std::endl;
    return true;
  }
  // 5. Plain form -> level-list form, every level 0.
  if (state == STATE_PLAIN) {
    if (!val.empty()) {
      std::cout << Msg::kDeallocateValueList << std::endl;
    }
    ComputeUpperStart();
    ToLevelListForm();
  }
  // 6. Row by row into new arrays; rows above m are final when row m is built.
  CFillPattern fill(nblk_row, nblk_col, ncrs);
  std::vector<unsigned> new_upper_start(nblk_row);
  for (int m = 0; m < nblk_row; ++m) {
    // a. The old entries of row m, ascending.
    CFillRow& row = fill.BeginRow(row_ptr, col_ind, lev_list, m);
    // b. Each qualifying lower entry (k, u) brings the upper part of final row k.
    for (int k = row.First(); k != CFillRow::kEnd; k = row.Next(k)) {
      // Only lower entries eliminate, and the list is ascending, so the first column at or past m
      // ends the walk. Fill inserted below m is reached by the same walk and can bring fill of its
      // own.
      if (k >= m) break;
      const int u = row.Level(k);
      if (!QualifiesForFill(u, lev)) continue;
      // Row k is ascending, so each insertion searches on from the previous
      // column found in the row.
      int hint = k;
      for (unsigned q = new_upper_start[k]; q < fill.row_ptr[k + 1]; ++q) {
        const int c = static_cast<int>(fill.col_ind[q]);
        const int w = fill.levels[q];
        if (row.Contains(c)) {
          hint = c;
          continue;
        }
        // Column m is the pivot, which has its own storage and needs no entry. With lev 1, two
        // level 0 entries bring a level 1 block, but that block fails the test at its own turn and
        // spreads no further.
        if (!QualifiesForFill(w, lev) || c == m) continue;
        row.InsertAfter(hint, c, std::max(u, w) + 1);  // c > k: visited later when c < m
        hint = c;
      }
    }
    // c. Append the row.
    fill.EndRow(m);
    new_upper_start[m] = UpperStartOfRow(fill.row_ptr, fill.col_ind, m);
  }
  // 7. Replace the pattern (still level-list form).
  ReplacePattern(std::move(fill.row_ptr), std::move(fill.col_ind));
  lev_list.swap(fill.levels);
  upper_start.swap(new_upper_start);
  std::cout << Msg::kFillDone << ncrs << std::endl;
  return true;
}

bool CMatDiaFrac_BlkCrs::AddFillPatternFromProduct(const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u, int lev) {
  if (state == STATE_NEW || state == STATE_SHAPE) return false;
  if (len_row < 0 || l.LenRow() < 0 || u.LenRow() < 0) return false;
  if (l.NBlkRow() != nblk_row || u.NBlkCol() != nblk_col || l.NBlkCol() != u.NBlkRow()) return false;
  if ((l.State() == CMatFrac_BlkCrs::STATE_LEVEL_LIST) != (u.State() == CMatFrac_BlkCrs::STATE_LEVEL_LIST)) {
    std::cout << Msg::kNotImplemente << std::endl;
    return true;
  }
  if (lev == 0) return true;  // no candidate qualifies
  if (state == STATE_PLAIN) ToLevelListForm();
  // The diagonal blocks live apart from the pattern.
  CFillPattern fill = ProductFillPattern(nblk_row, nblk_col, row_ptr, col_ind, lev_list, l, u, lev, true);
  ReplacePattern(std::move(fill.row_ptr), std::move(fill.col_ind));
  lev_list.swap(fill.levels);
  ComputeUpperStart();
  return true;
}

bool CMatDiaFrac_BlkCrs::FinalizePattern() {
  if (state == STATE_NEW || state == STATE_SHAPE) return false;
  if (state == STATE_PLAIN) return true;
  std::vector<int>().swap(lev_list);
  if (len_row < 0) BuildValOffsets();
  const std::size_t nval =
      len_row >= 0 ? static_cast<std::size_t>(ncrs) * len_row * len_col : static_cast<std::size_t>(val_off[ncrs]);
  val.assign(nval, 0.0);
  state = STATE_PLAIN;
  return true;
}

// ---------------------------------------------------------------- numeric

void CMatDiaFrac_BlkCrs::InvertPivot(int irow, double typical) {
  double* d = DiaBlock(irow);
  const int n = RowBlockLen(irow);
  const double floor = kPivotRatio * typical;
  if (n == 1) {
    NotePivot(std::fabs(d[0]) / typical);
    if (std::fabs(d[0]) > floor) {
      d[0] = 1.0 / d[0];
    } else {
      std::cout << Msg::kFracFalse << irow << std::endl;
    }
    return;
  }
  if (n == 2) {
    const double det = d[0] * d[3] - d[1] * d[2];
    NotePivot(std::sqrt(std::fabs(det)) / typical);
    if (std::fabs(det) > floor * typical) {
      const double inv = 1.0 / det;
      const double a = d[0];
      d[0] = d[3] * inv;
      d[1] = -d[1] * inv;
      d[2] = -d[2] * inv;
      d[3] = a * inv;
    } else {
      std::cout << Msg::kFracFalseBlank << irow << std::endl;
    }
    return;
  }
  if (n == 3) {
    // Cofactor matrix over the determinant; a (near-)singular pivot is
    // reported and left as it is, so the factor never fills with infinities.
    const double c00 = d[4] * d[8] - d[5] * d[7];
    const double c01 = d[5] * d[6] - d[3] * d[8];
    const double c02 = d[3] * d[7] - d[4] * d[6];
    const double det = d[0] * c00 + d[1] * c01 + d[2] * c02;
    NotePivot(std::cbrt(std::fabs(det)) / typical);
    if (!(std::fabs(det) > floor * typical * typical)) {
      std::cout << Msg::kFracFalseBlank << irow << std::endl;
      return;
    }
    const double inv = 1.0 / det;
    const double m[9] = {c00 * inv, (d[2] * d[7] - d[1] * d[8]) * inv, (d[1] * d[5] - d[2] * d[4]) * inv,
                         c01 * inv, (d[0] * d[8] - d[2] * d[6]) * inv, (d[2] * d[3] - d[0] * d[5]) * inv,
                         c02 * inv, (d[1] * d[6] - d[0] * d[7]) * inv, (d[0] * d[4] - d[1] * d[3]) * inv};
    for (int k = 0; k < 9; ++k) d[k] = m[k];
    return;
  }
  if (!InvertGaussJordan(n, d, pivot_work, floor)) std::cout << Msg::kFracFalse << irow << std::endl;
}

void CMatDiaFrac_BlkCrs::NotePivot(double ratio) {
  // A NaN ratio (a NaN pivot) counts as the smallest.
  if (!(ratio >= smallest_pivot_ratio)) smallest_pivot_ratio = std::isnan(ratio) ? 0.0 : ratio;
}

bool CMatDiaFrac_BlkCrs::Factorize() {
  if ((len_row < 0) != (len_col < 0)) {
    std::cout << Msg::kNotImplemented << std::endl;
    return false;
  }
  if (state != STATE_PLAIN || !HasValues()) return false;
  if (row_marker.size() != static_cast<std::size_t>(nblk_col)) row_marker.assign(nblk_col, -1);
  const bool fixed = len_row >= 0;
  const int n = len_row;
  std::vector<double>& scratch = factor_scratch;
  if (!fixed) {
    int max_len = 0;
    for (int i = 0; i < nblk_row; ++i) max_len = std::max(max_len, RowBlockLen(i));
    scratch.resize(max_len);
  } else if (n > 3) {
    scratch.resize(n);
  }
  // The pivots are judged against the matrix's own diagonal, before any
  // elimination changes it.
  const double typical = TypicalDiagonal(*this, diagonal_scratch);
  smallest_pivot_ratio = INFINITY;
  for (int j = 0; j < nblk_row; ++j) {
    // 1. Mark row j's stored blocks by column.
    for (unsigned q = row_ptr[j]; q < row_ptr[j + 1]; ++q) row_marker[col_ind[q]] = q;
    double* pivot = DiaBlock(j);
    const int nj = RowBlockLen(j);
    // 2. target -= L_jk * U_kc over the lower blocks (j, k) and the upper row k.
    for (unsigned p = row_ptr[j]; p < upper_start[j]; ++p) {
      const unsigned k = col_ind[p];
      const double* lblock = BlockVal(p);
      const int nk = RowBlockLen(k);
      for (unsigned q = upper_start[k]; q < row_ptr[k + 1]; ++q) {
        const unsigned c = col_ind[q];
        double* target;
        if (c == static_cast<unsigned>(j)) {
          target = pivot;
        } else {
          const int t = row_marker[c];
          if (t < 0) continue;  // outside the factor pattern: dropped
          target = BlockVal(t);
        }
        const double* ublock = BlockVal(q);
        if (!fixed)
          GemmSub(nj, nk, ColBlockLen(c), lblock, ublock, target);
        else if (n == 3)
          GemmSub3(lblock, ublock, target);
        else if (n == 2)
          GemmSub2(lblock, ublock, target);
        else if (n == 1)
          target[0] -= lblock[0] * ublock[0];
        else
          GemmSub(n, n, n, lblock, ublock, target);
      }
    }
    // 3. Invert the pivot.
    InvertPivot(j, typical);
    // 4. U_jc <- D_j^-1 * U_jc.
    for (unsigned q = upper_start[j]; q < row_ptr[j + 1]; ++q) {
      double* ublock = BlockVal(q);
      if (!fixed)
        LeftMultiplyInPlace(nj, ColBlockLen(col_ind[q]), pivot, ublock, scratch.data());
      else if (n == 3)
        LeftMultiplyInPlace3(pivot, ublock);
      else if (n == 2)
        LeftMultiplyInPlace2(pivot, ublock);
      else if (n == 1)
        ublock[0] *= pivot[0];
      else
        LeftMultiplyInPlace(n, n, pivot, ublock, scratch.data());
    }
    // 5. Clear the marks.
    for (unsigned q = row_ptr[j]; q < row_ptr[j + 1]; ++q) row_marker[col_ind[q]] = -1;
  }
  return true;
}

bool CMatDiaFrac_BlkCrs::SetValueAndFactorize(const CMatDia_BlkCrs& m) {
  if (state == STATE_NEW || state == STATE_SHAPE) {
    CopyPatternOf(m);
    ComputeUpperStart();
    state = STATE_PLAIN;
  }
  if (state == STATE_LEVEL_LIST) FinalizePattern();
  // Clears the previous factor and the fill blocks. The elimination subtracts into fill blocks
  // that m does not have, so they must start at 0.
  SetZero();
  if (!CMatDia_BlkCrs::SetValue(m, true)) return false;
  return Factorize();
}

bool CMatDiaFrac_BlkCrs::SetValue(const CMatDia_BlkCrs& m, const std::vector<int>& perm) {
  if (!CMatDia_BlkCrs::SetValue(m, perm)) return false;
  return Factorize();
}

// Has to run before Factorize on this block, while the diagonal array still holds the pivots and
// not their inverses. Each block (r, k) of l meets row k of u, and products outside the pattern
// are dropped as in Factorize.
bool CMatDiaFrac_BlkCrs::SubtractProduct(const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u) {
  if (len_row < 0 || l.LenRow() < 0 || l.LenCol() < 0 || u.LenRow() < 0 || u.LenCol() < 0) return false;
  if (l.NBlkRow() != nblk_row || u.NBlkCol() != nblk_col || l.NBlkCol() != u.NBlkRow()) return false;
  if (l.LenRow() != len_row || u.LenCol() != len_col || l.LenCol() != u.LenRow()) return false;
  if (!HasValues() || !l.HasValues() || !u.HasValues()) return false;
  if (row_marker.size() != static_cast<std::size_t>(nblk_col)) row_marker.assign(nblk_col, -1);
  const int nm = l.LenCol();
  for (int r = 0; r < nblk_row; ++r) {
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) row_marker[col_ind[q]] = q;
    for (unsigned pa = l.RowPtr()[r]; pa < l.RowPtr()[r + 1]; ++pa) {
      const unsigned k = l.ColInd()[pa];
      for (unsigned pb = u.RowPtr()[k]; pb < u.RowPtr()[k + 1]; ++pb) {
        const unsigned c = u.ColInd()[pb];
        double* target;
        if (c == static_cast<unsigned>(r)) {
          target = DiaBlock(r);
        } else {
          const int t = row_marker[c];
          if (t < 0) continue;
          target = BlockVal(t);
        }
        GemmSub(len_row, nm, len_col, l.BlockVal(pa), u.BlockVal(pb), target);
      }
    }
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) row_marker[col_ind[q]] = -1;
  }
  return true;
}

// ---------------------------------------------------------------- solves

bool CMatDiaFrac_BlkCrs::CanSubstitute(const CVector_Blk& v) const {
  if ((len_row < 0) != (v.Len() < 0)) {
    std::cout << Msg::kNotImplemented << std::endl;
    return false;
  }
  // Only the presence of values is tested; that Factorize has run on them is up to the caller.
  if (state != STATE_PLAIN || !HasValues()) return false;
  TARNWICK_ASSERT_CMP(v.NBlk(), ==, nblk_row);
  assert(len_row < 0 || v.Len() == len_row);  // fixed blocks of the factor's length
  return true;
}

bool CMatDiaFrac_BlkCrs::ForwardSubstitution(CVector_Blk& v) const {
  if (!CanSubstitute(v)) return false;
  double* x = v.Data();
  const double* d = dia_val.data();
  const double* lv = val.data();
  if (len_row == 1) {
    // Rows ascend because row i reads the results of smaller columns, which x already holds, so no
    // second vector is needed.
    for (int i = 0; i < nblk_row; ++i) {
      double t = x[i];
      for (unsigned p = row_ptr[i]; p < upper_start[i]; ++p) t -= lv[p] * x[col_ind[p]];
      x[i] = d[i] * t;
    }
  } else if (len_row == 2) {
    for (int i = 0; i < nblk_row; ++i) {
      // Both results need the old t[0] and t[1], so the sum is kept apart from x; working in x
      // directly would feed the first result into the second.
      double t[2] = {x[2 * i], x[2 * i + 1]};
      SubtractBlockRow2(lv, col_ind.data(), row_ptr[i], upper_start[i], x, t);
      const double* di = d + 4 * static_cast<std::size_t>(i);
      x[2 * i] = di[0] * t[0] + di[1] * t[1];
      x[2 * i + 1] = di[2] * t[0] + di[3] * t[1];
    }
  } else if (len_row == 3) {
    for (int i = 0; i < nblk_row; ++i) {
      double* xi = x + 3 * static_cast<std::size_t>(i);
      double t[3] = {xi[0], xi[1], xi[2]};
      SubtractBlockRow3(lv, col_ind.data(), row_ptr[i], upper_start[i], x, t);
      const double* di = d + 9 * static_cast<std::size_t>(i);
      xi[0] = di[0] * t[0] + di[1] * t[1] + di[2] * t[2];
      xi[1] = di[3] * t[0] + di[4] * t[1] + di[5] * t[2];
      xi[2] = di[6] * t[0] + di[7] * t[1] + di[8] * t[2];
    }
  } else {
    // Any other fixed length, or per-block lengths: a temporary of the
    // largest block length.
    int max_len = 0;
    for (int i = 0; i < nblk_row; ++i) max_len = std::max(max_len, RowBlockLen(i));
    std::vector<double> t(max_len);
    for (int i = 0; i < nblk_row; ++i) {
      const int ni = RowBlockLen(i);
      TARNWICK_ASSERT_CMP(v.BlockLen(i), ==, ni);
      double* xi = v.Block(i);
      for (int r = 0; r < ni; ++r) t[r] = xi[r];
      for (unsigned p = row_ptr[i]; p < upper_start[i]; ++p) {
        const unsigned k = col_ind[p];
        GemvSub(ni, ColBlockLen(k), BlockVal(p), v.Block(k), t.data());
      }
      const double* di = DiaBlock(i);
      for (int r = 0; r < ni; ++r) {
        double s = 0.0;
        for (int c = 0; c < ni; ++c) s += di[r * ni + c] * t[c];
        xi[r] = s;
      }
    }
  }
  return true;
}

bool CMatDiaFrac_BlkCrs::BackwardSubstitution(CVector_Blk& v) const {
  if (!CanSubstitute(v)) return false;
  double* x = v.Data();
  const double* uv = val.data();
  if (len_row == 1) {
    // Rows descend so that the larger columns are final when row i reads them. The last row has no
    // upper blocks and passes unchanged.
    for (int i = nblk_row - 1; i >= 0; --i) {
      double t = x[i];
      for (unsigned q = upper_start[i]; q < row_ptr[i + 1]; ++q) t -= uv[q] * x[col_ind[q]];
      x[i] = t;
    }
  } else if (len_row == 2) {
    for (int i = nblk_row - 1; i >= 0; --i) {
      double t[2] = {x[2 * i], x[2 * i + 1]};
      SubtractBlockRow2(uv, col_ind.data(), upper_start[i], row_ptr[i + 1], x, t);
      x[2 * i] = t[0];
      x[2 * i + 1] = t[1];
    }
  } else if (len_row == 3) {
    for (int i = nblk_row - 1; i >= 0; --i) {
      double* xi = x + 3 * static_cast<std::size_t>(i);
      double t[3] = {xi[0], xi[1], xi[2]};
      SubtractBlockRow3(uv, col_ind.data(), upper_start[i], row_ptr[i + 1], x, t);
      xi[0] = t[0];
      xi[1] = t[1];
      xi[2] = t[2];
    }
  } else {
    for (int i = nblk_row - 1; i >= 0; --i) {
      const int ni = RowBlockLen(i);
      TARNWICK_ASSERT_CMP(v.BlockLen(i), ==, ni);
      double* xi = v.Block(i);
      for (unsigned q = upper_start[i]; q < row_ptr[i + 1]; ++q) {
        const unsigned k = col_ind[q];
        // Subtracts straight into v: the upper columns differ from i, and U's unit diagonal calls
        // for no closing product that would need the old values.
        GemvSub(ni, ColBlockLen(k), BlockVal(q), v.Block(k), xi);
      }
    }
  }
  return true;
}

// For the 2 x 2 example at Factorize and right-hand side (8, 8), the forward pass gives 0.25 * 8 =
// 2 and 0.25 * (8 - 2 * 2) = 1; the backward pass gives 2 - 0.5 * 1 = 1.5 and keeps 1. Check: 4 *
// 1.5 + 2 * 1 = 8. A refusal comes before the first write, so v is then unchanged.
bool CMatDiaFrac_BlkCrs::Solve(CVector_Blk& v) const {
  if (!ForwardSubstitution(v)) return false;
  return BackwardSubstitution(v);
}

}  // namespace MatVec
