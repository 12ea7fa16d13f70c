/*
 * Stores and multiplies a sparse matrix whose entries are small dense blocks, with a row pointer
 * and column index list describing the pattern and one flat array holding the block values. Work
 * goes in a set order: give the matrix a shape, build a pattern, call SetZero to allocate values,
 * then copy, merge, multiply or zero out rows and columns. Each pattern change goes through
 * ReplacePattern or DeletePattern, which free the values, so SetZero must run again before values
 * are used. Two storage modes run side by side: one block size for the whole matrix, or sizes per
 * row and column block found through offset arrays. Value copies and fixed-size merges share one
 * column marker that must be all -1 whenever no method is using it.
 */
#include "matvec/Mat_BlkCrs.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "com/Assert.h"
#include "matvec/BCFlag.h"
#include "matvec/BlockKernels.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Messages.h"
#include "matvec/Vector_Blk.h"

namespace MatVec {

namespace {

// Turns block lengths into start offsets with one extra entry at the end, so block i covers off[i]
// up to off[i + 1]. Lengths {2, 3, 1} give {0, 2, 5, 6}. Only the first n lengths are read, and a
// zero length gives an empty block.
std::vector<int> PrefixSums(int n, const std::vector<int>& lengths) {
  TARNWICK_ASSERT_CMP(n, >=, 0);
  TARNWICK_ASSERT_CMP(lengths.size(), >=, static_cast<std::size_t>(n));
  std::vector<int> off(n + 1);
  off[0] = 0;
  for (int i = 0; i < n; ++i) {
    TARNWICK_ASSERT_CMP(lengths[i], >=, 0);
    off[i + 1] = off[i] + lengths[i];
  }
  return off;
}

// Swapping with an empty temporary hands the storage back at once; clear() would keep the
// capacity.
template <class T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// Sorts one row of column indices ascending by neighbour swaps from its end,
// the way rows grown by appending are kept in order.
void SortRow(unsigned* cols, unsigned n) {
  // Rows of zero or one entry fall straight through, and a row already in order costs one
  // comparison per entry. For {1, 4, 2} the last entry moves one place left and gives {1, 2, 4}.
  // Equal entries are not swapped, so repeats stay in the row.
  for (unsigned i = 1; i < n; ++i) {
    for (unsigned j = i; j > 0 && cols[j - 1] > cols[j]; --j) std::swap(cols[j - 1], cols[j]);
  }
}

// y_i += alpha * B * x_j for one row of fixed LR x LC blocks; the loops are
// unrolled by the compiler for the small sizes the kernels are instantiated with.
template <int LR, int LC>
void RowProductFixed(double alpha, const double* val, const unsigned* col_ind, unsigned q_begin, unsigned q_end,
                     const double* x, double* yi) {
  // The row is summed locally so that alpha is applied once per component instead of once per
  // stored entry.
  double sum[LR];
  for (int r = 0; r < LR; ++r) sum[r] = 0.0;
  for (unsigned q = q_begin; q < q_end; ++q) {
    // The cast widens q before the multiplication, so the value offset is not limited to the range
    // of unsigned where size_t is wider.
    const double* b = val + static_cast<std::size_t>(q) * LR * LC;
    const double* xj = x + static_cast<std::size_t>(col_ind[q]) * LC;
    for (int r = 0; r < LR; ++r) {
      for (int c = 0; c < LC; ++c) sum[r] += b[r * LC + c] * xj[c];
    }
  }
  for (int r = 0; r < LR; ++r) yi[r] += alpha * sum[r];
}

// Scales each block row of y just before adding its products. A row without stored blocks is still
// scaled by beta.
template <int LR, int LC>
void ProductFixed(double alpha, const double* val, const unsigned* row_ptr, const unsigned* col_ind, int nblk_row,
                  const double* x, double beta, double* y) {
  for (int i = 0; i < nblk_row; ++i) {
    double* yi = y + static_cast<std::size_t>(i) * LR;
    for (int r = 0; r < LR; ++r) yi[r] *= beta;
    RowProductFixed<LR, LC>(alpha, val, col_ind, row_ptr[i], row_ptr[i + 1], x, yi);
  }
}

}  // namespace

// ---------------------------------------------------------------- shape

CMat_BlkCrs::CMat_BlkCrs() : nblk_row(0), nblk_col(0), len_row(0), len_col(0), ncrs(0) {}

CMat_BlkCrs::CMat_BlkCrs(int nblk_row_in, int len_row_in, int nblk_col_in, int len_col_in)
    : nblk_row(nblk_row_in), nblk_col(nblk_col_in), len_row(len_row_in), len_col(len_col_in), ncrs(0) {
  TARNWICK_ASSERT_CMP(nblk_row_in, >=, 0);
  TARNWICK_ASSERT_CMP(nblk_col_in, >=, 0);
  TARNWICK_ASSERT_CMP(len_row_in, >=, 0);
  TARNWICK_ASSERT_CMP(len_col_in, >=, 0);
  // Even with no blocks, row_ptr needs nblk_row + 1 zeros: loops over row_ptr[i] to row_ptr[i + 1]
  // then see empty rows and need no special case.
  row_ptr.assign(nblk_row + 1, 0);
}

// A length of -1 selects the per-block mode in all later size and offset lookups. The length
// checks happen inside PrefixSums, which accepts lists longer than the block count.
CMat_BlkCrs::CMat_BlkCrs(int nblk_row_in, const std::vector<int>& lengths_row, int nblk_col_in,
                         const std::vector<int>& lengths_col)
    : nblk_row(nblk_row_in), nblk_col(nblk_col_in), len_row(-1), len_col(-1), ncrs(0) {
  row_off = PrefixSums(nblk_row, lengths_row);
  col_off = PrefixSums(nblk_col, lengths_col);
  row_ptr.assign(nblk_row + 1, 0);
}

CMat_BlkCrs::~CMat_BlkCrs() = default;

// Leaves row_ptr with no entries at all, which no row loop can handle if nblk_row is above zero.
// The caller must set the shape and assign row_ptr again right after, as both initialisers do.
void CMat_BlkCrs::ReleaseAll() {
  ncrs = 0;
  Release(row_ptr);
  Release(col_ind);
  Release(col_marker);
  Release(row_off);
  Release(col_off);
  Release(val_off);
  Release(val);
}

// Bad sizes trip an assertion here, whereas InitializeVariable reports them by returning false.
// Freeing the offsets matters when the matrix had per-block lengths before, since the offset
// getters return nullptr only for empty arrays.
bool CMat_BlkCrs::Initialize(int nblk_row_in, int len_row_in, int nblk_col_in, int len_col_in) {
  TARNWICK_ASSERT_CMP(nblk_row_in, >=, 0);
  TARNWICK_ASSERT_CMP(nblk_col_in, >=, 0);
  TARNWICK_ASSERT_CMP(len_row_in, >=, 0);
  TARNWICK_ASSERT_CMP(len_col_in, >=, 0);
  ReleaseAll();
  nblk_row = nblk_row_in;
  nblk_col = nblk_col_in;
  len_row = len_row_in;
  len_col = len_col_in;
  row_ptr.assign(nblk_row + 1, 0);
  return true;
}

bool CMat_BlkCrs::InitializeVariable(int nblk_row_in, const std::vector<int>& lengths_row, int nblk_col_in,
                                     const std::vector<int>& lengths_col) {
  // All checks come before ReleaseAll, so a refused call leaves the old shape, pattern and values
  // in place.
  if (nblk_row_in < 0 || nblk_col_in < 0) return false;
  if (lengths_row.size() != static_cast<std::size_t>(nblk_row_in)) return false;
  if (lengths_col.size() != static_cast<std::size_t>(nblk_col_in)) return false;
  // Zero is a valid length; such blocks take a place in the pattern but hold no values.
  for (int l : lengths_row)
    if (l < 0) return false;
  for (int l : lengths_col)
    if (l < 0) return false;
  ReleaseAll();
  nblk_row = nblk_row_in;
  nblk_col = nblk_col_in;
  len_row = -1;
  len_col = -1;
  row_off = PrefixSums(nblk_row, lengths_row);
  col_off = PrefixSums(nblk_col, lengths_col);
  row_ptr.assign(nblk_row + 1, 0);
  return true;
}

// ---------------------------------------------------------------- values storage

std::vector<int>& CMat_BlkCrs::WorkMarker() {
  // The fill with -1 happens only when the size is wrong, not on each call. Whoever sets entries
  // must therefore put them back to -1 before returning, or the next user would find stale
  // positions.
  if (col_marker.size() != static_cast<std::size_t>(nblk_col)) col_marker.assign(nblk_col, -1);
  return col_marker;
}

// Decides by array sizes alone, which works because pattern changes free the values. A matrix
// without blocks counts as having values, so it can be multiplied or merged into without a SetZero
// first.
bool CMat_BlkCrs::HasValues() const {
  if (ncrs == 0) return true;
  if (len_row >= 0 && len_col >= 0) return val.size() == static_cast<std::size_t>(ncrs) * len_row * len_col;
  return val_off.size() == static_cast<std::size_t>(ncrs) + 1 && val.size() == static_cast<std::size_t>(val_off[ncrs]);
}

// In per-block mode this reads val_off, so the offsets must have been built for the current
// pattern by SetZero.
int CMat_BlkCrs::BlockValueCount(int k) const {
  if (len_row >= 0 && len_col >= 0) return len_row * len_col;
  return val_off[k + 1] - val_off[k];
}

// Fixed blocks lie at an even stride, so block 3 of a matrix with 2 x 2 blocks starts at value 12.
// Per-block mode has no common stride and looks the start up in val_off.
double* CMat_BlkCrs::BlockVal(int k) {
  if (len_row >= 0 && len_col >= 0) return val.data() + static_cast<std::size_t>(k) * len_row * len_col;
  return val.data() + val_off[k];
}

const double* CMat_BlkCrs::BlockVal(int k) const {
  if (len_row >= 0 && len_col >= 0) return val.data() + static_cast<std::size_t>(k) * len_row * len_col;
  return val.data() + val_off[k];
}

// Stored blocks are numbered row after row without gaps, so val_off[q] is final by the time
// val_off[q + 1] is computed from it. With row heights {2, 1}, column widths {3, 1}, row 0 storing
// columns 0 and 1 and row 1 storing column 1, the offsets are {0, 6, 8, 9}.
void CMat_BlkCrs::BuildValOffsets() {
  val_off.assign(ncrs + 1, 0);
  for (int i = 0; i < nblk_row; ++i) {
    const int h = RowBlockLen(i);
    for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) {
      val_off[q + 1] = val_off[q] + h * ColBlockLen(col_ind[q]);
    }
  }
}

