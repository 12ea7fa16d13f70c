/*
 * Builds and applies the off-diagonal coupling blocks of an incomplete LU factorization split into
 * segments. The symbolic calls grow the pattern under a level limit, with lev_list running
 * parallel to col_ind. They drop values, so FinalizePattern and an allocation by SetZero or
 * SetValue have to come before the numeric calls. Those work in place on the final pattern and
 * discard contributions to positions it lacks, using a work array that maps a column to its stored
 * position, or -1 if absent.
 */
#include "matvec/MatFrac_BlkCrs.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <utility>

#include "matvec/BlockKernels.h"
#include "matvec/FillPattern.h"
#include "matvec/MatDiaFrac_BlkCrs.h"
#include "matvec/Messages.h"

namespace MatVec {

// ---------------------------------------------------------------- construction

CMatFrac_BlkCrs::CMatFrac_BlkCrs(int nblk_row_in, int len_row_in, int nblk_col_in, int len_col_in)
    : CMat_BlkCrs(nblk_row_in, len_row_in, nblk_col_in, len_col_in), state(STATE_PLAIN) {}

CMatFrac_BlkCrs::CMatFrac_BlkCrs(const CMat_BlkCrs& m) : state(STATE_NEW) {
  if (m.LenRow() >= 0 && m.LenCol() >= 0) {
    Initialize(m.NBlkRow(), m.LenRow(), m.NBlkCol(), m.LenCol());
  } else {
    // A matrix with one fixed and one per-block length also comes this way; both sides are then
    // written out as length lists.
    std::vector<int> lengths_row(m.NBlkRow()), lengths_col(m.NBlkCol());
    for (int i = 0; i < m.NBlkRow(); ++i) lengths_row[i] = m.RowBlockLen(i);
    for (int j = 0; j < m.NBlkCol(); ++j) lengths_col[j] = m.ColBlockLen(j);
    InitializeVariable(m.NBlkRow(), lengths_row, m.NBlkCol(), lengths_col);
  }
  // Needs the shape set first, since nblk_row decides how many row pointers are read from m.
  CopyPatternOf(m);
  state = STATE_PLAIN;
}

CMatFrac_BlkCrs::~CMatFrac_BlkCrs() = default;

// Blocks present now count as original and get level 0. Values go because they are stored by
// position and the pattern is about to change.
void CMatFrac_BlkCrs::ToLevelListForm() {
  lev_list.assign(ncrs, 0);
  std::vector<double>().swap(val);
  std::vector<int>().swap(val_off);
  state = STATE_LEVEL_LIST;
}

// ---------------------------------------------------------------- symbolic

bool CMatFrac_BlkCrs::AddFillPatternFromProduct(const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u, int lev) {
  if (state == STATE_NEW || state == STATE_SHAPE) return false;
  if (len_row < 0 || len_col < 0 || l.len_row < 0 || u.len_row < 0) return false;
  if (l.nblk_row != nblk_row || u.nblk_col != nblk_col || l.nblk_col != u.nblk_row) return false;
  if ((l.state == STATE_LEVEL_LIST) != (u.state == STATE_LEVEL_LIST)) {
    std::cout << Msg::kNotImplemente << std::endl;
    return true;
  }
  if (lev == 0) return true;  // no candidate qualifies
  // A matrix already in level-list form skips this, so levels gathered by earlier calls are not
  // reset to 0.
  if (state == STATE_PLAIN) ToLevelListForm();
  CFillPattern fill = ProductFillPattern(nblk_row, nblk_col, row_ptr, col_ind, lev_list, l, u, lev, false);
  ReplacePattern(std::move(fill.row_ptr), std::move(fill.col_ind));
  // Swapped in together with the new columns, so that lev_list[k] stays the level of col_ind[k].
  lev_list.swap(fill.levels);
  return true;
}

bool CMatFrac_BlkCrs::AddFillPatternUpper(const CMatDiaFrac_BlkCrs& d, int lev) {
  // Block (j, k), j < k: row i gains the fill of L_d(i, m) * this(m, c) for the
  // lower blocks (i, m) of d, with rows m < i of this already final.
  if (state == STATE_NEW || state == STATE_SHAPE) return false;
  if (len_row < 0 || len_col < 0 || d.LenRow() < 0) return false;
  if (d.NBlkRow() != nblk_row) return false;
  if (lev == 0) return true;
  if (state == STATE_PLAIN) ToLevelListForm();
  CFillPattern fill(nblk_row, nblk_col);
  const unsigned* d_row_ptr = d.RowPtr();
  const unsigned* d_upper = d.UpperStart();
  const unsigned* d_col = d.ColInd();
  for (int i = 0; i < nblk_row; ++i) {
    CFillRow& row = fill.BeginRow(row_ptr, col_ind, lev_list, i);
    for (unsigned p = d_row_ptr[i]; p < d_upper[i]; ++p) {
      const int ud = d.Level(p);
      if (!QualifiesForFill(ud, lev)) continue;
      const unsigned m = d_col[p];
      // Row m < i is already closed in fill, so its new blocks are seen along with its original
      // ones; reading row_ptr here would miss fill caused by fill.
      for (unsigned q = fill.row_ptr[m]; q < fill.row_ptr[m + 1]; ++q) {
        const int w = fill.levels[q];
        const int c = static_cast<int>(fill.col_ind[q]);
        if (!QualifiesForFill(w, lev) || row.Contains(c)) continue;
        // The new level is one above the higher of its two sources: levels 0 and 1 give 2. A
        // column already in the row was skipped above and keeps its level.
        row.InsertAfter(row.Head(), c, std::max(ud, w) + 1);
      }
    }
    fill.EndRow(i);
  }
  ReplacePattern(std::move(fill.row_ptr), std::move(fill.col_ind));
  lev_list.swap(fill.levels);
  return true;
}

bool CMatFrac_BlkCrs::AddFillPatternLower(const CMatDiaFrac_BlkCrs& d, int lev) {
  // Block (j, k), j > k: row r gains the fill of this(r, l) * U_d(l, c) for the
  // upper blocks (l, c) of d; fill with c > l is visited later in the walk.
  if (state == STATE_NEW || state == STATE_SHAPE) return false;
  if (len_row < 0 || len_col < 0 || d.LenRow() < 0) return false;
  if (d.NBlkRow() != nblk_col) return false;
  if (lev == 0) return true;
  if (state == STATE_PLAIN) ToLevelListForm();
  CFillPattern fill(nblk_row, nblk_col);
  const unsigned* d_row_ptr = d.RowPtr();
  const unsigned* d_upper = d.UpperStart();
  const unsigned* d_col = d.ColInd();
  for (int r = 0; r < nblk_row; ++r) {
    CFillRow& row = fill.BeginRow(row_ptr, col_ind, lev_list, r);
    for (int l = row.First(); l != CFillRow::kEnd; l = row.Next(l)) {
      const int u = row.Level(l);
      if (!QualifiesForFill(u, lev)) continue;
      int hint = l;  // d's row l is ascending: search on from the last column found
      for (unsigned q = d_upper[l]; q < d_row_ptr[l + 1]; ++q) {
        const int w = d.Level(q);
        const int c = static_cast<int>(d_col[q]);
        if (row.Contains(c)) {
          hint = c;
          continue;
        }
        // A column refused here is not in the row, so hint stays at the last one that is; the next
        // insertion needs an existing entry to start from.
        if (!QualifiesForFill(w, lev)) continue;
        row.InsertAfter(hint, c, std::max(u, w) + 1);
        hint = c;
      }
    }
    fill.EndRow(r);
  }
  ReplacePattern(std::move(fill.row_ptr), std::move(fill.col_ind));
  lev_list.swap(fill.levels);
  return true;
}

bool CMatFrac_BlkCrs::FinalizePattern() {
  if (state == STATE_NEW || state == STATE_SHAPE) return false;
  if (state == STATE_PLAIN) return true;
  // The levels are gone for good: a later symbolic call starts again with level 0 for every stored
  // block.
  std::vector<int>().swap(lev_list);
  state = STATE_PLAIN;
  return true;
}

// ---------------------------------------------------------------- numeric

bool CMatFrac_BlkCrs::SubtractProduct(const CMatFrac_BlkCrs& a, const CMatFrac_BlkCrs& b) {
  if (len_row < 0 || len_col < 0 || a.len_row < 0 || a.len_col < 0 || b.len_row < 0 || b.len_col < 0) return false;
  if (a.nblk_row != nblk_row || b.nblk_col != nblk_col || a.nblk_col != b.nblk_row) return false;
  if (a.len_row != len_row || b.len_col != len_col || a.len_col != b.len_row) return false;
  if (state != STATE_PLAIN || !HasValues() || !a.HasValues() || !b.HasValues()) return false;
  std::vector<int> marker(nblk_col, -1);
  for (int r = 0; r < nblk_row; ++r) {
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) marker[col_ind[q]] = q;
    for (unsigned pa = a.row_ptr[r]; pa < a.row_ptr[r + 1]; ++pa) {
      const unsigned k = a.col_ind[pa];
      for (unsigned pb = b.row_ptr[k]; pb < b.row_ptr[k + 1]; ++pb) {
        // Position in row r of the product's column. Products that fall outside the pattern are
        // dropped, which is what makes the factorization incomplete.
        const int t = marker[b.col_ind[pb]];
        if (t < 0) continue;
        GemmSub(len_row, a.len_col, len_col, a.BlockVal(pa), b.BlockVal(pb), BlockVal(t));
      }
    }
    // Undoes just this row's marks, so the cost follows the stored blocks and not nblk_col.
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) marker[col_ind[q]] = -1;
  }
  return true;
}

