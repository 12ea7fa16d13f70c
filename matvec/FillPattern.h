#ifndef TARNWICK_MATVEC_FILLPATTERN_H
#define TARNWICK_MATVEC_FILLPATTERN_H

#include <vector>

#include "matvec/FillRow.h"

// Internal to matvec: the steps the symbolic factorisations of the ILU factor
// blocks share.
namespace MatVec {

class CMatFrac_BlkCrs;

// The level-of-fill rule: an entry of level `level` brings fill under the
// limit lev (-1 = unlimited).
inline bool QualifiesForFill(int level, int lev) { return lev == -1 || level + 1 <= lev; }

// A level-list pattern built row by row, rows ascending, from an old one: each
// row starts as the old row, gains its fill in Row(), and is appended. The
// rows already appended stay readable (fill of a later row may come from
// them).
class CFillPattern {
 public:
  // nblk_row rows over columns 0 .. nblk_col-1; room for `reserve` entries.
  CFillPattern(int nblk_row, int nblk_col, int reserve = 0);

  // Loads row r of the old pattern (row_ptr, col_ind, levels parallel to
  // col_ind) into Row() and returns it.
  CFillRow& BeginRow(const std::vector<unsigned>& old_row_ptr, const std::vector<unsigned>& old_col_ind,
                     const std::vector<int>& old_levels, int r);
  // Appends Row() as row r.
  void EndRow(int r);

  // The new pattern: nblk_row+1 row starts, columns, levels parallel to them.
  std::vector<unsigned> row_ptr;
  std::vector<unsigned> col_ind;
  std::vector<int> levels;

 private:
  CFillRow row;
};

// Adds to `row` (row r of a factor block) the fill of the product l * u: each
// qualifying entry (r, k) of l with each qualifying entry (k, c) of u brings c
// at level max of the two + 1, unless c is already in the row or c ==
// skip_col. l and u in fixed-length form, in the same form as each other.
void AddProductFill(CFillRow& row, int r, const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u, int lev, int skip_col);

// The level-list pattern (row_ptr, col_ind, levels) of a factor block of
// nblk_row x nblk_col blocks with every row's fill of l * u added
// (AddProductFill); skip_diagonal keeps column r out of row r, where a diagonal
// factor keeps its pivot apart.
CFillPattern ProductFillPattern(int nblk_row, int nblk_col, const std::vector<unsigned>& row_ptr,
                                const std::vector<unsigned>& col_ind, const std::vector<int>& levels,
                                const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u, int lev, bool skip_diagonal);

}  // namespace MatVec

#endif