bool CMat_BlkCrs::SetZero() {
  if (len_row >= 0 && len_col >= 0) {
    val.assign(static_cast<std::size_t>(ncrs) * len_row * len_col, 0.0);
  } else {
    // The size is enough to tell whether the offsets are current, because replacing or deleting
    // the pattern frees them. Repeated SetZero calls on one pattern skip the rebuild.
    if (val_off.size() != static_cast<std::size_t>(ncrs) + 1) BuildValOffsets();
    val.assign(val_off[ncrs], 0.0);
  }
  return true;
}

// The arguments are the caller's copies or moved vectors, so the old arrays are freed on return
// through the swap. Only the array sizes are checked; column range and order within rows are up to
// the caller. The column marker is kept, as it depends on nblk_col and not on the pattern.
void CMat_BlkCrs::ReplacePattern(std::vector<unsigned> new_row_ptr, std::vector<unsigned> new_col_ind) {
  TARNWICK_ASSERT_CMP(new_row_ptr.size(), ==, static_cast<std::size_t>(nblk_row) + 1);
  TARNWICK_ASSERT_CMP(new_row_ptr[nblk_row], ==, new_col_ind.size());
  row_ptr.swap(new_row_ptr);
  col_ind.swap(new_col_ind);
  ncrs = static_cast<int>(col_ind.size());
  Release(val);
  Release(val_off);
}

