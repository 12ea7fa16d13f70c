/*
 * Builds level-of-fill patterns row by row. ProductFillPattern loads each old row into one reused
 * CFillRow, AddProductFill inserts the columns that l * u brings, and EndRow appends the result.
 * Rows must be appended from 0 upward, because EndRow records only where its row ends, which is
 * also where the next one starts.
 */
#include "matvec/FillPattern.h"

#include <algorithm>

#include "matvec/MatFrac_BlkCrs.h"

namespace MatVec {

CFillPattern::CFillPattern(int nblk_row, int nblk_col, int reserve) : row_ptr(nblk_row + 1), row(nblk_col) {
  row_ptr[0] = 0;
  col_ind.reserve(reserve);
  levels.reserve(reserve);
}

CFillRow& CFillPattern::BeginRow(const std::vector<unsigned>& old_row_ptr, const std::vector<unsigned>& old_col_ind,
                                 const std::vector<int>& old_levels, int r) {
  // Append asserts that the column is absent, so the previous row's entries must go first.
  row.Clear();
  for (unsigned q = old_row_ptr[r]; q < old_row_ptr[r + 1]; ++q) row.Append(old_col_ind[q], old_levels[q]);
  return row;
}

void CFillPattern::EndRow(int r) {
  for (int c = row.First(); c != CFillRow::kEnd; c = row.Next(c)) {
    col_ind.push_back(c);
    levels.push_back(row.Level(c));
  }
  row_ptr[r + 1] = static_cast<unsigned>(col_ind.size());
}

void AddProductFill(CFillRow& row, int r, const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u, int lev, int skip_col) {
  for (unsigned pa = l.RowPtr()[r]; pa < l.RowPtr()[r + 1]; ++pa) {
    const int ul = l.Level(pa);
    if (!QualifiesForFill(ul, lev)) continue;
    const unsigned k = l.ColInd()[pa];
    for (unsigned pb = u.RowPtr()[k]; pb < u.RowPtr()[k + 1]; ++pb) {
      const int w = u.Level(pb);
      const int c = static_cast<int>(u.ColInd()[pb]);
      // A column already present keeps its level, even if this product would give a lower one.
      if (!QualifiesForFill(w, lev) || c == skip_col || row.Contains(c)) continue;
      // Both levels qualified, so the new one stays within lev: with lev 2, levels 0 and 1 give 2.
      row.InsertAfter(row.Head(), c, std::max(ul, w) + 1);
    }
  }
}

CFillPattern ProductFillPattern(int nblk_row, int nblk_col, const std::vector<unsigned>& row_ptr,
                                const std::vector<unsigned>& col_ind, const std::vector<int>& levels,
                                const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u, int lev, bool skip_diagonal) {
  CFillPattern fill(nblk_row, nblk_col);
  for (int r = 0; r < nblk_row; ++r) {
    CFillRow& row = fill.BeginRow(row_ptr, col_ind, levels, r);
    // No column equals -1, so it skips nothing.
    AddProductFill(row, r, l, u, lev, skip_diagonal ? r : -1);
    fill.EndRow(r);
  }
  return fill;
}

}  // namespace MatVec