bool CMatFrac_BlkCrs::ApplyLowerInverse(const CMatDiaFrac_BlkCrs& d) {
  // Forward substitution on every block column: rows ascending,
  // X_ic = D_i^-1 (X_ic - sum_k L_ik X_kc).
  if (len_row < 0 || len_col < 0 || d.LenRow() < 0) return false;
  if (d.NBlkRow() != nblk_row || d.LenRow() != len_row) return false;
  if (state != STATE_PLAIN || !HasValues() || !d.HasValues()) return false;
  const int n = len_row, w = len_col;
  std::vector<int> marker(nblk_col, -1);
  std::vector<double> scratch(n);
  const unsigned* d_row_ptr = d.RowPtr();
  const unsigned* d_upper = d.UpperStart();
  const unsigned* d_col = d.ColInd();
  for (int i = 0; i < nblk_row; ++i) {
    for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) marker[col_ind[q]] = q;
    for (unsigned p = d_row_ptr[i]; p < d_upper[i]; ++p) {
      const unsigned k = d_col[p];
      // Row k < i is already solved because the outer loop ascends. Scalar case: L_10 = 2,
      // inverted pivots 0.5 and 0.25 and right sides 4 and 8 give X_0 = 2 and X_1 = (8 - 2*2)*0.25
      // = 1.
      for (unsigned q = row_ptr[k]; q < row_ptr[k + 1]; ++q) {
        const int t = marker[col_ind[q]];
        if (t < 0) continue;
        GemmSub(n, n, w, d.BlockVal(p), BlockVal(q), BlockVal(t));
      }
    }
    for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) {
      // Has to follow the row's subtractions. DiaBlock(i) holds the inverted pivot, so the
      // division is a multiplication.
      LeftMultiplyInPlace(n, w, d.DiaBlock(i), BlockVal(q), scratch.data());
      marker[col_ind[q]] = -1;
    }
  }
  return true;
}