void CMat_BlkCrs::CopyPatternOf(const CMat_BlkCrs& m) {
  std::vector<unsigned> new_row_ptr(m.RowPtr(), m.RowPtr() + nblk_row + 1);
  std::vector<unsigned> new_col_ind(m.ColInd(), m.ColInd() + m.NCrs());
  ReplacePattern(std::move(new_row_ptr), std::move(new_col_ind));
}

// The block offsets in row_off and col_off survive, because they belong to the shape. row_ptr is
// reset to zeros instead of being freed so that row loops keep working.
bool CMat_BlkCrs::DeletePattern() {
  ncrs = 0;
  row_ptr.assign(nblk_row + 1, 0);
  Release(col_ind);
  Release(val);
  Release(val_off);
  return true;
}

void CMat_BlkCrs::FillPattern() {
  std::vector<unsigned> new_row_ptr(nblk_row + 1);
  std::vector<unsigned> new_col_ind(static_cast<std::size_t>(nblk_row) * nblk_col);
  // Each row starts nblk_col entries after the one before: 2 rows by 3 columns give row pointers
  // {0, 3, 6} and columns 0, 1, 2 twice.
  for (int i = 0; i <= nblk_row; ++i) new_row_ptr[i] = static_cast<unsigned>(i) * nblk_col;
  for (int i = 0; i < nblk_row; ++i) {
    for (int j = 0; j < nblk_col; ++j) new_col_ind[static_cast<std::size_t>(i) * nblk_col + j] = j;
  }
  ReplacePattern(std::move(new_row_ptr), std::move(new_col_ind));
}

// ---------------------------------------------------------------- pattern

