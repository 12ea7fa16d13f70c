#ifndef TARNWICK_MATVEC_MAT_BLKCRS_H
#define TARNWICK_MATVEC_MAT_BLKCRS_H

#include <vector>

#include "matvec/CrsPattern.h"

namespace MatVec {

class CVector_Blk;
class CBCFlag;
class CMatDia_BlkCrs;

// Block sparse matrix in compressed row storage: every stored entry is a dense
// row-major block. Used for the coupling between two different node segments.
// Either both block lengths are fixed (LenRow(), LenCol() >= 0) or both are
// per-block (-1, offsets in RowOffsets()/ColOffsets()).
// Stored block k of block row i sits at positions RowPtr()[i] <= k < RowPtr()[i+1],
// its block column is ColInd()[k]; entry (r, c) of block k is
// Val()[k*len_row*len_col + r*len_col + c] (fixed lengths) or
// Val()[ValOffsets()[k] + r*w + c] (per-block, w = that block's column count).
class CMat_BlkCrs {
 public:
  // ---- construction and shape ----
  // No shape, no blocks.
  CMat_BlkCrs();
  // Fixed block lengths, no blocks yet.
  CMat_BlkCrs(int nblk_row, int len_row, int nblk_col, int len_col);
  // Per-block lengths (lists need nblk_row / nblk_col entries, assert).
  CMat_BlkCrs(int nblk_row, const std::vector<int>& lengths_row, int nblk_col, const std::vector<int>& lengths_col);
  CMat_BlkCrs(const CMat_BlkCrs&) = default;
  CMat_BlkCrs(CMat_BlkCrs&&) = default;
  CMat_BlkCrs& operator=(const CMat_BlkCrs&) = default;
  CMat_BlkCrs& operator=(CMat_BlkCrs&&) = default;
  virtual ~CMat_BlkCrs();

  // Per-block lengths: false (unchanged) unless each list has exactly as many
  // entries as its block count; otherwise releases everything and takes the new
  // shape with no blocks.
  virtual bool InitializeVariable(int nblk_row, const std::vector<int>& lengths_row, int nblk_col,
                                  const std::vector<int>& lengths_col);
  // Fixed lengths: releases everything (column marker included) and takes the
  // new shape with no blocks. True.
  virtual bool Initialize(int nblk_row, int len_row, int nblk_col, int len_col);

  // Allocates the values for the current pattern if absent and sets them to 0.
  // True.
  virtual bool SetZero();
  // Removes every stored block (values released); the shape stays. True.
  virtual bool DeletePattern();
  // Every block row holds every block column 0 .. nblk_col-1 (values released).
  virtual void FillPattern();

  // ---- pattern ----
  // Pattern of m with block (r, c) of m moved to (row_perm[r], col_perm[c]);
  // row_perm has m.NBlkRow() entries, col_perm m.NBlkCol() (both permutations
  // of this matrix's block ranges). Only on a matrix with no blocks: otherwise
  // prints "Error!-->Not Implimented" and aborts. False (unchanged) on a shape
  // mismatch or for per-block lengths.
  virtual bool AddPattern(const CMat_BlkCrs& m, const std::vector<int>& row_perm, const std::vector<int>& col_perm);
  // Copies m's pattern (same_orientation) or builds its transpose. Only on a
  // matrix with no blocks: otherwise prints "Error!-->Not Implimented" and
  // aborts. True at once when m has no blocks.
  virtual bool AddPattern(const CMat_BlkCrs& m, bool same_orientation);
  // Adds the blocks of p. False (unchanged) when p is inconsistent, has more
  // rows than this matrix or a column outside it. Adding a pattern that is not
  // already included releases the values (call SetZero again).
  virtual bool AddPattern(const CCrsPattern& p);
  // Adds the blocks of m's pattern (its diagonal positions included) that
  // couple a block row with at least one free component in row_flags to a
  // block column with at least one fixed component in col_flags. False
  // (unchanged) for per-block lengths or a shape mismatch.
  virtual bool AddPattern_FreeToFixed(const CMatDia_BlkCrs& m, const CBCFlag& row_flags, const CBCFlag& col_flags);
  // Adds m's pattern plus the diagonal block position of every row, each row
  // ascending. False (unchanged) for per-block lengths or a shape mismatch.
  virtual bool AddPattern_WithDiagonal(const CMatDia_BlkCrs& m);

