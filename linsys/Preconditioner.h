#ifndef TARNWICK_LINSYS_PRECONDITIONER_H
#define TARNWICK_LINSYS_PRECONDITIONER_H

#include <utility>
#include <vector>

namespace MatVec {
class CMatDiaFrac_BlkCrs;
class CMatFrac_BlkCrs;
}  // namespace MatVec

namespace LsSol {

class CLinearSystem;

// A preconditioner M for a CLinearSystem: the pattern is set up once per
// matrix topology, the values whenever the matrix changes, and M^-1 is then
// applied in place to the system's vectors.
//
// Failure contract of every implementation:
//  - SetupPattern returns false when ls's structure cannot be preconditioned
//    (a segment without its square matrix, a shape the implementation does
//    not take); nothing is set up then.
//  - SetValue returns false when no usable M can be made from the values
//    (the matrix is not what the implementation needs, e.g. not positive
//    definite for an exact Cholesky factor, or a value not finite); M then
//    holds no factor and ApplyPreconditioner refuses until a later SetValue
//    succeeds. An implementation that can always make some M (an incomplete
//    factor, whose near-singular pivots only weaken it) returns true.
//  - ApplyPreconditioner returns false, vector iv unchanged, when there is no
//    valid M (no successful SetValue since SetupPattern) or the application
//    itself fails. Otherwise true. ApplyPreconditionerBlock likewise, for all
//    its vectors (none changed) or, where it goes vector by vector, up to the
//    one that failed.
class CPreconditioner {
 public:
  virtual ~CPreconditioner() = default;

  // Symbolic set-up from the matrix pattern of ls. True on success.
  virtual bool SetupPattern(const CLinearSystem& ls) = 0;
  // Numeric set-up from the current matrix values of ls (same pattern). True
  // on success (see above).
  virtual bool SetValue(const CLinearSystem& ls) = 0;
  // Vector iv of ls (ids -2 .. n-1) <- M^-1 * vector iv. True on success.
  virtual bool ApplyPreconditioner(CLinearSystem& ls, int iv) = 0;
  // Each of the vectors ivs[0 .. count-1] (distinct ids) <- M^-1 * itself,
  // the same as ApplyPreconditioner on each, which is what this does unless
  // an implementation has a cheaper way with several at once (an exact factor
  // passes through its entries once for the whole block). True on success.
  virtual bool ApplyPreconditionerBlock(CLinearSystem& ls, const int* ivs, int count) {
    for (int k = 0; k < count; ++k)
      if (!ApplyPreconditioner(ls, ivs[k])) return false;
    return true;
  }
};

// Block incomplete-LU preconditioner with level-of-fill control per segment
// pair. Owner protocol: Clear -> append to fill_levels -> SetupPattern (pattern,
// fill, value storage) -> SetValue (factorise; repeat when values change) ->
// ApplyPreconditioner any number of times -> Clear when the pattern changes.
class CPreconditioner_ILU : public CPreconditioner {
 public:
  CPreconditioner_ILU() = default;
  CPreconditioner_ILU(const CPreconditioner_ILU&) = delete;
  CPreconditioner_ILU& operator=(const CPreconditioner_ILU&) = delete;
  ~CPreconditioner_ILU() override;

  // Deletes every factor and empties fill_levels.
  void Clear();

  // Builds the factor patterns from ls's matrix patterns, adds the fill the
  // levels in fill_levels ask for (prints "   add frac ptn dia j j j" and the
  // factor's own fill lines per diagonal segment) and allocates the values.
  // Factors of an earlier call are released first. True.
  bool SetupPattern(const CLinearSystem& ls) override;
  // Copies ls's matrix values into the factors and factorises them by block
  // rows. Near-singular pivots (relative to each segment's diagonal) are
  // reported by the factor and do not stop it: an incomplete factor is
  // always some preconditioner. SetupPattern must have been called for the
  // same pattern (assert). True.
  bool SetValue(const CLinearSystem& ls) override;
  // Forward then backward block substitution on ls's vector iv, in place.
  // False, vector unchanged, before the first SetValue after SetupPattern
  // (HasFactor false). True otherwise.
  bool ApplyPreconditioner(CLinearSystem& ls, int iv) override;

  // ---- inspection ----
  // True when SetValue has run since the last SetupPattern (and no Clear).
  bool HasFactor() const { return has_factor; }
  // The smallest pivot block of the last SetValue relative to its segment's
  // typical diagonal entry, over all segments (see
  // CMatDiaFrac_BlkCrs::SmallestPivotRatio): about 1/condition for a
  // complete factor, tiny or 0 where the incomplete one is near singular.
  // 0 when HasFactor is false.
  double SmallestPivotRatio() const { return has_factor ? smallest_pivot_ratio : 0.0; }

  // Fill-level requests (level, segment), applied in list order: segment -1
  // sets every segment pair to level, segment s sets row s and column s.
  // Level -1 means unlimited fill; a segment outside the system is ignored.
  // Filled directly by the owner.
  std::vector<std::pair<int, int>> fill_levels;

  // ---- factor access (read-only, for inspection) ----
  const MatVec::CMatDiaFrac_BlkCrs* DiagonalFactor(int iseg) const { return diag_factors[iseg]; }
  const MatVec::CMatFrac_BlkCrs* OffDiagonalFactor(int iseg_row, int iseg_col) const {
    return off_factors[iseg_row][iseg_col];
  }
  int FactorSegmentCount() const { return static_cast<int>(diag_factors.size()); }

  // The n x n table of fill levels fill_levels asks for (all 0 when empty).
  std::vector<std::vector<int>> FillLevelTable(int nseg) const;

 private:
  void DeleteFactors();
  // Steps of SetupPattern: the factors with the matrix patterns and no fill;
  // the symbolic fill of the diagonal factor of segment j; that of the block
  // between segments j and k (created when only fill reaches it).
  void MakeFactorsOfMatrixPatterns(const CLinearSystem& ls);
  void AddDiagonalFill(int j, int lev);
  void AddOffDiagonalFill(const CLinearSystem& ls, int j, int k, int lev);

  // off_factors[i][j], i != j: factor block between segments i and j; nullptr
  // where none exists and on the diagonal. Owned.
  std::vector<std::vector<MatVec::CMatFrac_BlkCrs*>> off_factors;
  // One factor per segment. Owned.
  std::vector<MatVec::CMatDiaFrac_BlkCrs*> diag_factors;
  bool has_factor = false;
  double smallest_pivot_ratio = 0.0;
};

}  // namespace LsSol

#endif