bool CMat_BlkCrs::AddPattern(const CCrsPattern& p) {
  // 1. Check everything before touching the matrix.
  if (p.index.size() < static_cast<std::size_t>(p.size) + 1) return false;
  // Reading index[p.size] relies on the size check above. The array may run past this last index;
  // the surplus entries must still pass the column check below but are not added.
  if (p.index[p.size] > p.array.size()) return false;
  // A pattern with fewer rows than the matrix is accepted, and the remaining rows gain nothing
  // from it.
  if (p.size > static_cast<unsigned>(nblk_row)) return false;
  if (p.index[0] != 0) return false;
  for (unsigned r = 0; r < p.size; ++r) {
    if (p.index[r] > p.index[r + 1]) return false;  // rows would overlap
  }
  for (unsigned c : p.array) {
    if (c >= static_cast<unsigned>(nblk_col)) return false;
  }
  // 2. Nothing to add.
  if (p.array.empty()) return true;
  const unsigned np = p.index[p.size];
  // 3. Fresh matrix: take p as it stands.
  if (ncrs == 0) {
    DeletePattern();
    std::vector<unsigned> new_row_ptr(nblk_row + 1);
    for (int r = 0; r <= nblk_row; ++r) {
      // Rows beyond p's last one all start and end at np, which makes them empty. With index {0,
      // 2, 3} and 4 matrix rows the result is {0, 2, 3, 3, 3}. Column order inside rows is taken
      // over unchanged, so p should list its rows ascending.
      new_row_ptr[r] = static_cast<unsigned>(r) <= p.size ? p.index[r] : np;
    }
    std::vector<unsigned> new_col_ind(p.array.begin(), p.array.begin() + np);
    ReplacePattern(std::move(new_row_ptr), std::move(new_col_ind));
    return true;
  }
  // 4. Inclusion test: nothing changes when every block of p is stored.
  std::vector<int> marker(nblk_col, -1);
  bool included = true;
  // This test exists to keep the values: if p brings nothing new, the method returns without
  // calling ReplacePattern.
  for (unsigned r = 0; r < p.size && included; ++r) {
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) marker[col_ind[q]] = 1;
    for (unsigned k = p.index[r]; k < p.index[r + 1]; ++k) {
      if (marker[p.array[k]] != 1) {
        included = false;
        // Leaves only the inner loop, so the reset below still runs and the marker is all -1 when
        // the merge starts.
        break;
      }
    }
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) marker[col_ind[q]] = -1;
  }
  if (included) return true;
  // 5. Merge row by row; marker holds r+1 for the columns row r already has.
  std::vector<unsigned> new_row_ptr(nblk_row + 1);
  std::vector<unsigned> new_col_ind;
  // The sum of both block counts is an upper bound, reached when the two patterns have no block in
  // common.
  new_col_ind.reserve(static_cast<std::size_t>(ncrs) + np);
  new_row_ptr[0] = 0;
  for (int r = 0; r < nblk_row; ++r) {
    const unsigned row_begin = static_cast<unsigned>(new_col_ind.size());
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) {
      new_col_ind.push_back(col_ind[q]);
      // Because r + 1 differs for each row, marks from earlier rows never match and no reset is
      // needed. If row 0 holds {0, 3} and p adds {1, 3}, the 3 is skipped, 0, 3, 1 is collected
      // and SortRow makes it {0, 1, 3}. Repeats within p are dropped the same way.
      marker[col_ind[q]] = r + 1;
    }
    if (static_cast<unsigned>(r) < p.size) {
      for (unsigned k = p.index[r]; k < p.index[r + 1]; ++k) {
        const unsigned c = p.array[k];
        if (marker[c] == r + 1) continue;
        marker[c] = r + 1;
        new_col_ind.push_back(c);
      }
    }
    SortRow(new_col_ind.data() + row_begin, static_cast<unsigned>(new_col_ind.size()) - row_begin);
    new_row_ptr[r + 1] = static_cast<unsigned>(new_col_ind.size());
  }
  ReplacePattern(std::move(new_row_ptr), std::move(new_col_ind));
  return true;
}

bool CMat_BlkCrs::AddPattern(const CMat_BlkCrs& m, bool same_orientation) {
  // This overload sets up a fresh pattern and does not merge, so calling it on a matrix with
  // blocks ends the program. Call DeletePattern first to reuse a matrix.
  if (ncrs != 0) {
    std::cout << Msg::kNotImplimented << std::endl;
    std::abort();
  }
  if (same_orientation) {
    if (m.nblk_row != nblk_row || m.nblk_col != nblk_col) return false;
  } else {
    if (m.nblk_row != nblk_col || m.nblk_col != nblk_row) return false;
  }
  if (m.ncrs == 0) return true;
  if (same_orientation) {
    ReplacePattern(m.row_ptr, m.col_ind);
    return true;
  }
  // Transpose: count the blocks of every column of m, then scan m's rows in
  // order so that each new row comes out ascending.
  std::vector<unsigned> new_row_ptr(nblk_row + 1, 0);
  // Counts go one place to the right so that the running sum turns them into row starts. If m has
  // 2 rows holding columns {0, 2} and {1}, the counts {0, 1, 1, 1} become {0, 1, 2, 3}, and the
  // fill gives column indices {0, 1, 0}.
  for (int k = 0; k < m.ncrs; ++k) ++new_row_ptr[m.col_ind[k] + 1];
  for (int i = 0; i < nblk_row; ++i) new_row_ptr[i + 1] += new_row_ptr[i];
  // The fill advances one write position per row. It needs its own copy, since new_row_ptr must
  // keep the row starts.
  std::vector<unsigned> fill_pos(new_row_ptr.begin(), new_row_ptr.end() - 1);
  std::vector<unsigned> new_col_ind(m.ncrs);
  for (int r = 0; r < m.nblk_row; ++r) {
    for (unsigned q = m.row_ptr[r]; q < m.row_ptr[r + 1]; ++q) {
      new_col_ind[fill_pos[m.col_ind[q]]++] = r;
    }
  }
  ReplacePattern(std::move(new_row_ptr), std::move(new_col_ind));
  return true;
}