  // ---- values ----
  // SetZero, then this(row_perm[r], col_perm[c]) = m(r, c) for the blocks
  // stored in both. Fixed lengths equal to this matrix's only; per-block
  // lengths print "Error!-->Not Implemented" and return false.
  virtual bool SetValue(const CMat_BlkCrs& m, const std::vector<int>& row_perm, const std::vector<int>& col_perm);
  // SetZero, then copies into every stored block the block of m at the same
  // (row, column) (same_orientation) or the transpose of m's block at
  // (column, row). Blocks absent from m stay 0, blocks of m absent here are
  // dropped. Per-block lengths with !same_orientation, or mixed lengths, print
  // "Error!-->Not Implemented" and return false.
  virtual bool SetValue(const CMat_BlkCrs& m, bool same_orientation);
  // Adds a dense element matrix: nrow x ncol blocks, block (i, k) at
  // emat[(i*ncol + k)*blksize], row-major, going to global block
  // (rows[i], cols[k]). Blocks whose position is not stored are dropped.
  // Fixed lengths take the block size from the matrix; per-block lengths use
  // only rows[0], cols[0]. Values must be allocated (SetZero). True.
  virtual bool Merge(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols, unsigned blksize,
                     const double* emat);
  // Merge in two halves, for a pattern that is assembled many times: the
  // slots of an element matrix's nrow x ncol blocks are looked up once
  // (FindMergeSlots writes nrow * ncol of them, block (i, k) at i * ncol + k,
  // kNoSlot where the position is not stored), and every assembly adds the
  // blocks straight into the values (MergeAtSlots: block k of emat into slot
  // slots[k]), the same additions as Merge in the same order per block.
  // Fixed block lengths only (false, nothing written, otherwise). The slots
  // belong to the pattern: any pattern change invalidates them.
  static constexpr int kNoSlot = -2147483647 - 1;
  virtual bool FindMergeSlots(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols,
                              int* slots) const;
  virtual void MergeAtSlots(unsigned nblocks, const int* slots, const double* emat);

  // ---- products ----
  // y = beta*y + alpha*A*x (same_orientation; x has NBlkCol() blocks, y
  // NBlkRow()), or y = beta*y + alpha*A^T*x for 1x1 blocks; the transpose of
  // other blocks prints "Error!-->NotImplimented" and returns true with y
  // unchanged. Values must be allocated (SetZero).
  virtual bool MultiplyAdd(double alpha, const CVector_Blk& x, double beta, CVector_Blk& y,
                           bool same_orientation) const;

  // ---- boundary conditions (flag nonzero = fixed) ----
  // Row j of every block in block row i is zeroed for each fixed (i, j) of the
  // row segment's flags.
  void ZeroFixedRows(const CBCFlag& row_flags);
  // Column j of every block in block column i is zeroed for each fixed (i, j)
  // of the column segment's flags.
  void ZeroFixedColumns(const CBCFlag& col_flags);

  // ---- read access ----
  int NBlkRow() const { return nblk_row; }
  int NBlkCol() const { return nblk_col; }
  int LenRow() const { return len_row; }
  int LenCol() const { return len_col; }
  // Number of stored blocks.
  int NCrs() const { return ncrs; }
  // nblk_row+1 entries.
  const unsigned* RowPtr() const { return row_ptr.data(); }
  // ncrs block column indices.
  const unsigned* ColInd() const { return col_ind.data(); }
  // Block values in CRS order; nullptr until SetZero allocates them.
  const double* Val() const { return val.empty() ? nullptr : val.data(); }
  double* Val() { return val.empty() ? nullptr : val.data(); }
  // Per-block lengths only: prefix sums of the row / column block lengths and
  // the ncrs+1 value offsets (built by SetZero); nullptr otherwise.
  const int* RowOffsets() const { return row_off.empty() ? nullptr : row_off.data(); }
  const int* ColOffsets() const { return col_off.empty() ? nullptr : col_off.data(); }
  const int* ValOffsets() const { return val_off.empty() ? nullptr : val_off.data(); }
  // Rows / columns of block row i / block column j.
  int RowBlockLen(int iblk) const { return len_row >= 0 ? len_row : row_off[iblk + 1] - row_off[iblk]; }
  int ColBlockLen(int jblk) const { return len_col >= 0 ? len_col : col_off[jblk + 1] - col_off[jblk]; }
  // True when values are allocated for the current pattern.
  bool HasValues() const;
  // Values of stored block k (per-block offsets or fixed stride); values must
  // be allocated.
  double* BlockVal(int k);
  const double* BlockVal(int k) const;

 protected:
  // Releases pattern, values, marker and offsets; the shape fields stay.
  void ReleaseAll();
  // Replaces the pattern by (new_row_ptr, new_col_ind); values released.
  void ReplacePattern(std::vector<unsigned> new_row_ptr, std::vector<unsigned> new_col_ind);
  // Replaces the pattern by a copy of m's first NBlkRow() block rows (m has at
  // least as many); values released.
  void CopyPatternOf(const CMat_BlkCrs& m);
  // Values of one stored block, in doubles.
  int BlockValueCount(int k) const;
  // Builds val_off for the current pattern (per-block lengths).
  void BuildValOffsets();
  // The column marker (nblk_col ints, all -1 between calls), created on
  // first use and shared by Merge and SetValue so they allocate nothing.
  std::vector<int>& WorkMarker();
  // Merge's work for fixed lengths: element block (i, k) added to stored block
  // (rows[i], cols[k]) when stored; with skip_local_diagonal the blocks
  // k == i are left to the caller. Values allocated.
  void MergeStoredFixed(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols, const double* emat,
                        bool skip_local_diagonal);
  // Adds emat to stored block (r, c) if there is one (its own value count).
  void MergeStoredBlock(unsigned r, unsigned c, const double* emat);

  int nblk_row;
  int nblk_col;
  int len_row;
  int len_col;
  int ncrs;
  std::vector<unsigned> row_ptr;
  std::vector<unsigned> col_ind;
  std::vector<int> col_marker;  // nblk_col ints, all -1 between Merge calls
  std::vector<int> row_off;
  std::vector<int> col_off;
  std::vector<int> val_off;
  std::vector<double> val;
};

}  // namespace MatVec

#endif