bool CMatFrac_BlkCrs::ApplyUpperInverse(const CMatDiaFrac_BlkCrs& d) {
  // X U = A solved per row, columns ascending: X_rc = A_rc - sum_l X_rl U_lc.
  if (len_row < 0 || len_col < 0 || d.LenRow() < 0) return false;
  if (d.NBlkRow() != nblk_col || d.LenRow() != len_col) return false;
  if (state != STATE_PLAIN || !HasValues() || !d.HasValues()) return false;
  const int h = len_row, n = len_col;
  std::vector<int> marker(nblk_col, -1);
  const unsigned* d_row_ptr = d.RowPtr();
  const unsigned* d_upper = d.UpperStart();
  const unsigned* d_col = d.ColInd();
  for (int r = 0; r < nblk_row; ++r) {
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) marker[col_ind[q]] = q;
    // Needs ascending columns: when q is reached, the columns before it have been subtracted and
    // BlockVal(q) is final. For the row 3, 10 with U_01 = 2, X_0 stays 3 and X_1 becomes 10 - 3*2
    // = 4. U has a unit diagonal, so no pivot is applied.
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) {
      const unsigned l = col_ind[q];
      for (unsigned p = d_upper[l]; p < d_row_ptr[l + 1]; ++p) {
        const int t = marker[d_col[p]];
        if (t < 0) continue;
        GemmSub(h, n, n, BlockVal(q), d.BlockVal(p), BlockVal(t));
      }
    }
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) marker[col_ind[q]] = -1;
  }
  return true;
}

}  // namespace MatVec