bool CMat_BlkCrs::AddPattern(const CMat_BlkCrs& m, const std::vector<int>& row_perm, const std::vector<int>& col_perm) {
  if (ncrs != 0) {
    std::cout << Msg::kNotImplimented << std::endl;
    std::abort();
  }
  if (len_row < 0 || len_col < 0 || m.len_row < 0 || m.len_col < 0) return false;
  if (m.nblk_row != nblk_row || m.nblk_col != nblk_col) return false;
  if (row_perm.size() != static_cast<std::size_t>(nblk_row) || col_perm.size() != static_cast<std::size_t>(nblk_col))
    return false;
  // Only the range is checked. That the entries are distinct is a precondition: two rows with one
  // target would write the same count and fill the same places.
  for (int r : row_perm)
    if (r < 0 || r >= nblk_row) return false;
  for (int c : col_perm)
    if (c < 0 || c >= nblk_col) return false;
  if (m.ncrs == 0) return true;
  std::vector<unsigned> new_row_ptr(nblk_row + 1, 0);
  // Each row's length is stored at its target row. With row_perm {1, 0} and rows of 2 and 1 blocks
  // this gives {0, 1, 2}, which the running sum turns into {0, 1, 3}.
  for (int r = 0; r < m.nblk_row; ++r) new_row_ptr[row_perm[r] + 1] = m.row_ptr[r + 1] - m.row_ptr[r];
  for (int i = 0; i < nblk_row; ++i) new_row_ptr[i + 1] += new_row_ptr[i];
  std::vector<unsigned> new_col_ind(m.ncrs);
  for (int r = 0; r < m.nblk_row; ++r) {
    unsigned pos = new_row_ptr[row_perm[r]];
    for (unsigned q = m.row_ptr[r]; q < m.row_ptr[r + 1]; ++q) new_col_ind[pos++] = col_perm[m.col_ind[q]];
  }
  for (int i = 0; i < nblk_row; ++i) {
    // Renumbering through col_perm can break the ascending order that m's row had, so each new row
    // is sorted again.
    SortRow(new_col_ind.data() + new_row_ptr[i], new_row_ptr[i + 1] - new_row_ptr[i]);
  }
  ReplacePattern(std::move(new_row_ptr), std::move(new_col_ind));
  return true;
}

bool CMat_BlkCrs::AddPattern_FreeToFixed(const CMatDia_BlkCrs& m, const CBCFlag& row_flags, const CBCFlag& col_flags) {
  if (len_row < 0 || len_col < 0 || m.LenRow() < 0) {
    std::cout << Msg::kNotImplemented << std::endl;
    return false;
  }
  if (m.NBlkRow() != nblk_row || m.NBlkCol() != nblk_col) return false;
  if (row_flags.NBlk() != nblk_row || col_flags.NBlk() != nblk_col) return false;
  // With fixed set it looks for a nonzero flag, otherwise for a zero one. A block with both kinds
  // passes both tests, and a block of length zero passes neither.
  auto any_flag = [](const CBCFlag& f, int iblk, bool fixed) {
    for (int j = 0; j < f.BlockLen(iblk); ++j) {
      if ((f.Flags()[f.BlockStart(iblk) + j] != 0) == fixed) return true;
    }
    return false;
  };
  CCrsPattern p;
  p.size = nblk_row;
  p.index.push_back(0);
  for (int r = 0; r < nblk_row; ++r) {
    if (any_flag(row_flags, r, false)) {
      const unsigned row_begin = static_cast<unsigned>(p.array.size());
      // The diagonal position counts as part of m's pattern even where its column list leaves it
      // out. The flag keeps it from being added twice where it is listed.
      bool diagonal_listed = false;
      for (unsigned q = m.RowPtr()[r]; q < m.RowPtr()[r + 1]; ++q) {
        const unsigned c = m.ColInd()[q];
        if (c == static_cast<unsigned>(r)) diagonal_listed = true;
        if (any_flag(col_flags, c, true)) p.array.push_back(c);
      }
      if (!diagonal_listed && any_flag(col_flags, r, true)) p.array.push_back(r);
      SortRow(p.array.data() + row_begin, static_cast<unsigned>(p.array.size()) - row_begin);
    }
    // Runs for skipped rows too, since index needs one entry per row plus the leading zero.
    p.index.push_back(static_cast<unsigned>(p.array.size()));
  }
  // The qualified name bypasses virtual dispatch, so this class's merge is used even when a
  // derived class overrides AddPattern.
  return CMat_BlkCrs::AddPattern(p);
}

bool CMat_BlkCrs::AddPattern_WithDiagonal(const CMatDia_BlkCrs& m) {
  if (len_row < 0 || len_col < 0 || m.LenRow() < 0) {
    std::cout << Msg::kNotImplemented << std::endl;
    return false;
  }
  if (m.NBlkRow() != nblk_row || m.NBlkCol() != nblk_col) return false;
  CCrsPattern p;
  p.size = nblk_row;
  p.index.push_back(0);
  for (int r = 0; r < nblk_row; ++r) {
    bool diagonal_done = false;
    for (unsigned q = m.RowPtr()[r]; q < m.RowPtr()[r + 1]; ++q) {
      const unsigned c = m.ColInd()[q];
      if (c == static_cast<unsigned>(r)) diagonal_done = true;
      // Slips the diagonal in before the first larger column, which relies on m's rows being
      // ascending. Row 2 with columns {0, 1, 4} becomes {0, 1, 2, 4}; a row ending before the
      // diagonal gets it appended after the loop.
      if (!diagonal_done && c > static_cast<unsigned>(r)) {
        p.array.push_back(r);
        diagonal_done = true;
      }
      p.array.push_back(c);
    }
    if (!diagonal_done) p.array.push_back(r);
    p.index.push_back(static_cast<unsigned>(p.array.size()));
  }
  return CMat_BlkCrs::AddPattern(p);
}

// ---------------------------------------------------------------- values

