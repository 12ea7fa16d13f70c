#ifndef TARNWICK_MATVEC_MATDIA_BLKCRS_H
#define TARNWICK_MATVEC_MATDIA_BLKCRS_H

#include <vector>

#include "matvec/Mat_BlkCrs.h"

namespace MatVec {

class CVector_Blk;
class CBCFlag;

// Square block CRS matrix whose diagonal blocks live in a separate dense
// array: the coupling of a node segment with itself. The CRS part never holds
// a block on the diagonal. Diagonal block i is len x len row-major at
// DiaVal()[i*len*len] (fixed length) or at DiaVal()[DiaOffsets()[i]].
class CMatDia_BlkCrs : public CMat_BlkCrs {
 public:
  CMatDia_BlkCrs();
  // nblk x nblk blocks of len x len; diagonal values unspecified until SetZero.
  CMatDia_BlkCrs(int nblk, int len);
  // Per-block lengths (lengths needs nblk entries, assert).
  CMatDia_BlkCrs(int nblk, const std::vector<int>& lengths);
  CMatDia_BlkCrs(const CMatDia_BlkCrs&) = default;
  CMatDia_BlkCrs(CMatDia_BlkCrs&&) = default;
  CMatDia_BlkCrs& operator=(const CMatDia_BlkCrs&) = default;
  CMatDia_BlkCrs& operator=(CMatDia_BlkCrs&&) = default;
  ~CMatDia_BlkCrs() override;

  // Same as the base, but false (unchanged) unless the row and column shapes
  // are identical; also reallocates the diagonal blocks.
  bool Initialize(int nblk_row, int len_row, int nblk_col, int len_col) override;
  bool InitializeVariable(int nblk_row, const std::vector<int>& lengths_row, int nblk_col,
                          const std::vector<int>& lengths_col) override;

  // Zeroes the stored blocks (allocating them if needed) and the diagonal
  // blocks. One length fixed and the other per-block prints
  // "Error! -> Not Implemented" and returns false.
  bool SetZero() override;
  // Removes the stored blocks; the shape and the diagonal values stay. True.
  bool DeletePattern() override;
  // Every off-diagonal position (the diagonal blocks are kept apart).
  void FillPattern() override;
  // Same contract as the base.
  bool AddPattern(const CCrsPattern& p) override;
  // As the base, but a block on the element-local diagonal (k == i) goes to
  // diagonal block rows[i]; rows and cols must list the same blocks in the
  // same order. Per-block lengths: rows[0] == cols[0] adds blksize values to
  // that diagonal block. True.
  bool Merge(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols, unsigned blksize,
             const double* emat) override;
  // As the base's, with the element-local diagonal blocks (i, i) going to
  // diagonal block rows[i], as Merge adds them: their slot is -1 - rows[i].
  bool FindMergeSlots(unsigned nrow, const unsigned* rows, unsigned ncol, const unsigned* cols,
                      int* slots) const override;
  void MergeAtSlots(unsigned nblocks, const int* slots, const double* emat) override;

  using CMat_BlkCrs::AddPattern;
  using CMat_BlkCrs::MultiplyAdd;
  using CMat_BlkCrs::SetValue;

  // SetZero, then this(perm[r], perm[c]) = m(r, c) for blocks stored in both
  // and diagonal block perm[i] = m's diagonal block i (perm: m.NBlkRow()
  // entries, a permutation). Per-block lengths print
  // "Error!-->Not Implimented!" and return false.
  virtual bool SetValue(const CMatDia_BlkCrs& m, const std::vector<int>& perm);
  // this = a * m * b restricted to this pattern and the diagonal (1x1 blocks
  // only; a: NBlkRow() x m.NBlkRow(), b: m.NBlkRow() x NBlkRow()). Other fixed
  // lengths print "Error!-->Not Implimented " and abort; per-block lengths
  // print "Error!-->Not Implimented!" and return false.
  virtual bool SetValue_Product(const CMat_BlkCrs& a, const CMatDia_BlkCrs& m, const CMat_BlkCrs& b);
  // As the base SetValue (matrix, orientation), with the diagonal blocks
  // copied too (transposed when !same_orientation). Per-block lengths with
  // !same_orientation, or mixed lengths, print "Error!-->Not Implimented!"
  // and return false.
  virtual bool SetValue(const CMatDia_BlkCrs& m, bool same_orientation);
  // y = beta*y + alpha*A*x with the diagonal blocks included (x, y shaped like
  // the matrix). beta multiplies y even when 0. Values must be allocated.
  virtual bool MultiplyAdd(double alpha, const CVector_Blk& x, double beta, CVector_Blk& y) const;

  // For every fixed component j of block i (flag nonzero): row j and column j
  // of diagonal block i become 0 with 1.0 at (j, j); row j of every stored
  // block in block row i and column j of every stored block in block column i
  // become 0.
  void ApplyFixedDofs(const CBCFlag& flags);

  // ---- read access ----
  // Block length (fixed) or -1.
  int Len() const { return len_row; }
  const double* DiaVal() const { return dia_val.data(); }
  double* DiaVal() { return dia_val.data(); }
  // Per-block lengths: nblk+1 prefix sums of len_i^2; nullptr otherwise.
  const unsigned* DiaOffsets() const { return dia_off.empty() ? nullptr : dia_off.data(); }
  // Diagonal block i.
  double* DiaBlock(int iblk);
  const double* DiaBlock(int iblk) const;

 protected:
  void BuildDiaOffsets();

  std::vector<double> dia_val;
  std::vector<unsigned> dia_off;
};

}  // namespace MatVec

#endif