bool CMat_BlkCrs::SetValue(const CMat_BlkCrs& m, const std::vector<int>& row_perm, const std::vector<int>& col_perm) {
  if (len_row < 0 || len_col < 0 || m.len_row < 0 || m.len_col < 0) {
    std::cout << Msg::kNotImplemented << std::endl;
    return false;
  }
  if (m.len_row != len_row || m.len_col != len_col) return false;
  if (m.nblk_row != nblk_row || m.nblk_col != nblk_col) return false;
  if (row_perm.size() != static_cast<std::size_t>(nblk_row) || col_perm.size() != static_cast<std::size_t>(nblk_col))
    return false;
  for (int r : row_perm)
    if (r < 0 || r >= nblk_row) return false;
  for (int c : col_perm)
    if (c < 0 || c >= nblk_col) return false;
  assert(m.HasValues());
  // Clears this matrix before m's values are read, so m must be a different object.
  SetZero();
  const int bs = len_row * len_col;
  std::vector<int>& marker = WorkMarker();
  for (int r = 0; r < m.nblk_row; ++r) {
    const int target_row = row_perm[r];
    // Marks where each column sits in the target row, so every block of m's row finds its
    // destination in one lookup instead of a search. Unmarked columns stay -1, and their blocks
    // are skipped.
    for (unsigned q = row_ptr[target_row]; q < row_ptr[target_row + 1]; ++q) marker[col_ind[q]] = q;
    for (unsigned k = m.row_ptr[r]; k < m.row_ptr[r + 1]; ++k) {
      const int q = marker[col_perm[m.col_ind[k]]];
      if (q < 0) continue;
      CopyBlock(bs, m.val.data() + static_cast<std::size_t>(k) * bs, val.data() + static_cast<std::size_t>(q) * bs);
    }
    // Undoes just the entries set for this row. Without it the next row would copy blocks into
    // positions of this one.
    for (unsigned q = row_ptr[target_row]; q < row_ptr[target_row + 1]; ++q) marker[col_ind[q]] = -1;
  }
  return true;
}

bool CMat_BlkCrs::SetValue(const CMat_BlkCrs& m, bool same_orientation) {
  // Both matrices must use the same storage mode in rows and columns; a mix makes both tests false
  // and is refused.
  const bool fixed = len_row >= 0 && len_col >= 0 && m.len_row >= 0 && m.len_col >= 0;
  const bool variable = len_row < 0 && len_col < 0 && m.len_row < 0 && m.len_col < 0;
  if ((!fixed && !variable) || (variable && !same_orientation)) {
    std::cout << Msg::kNotImplemented << std::endl;
    return false;
  }
  if (same_orientation) {
    if (m.nblk_row != nblk_row || m.nblk_col != nblk_col) return false;
    if (fixed && (m.len_row != len_row || m.len_col != len_col)) return false;
    // Equal offsets mean equal lengths block by block, so blocks at the same position have the
    // same value count.
    if (variable && (m.row_off != row_off || m.col_off != col_off)) return false;
  } else {
    if (m.nblk_row != nblk_col || m.nblk_col != nblk_row) return false;
    if (m.len_row != len_col || m.len_col != len_row) return false;
  }
  assert(m.HasValues());
  SetZero();
  if (same_orientation) {
    // Marks m's blocks of row i by column, in m's column range (= ours).
    std::vector<int>& marker = WorkMarker();
    for (int i = 0; i < nblk_row; ++i) {
      for (unsigned k = m.row_ptr[i]; k < m.row_ptr[i + 1]; ++k) marker[m.col_ind[k]] = k;
      // Here m's row is the marked one and this matrix's blocks do the looking up, the reverse of
      // the permuted copy above.
      for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) {
        const int k = marker[col_ind[q]];
        if (k < 0) continue;
        CopyBlock(BlockValueCount(q), m.BlockVal(k), BlockVal(q));
      }
      for (unsigned k = m.row_ptr[i]; k < m.row_ptr[i + 1]; ++k) marker[m.col_ind[k]] = -1;
    }
    return true;
  }
  // Transposed copy: block (i, j) here is m's block (j, i) transposed.
  for (int i = 0; i < nblk_row; ++i) {
    for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) {
      const unsigned j = col_ind[q];
      // Row j of m is searched from its start for each stored block, so the cost grows with m's
      // row length. If column i is not found, the block keeps the zeros from SetZero.
      for (unsigned k = m.row_ptr[j]; k < m.row_ptr[j + 1]; ++k) {
        if (m.col_ind[k] != static_cast<unsigned>(i)) continue;
        TransposeBlock(m.len_row, m.len_col, m.BlockVal(k), BlockVal(q));
        break;
      }
    }
  }
  return true;
}

void CMat_BlkCrs::MergeStoredFixed(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols,
                                   const double* emat, bool skip_local_diagonal) {
  const unsigned bs = static_cast<unsigned>(len_row * len_col);
  std::vector<int>& marker = WorkMarker();
  for (unsigned i = 0; i < nrow; ++i) {
    const unsigned r = rows[i];
    TARNWICK_ASSERT_CMP(r, <, static_cast<unsigned>(nblk_row));
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) marker[col_ind[q]] = q;
    for (unsigned k = 0; k < ncol; ++k) {
      // Compares positions in the element lists, not global block numbers.
      if (skip_local_diagonal && k == i) continue;
      TARNWICK_ASSERT_CMP(cols[k], <, static_cast<unsigned>(nblk_col));
      const int q = marker[cols[k]];
      if (q == -1) continue;  // position not in the pattern: dropped
      // Element blocks are numbered across the full row, skipped ones included. With ncol 3 and 4
      // values per block, block (1, 2) is number 5 and starts at emat[20].
      AddBlock(bs, emat + (static_cast<std::size_t>(i) * ncol + k) * bs, val.data() + static_cast<std::size_t>(q) * bs);
    }
    // Must run before the next row is marked; otherwise a column stored only in this row would
    // still be found and its contribution would land in the wrong row.
    for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) marker[col_ind[q]] = -1;
  }
}

void CMat_BlkCrs::MergeStoredBlock(unsigned r, unsigned c, const double* emat) {
  // With a single block to place, a plain search of the row is enough and the marker is not
  // needed.
  for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) {
    if (col_ind[q] != c) continue;
    AddBlock(BlockValueCount(q), emat, BlockVal(q));
    break;
  }
}

bool CMat_BlkCrs::Merge(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols, unsigned blksize,
                        const double* emat) {
  assert(HasValues());
  if (len_row >= 0 && len_col >= 0) {
    TARNWICK_ASSERT_CMP(blksize, ==, static_cast<unsigned>(len_row * len_col));
    (void)blksize;
    MergeStoredFixed(nrow, rows, ncol, cols, emat, false);
    return true;
  }
  // The per-block path reads rows[0] and cols[0] directly, so empty lists have to be caught here.
  // The fixed path handles them through its loops.
  if (nrow == 0 || ncol == 0) return true;
  const unsigned r = rows[0], c = cols[0];
  TARNWICK_ASSERT_CMP(r, <, static_cast<unsigned>(nblk_row));
  TARNWICK_ASSERT_CMP(c, <, static_cast<unsigned>(nblk_col));
  MergeStoredBlock(r, c, emat);
  return true;
}

bool CMat_BlkCrs::FindMergeSlots(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols,
                                 int* slots) const {
  if (len_row < 0 || len_col < 0) return false;
  for (unsigned i = 0; i < nrow; ++i) {
    const unsigned r = rows[i];
    TARNWICK_ASSERT_CMP(r, <, static_cast<unsigned>(nblk_row));
    for (unsigned k = 0; k < ncol; ++k) {
      int slot = kNoSlot;
      // Searches the row directly because this method is const and WorkMarker is not. A column
      // that matches nothing, even one outside the matrix, ends up as kNoSlot.
      for (unsigned q = row_ptr[r]; q < row_ptr[r + 1]; ++q) {
        if (col_ind[q] == cols[k]) {
          slot = static_cast<int>(q);
          break;
        }
      }
      slots[i * ncol + k] = slot;
    }
  }
  return true;
}

// Slot numbers are positions in col_ind, so they stay usable across SetZero calls, which leave the
// pattern alone. The offset calculation assumes one block size, matching the fixed lengths
// FindMergeSlots requires.
void CMat_BlkCrs::MergeAtSlots(unsigned nblocks, const int* slots, const double* emat) {
  assert(HasValues());
  const int bs = len_row * len_col;
  double* values = val.data();
  for (unsigned k = 0; k < nblocks; ++k) {
    if (slots[k] == kNoSlot) continue;
    AddBlock(bs, emat + static_cast<std::size_t>(k) * bs, values + static_cast<std::size_t>(slots[k]) * bs);
  }
}

// ---------------------------------------------------------------- products

bool CMat_BlkCrs::MultiplyAdd(double alpha, const CVector_Blk& x, double beta, CVector_Blk& y,
                              bool same_orientation) const {
  assert(HasValues());
  if (!same_orientation) {
    if (len_row != 1 || len_col != 1) {
      std::cout << Msg::kNotImplimentedNoBlank << std::endl;
      return true;
    }
    TARNWICK_ASSERT_CMP(x.NBlk(), ==, nblk_row);
    TARNWICK_ASSERT_CMP(y.NBlk(), ==, nblk_col);
    TARNWICK_ASSERT_CMP(x.Len(), ==, 1);
    TARNWICK_ASSERT_CMP(y.Len(), ==, 1);
    // The transpose scatters each matrix row over many entries of y, so all of y has to be scaled
    // before the first addition. The forward product can scale row by row instead.
    y.Scale(beta);
    const double* xv = x.Data();
    double* yv = y.Data();
    for (int i = 0; i < nblk_row; ++i) {
      for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) yv[col_ind[q]] += alpha * val[q] * xv[i];
    }
    return true;
  }
  TARNWICK_ASSERT_CMP(x.NBlk(), ==, nblk_col);
  TARNWICK_ASSERT_CMP(y.NBlk(), ==, nblk_row);
  // x and y must not share storage: rows of y are overwritten while later rows still read x.
  const double* xv = x.Data();
  double* yv = y.Data();
  const double* v = val.data();
  const unsigned* rp = row_ptr.data();
  const unsigned* ci = col_ind.data();
  if (len_row >= 0 && len_col >= 0) {
    TARNWICK_ASSERT_CMP(x.Len(), ==, len_col);
    TARNWICK_ASSERT_CMP(y.Len(), ==, len_row);
    if (len_row == 1 && len_col == 1) {
      for (int i = 0; i < nblk_row; ++i) {
        // Assigning zero instead of multiplying keeps an old NaN or infinity in y from carrying
        // into the result.
        if (beta == 0.0)
          yv[i] = 0.0;
        else
          yv[i] *= beta;
        RowProductFixed<1, 1>(alpha, v, ci, rp[i], rp[i + 1], xv, yv + i);
      }
    } else if (len_row == 1 && len_col == 2) {
      // The size is tested once per call, so the loops inside run with lengths known at compile
      // time.
      ProductFixed<1, 2>(alpha, v, rp, ci, nblk_row, xv, beta, yv);
    } else if (len_row == 1 && len_col == 3) {
      ProductFixed<1, 3>(alpha, v, rp, ci, nblk_row, xv, beta, yv);
    } else if (len_row == 2 && len_col == 1) {
      ProductFixed<2, 1>(alpha, v, rp, ci, nblk_row, xv, beta, yv);
    } else if (len_row == 3 && len_col == 1) {
      ProductFixed<3, 1>(alpha, v, rp, ci, nblk_row, xv, beta, yv);
    } else if (len_row == 2 && len_col == 2) {
      ProductFixed<2, 2>(alpha, v, rp, ci, nblk_row, xv, beta, yv);
    } else if (len_row == 3 && len_col == 3) {
      ProductFixed<3, 3>(alpha, v, rp, ci, nblk_row, xv, beta, yv);
    } else {
      // Takes the fixed sizes without a kernel of their own, such as 2 x 3, with the lengths
      // passed at run time.
      const int lr = len_row, lc = len_col;
      for (int i = 0; i < nblk_row; ++i) {
        double* yi = yv + static_cast<std::size_t>(i) * lr;
        for (int r = 0; r < lr; ++r) yi[r] *= beta;
        for (unsigned q = rp[i]; q < rp[i + 1]; ++q) {
          GemvAdd(lr, lc, alpha, v + static_cast<std::size_t>(q) * lr * lc, xv + static_cast<std::size_t>(ci[q]) * lc,
                  yi);
        }
      }
    }
    return true;
  }
  // Per-block lengths: each block has the sizes of its row and column blocks.
  for (int i = 0; i < nblk_row; ++i) {
    // Row height comes from the row offsets and width from each block's column, so neighbouring
    // blocks in a row may differ in width but share lr.
    const int lr = RowBlockLen(i);
    double* yi = y.Block(i);
    TARNWICK_ASSERT_CMP(y.BlockLen(i), ==, lr);
    for (int r = 0; r < lr; ++r) yi[r] *= beta;
    for (unsigned q = rp[i]; q < rp[i + 1]; ++q) {
      const unsigned j = ci[q];
      GemvAdd(lr, ColBlockLen(j), alpha, BlockVal(q), x.Block(j), yi);
    }
  }
  return true;
}

// ---------------------------------------------------------------- boundary conditions

void CMat_BlkCrs::ZeroFixedRows(const CBCFlag& row_flags) {
  TARNWICK_ASSERT_CMP(row_flags.NBlk(), ==, nblk_row);
  assert(HasValues());
  const int* flags = row_flags.Flags();
  for (int i = 0; i < nblk_row; ++i) {
    const int lr = RowBlockLen(i);
    TARNWICK_ASSERT_CMP(row_flags.BlockLen(i), ==, lr);
    for (int j = 0; j < lr; ++j) {
      if (flags[row_flags.BlockStart(i) + j] == 0) continue;
      for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) {
        const int lc = ColBlockLen(col_ind[q]);
        double* b = BlockVal(q);
        // Blocks are row-major, so a matrix row is one unbroken run: for j = 1 and lc = 3 it is
        // entries 3 to 5.
        for (int c = 0; c < lc; ++c) b[j * lc + c] = 0.0;
      }
    }
  }
}

void CMat_BlkCrs::ZeroFixedColumns(const CBCFlag& col_flags) {
  TARNWICK_ASSERT_CMP(col_flags.NBlk(), ==, nblk_col);
  assert(HasValues());
  // Nothing fixed (the free bar): no walk over every stored block.
  if (!col_flags.AnyFixed()) return;
  const int* flags = col_flags.Flags();
  for (int i = 0; i < nblk_row; ++i) {
    const int lr = RowBlockLen(i);
    // Row storage gives no direct route to the blocks of one column, so each stored block is
    // visited and its column's flags are checked.
    for (unsigned q = row_ptr[i]; q < row_ptr[i + 1]; ++q) {
      const unsigned jblk = col_ind[q];
      const int lc = ColBlockLen(jblk);
      TARNWICK_ASSERT_CMP(col_flags.BlockLen(jblk), ==, lc);
      double* b = BlockVal(q);
      for (int c = 0; c < lc; ++c) {
        if (flags[col_flags.BlockStart(jblk) + c] == 0) continue;
        // A column is spread through the block at steps of lc: column 1 of a 2 x 3 block is
        // entries 1 and 4.
        for (int r = 0; r < lr; ++r) b[r * lc + c] = 0.0;
      }
    }
  }
}

}  // namespace MatVec
