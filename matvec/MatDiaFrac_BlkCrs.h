#ifndef TARNWICK_MATVEC_MATDIAFRAC_BLKCRS_H
#define TARNWICK_MATVEC_MATDIAFRAC_BLKCRS_H

#include <vector>

#include "matvec/FactorState.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Precond_Blk.h"

namespace MatVec {

class CVector_Blk;
class CMatFrac_BlkCrs;

// Block incomplete LU factor A ~ L*U of one square diagonal-segment matrix,
// with level-of-fill control. L is block lower triangular with the pivot
// blocks D_i on its diagonal, U is unit block upper triangular. The CRS part
// stores the strictly lower blocks of L (unscaled) and the strictly upper
// blocks of U (already multiplied by D_i^-1 from the left); the diagonal array
// holds the inverted pivots D_i^-1. Every row is in ascending column order:
// positions RowPtr()[i] .. UpperStart()[i]-1 are lower, the rest upper.
//
// Lifecycle: symbolic work once per pattern (constructor, AddFillPattern,
// FinalizePattern), numeric work each time the values change (SetZero,
// SetValue, Factorize, or SetValueAndFactorize).
class CMatDiaFrac_BlkCrs : public CMatDia_BlkCrs, public CPrecond_Blk, public CFactorStates {
 public:
  // Takes m's shape and pattern (not its values), plain form. With lev != 0
  // it then runs AddFillPattern(lev) and FinalizePattern (lev -1 = unlimited
  // fill). No values are set.
  CMatDiaFrac_BlkCrs(int lev, const CMatDia_BlkCrs& m);
  ~CMatDiaFrac_BlkCrs() override;

  // ---- symbolic factorisation ----
  // Adds the fill of an incomplete factorisation of level lev (-1 unlimited)
  // to the own pattern; the factor is left in level-list form (no values)
  // until FinalizePattern. Prints, one line each: "\tDia Center " (no stored
  // block), "   Full Matrix <ncrs> <nblk_row> <nblk_col>" then the state
  // (every off-diagonal block stored), "    Fill Lev 0 " (lev 0),
  // "deallocate value list " (values released), "hoge<ncrs>" (fill done).
  // False in STATE_NEW and STATE_SHAPE.
  bool AddFillPattern(int lev);
  // Adds the fill produced by the cross-segment product l*u (factor blocks
  // (j, m) and (m, j) of a multi-segment system) under the level rule; the
  // factor moves to level-list form. l and u must be in the same form,
  // otherwise prints "Error!-->Not Implemente" and adds nothing (true).
  // Fixed lengths only (false otherwise).
  bool AddFillPatternFromProduct(const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u, int lev);
  // From level-list form: drops the levels, builds the value offsets (per-block
  // lengths) and allocates the values (unspecified), STATE_PLAIN. True without
  // change in STATE_PLAIN; false in STATE_NEW and STATE_SHAPE.
  bool FinalizePattern();

  // ---- numeric factorisation ----
  // In-place block ILU of the values copied into this pattern (STATE_PLAIN with
  // values, else false). A pivot that is singular relative to the matrix
  // (s the median magnitude of its diagonal entries: abs(value) not above
  // 1e-30 s, abs(determinant) of an n x n block not above 1e-30 s^n; general
  // blocks: a Gauss-Jordan pivot not above 1e-30 s) prints
  // "frac false" directly followed by the row (1x1 and general blocks) or
  // "frac false " and the row (2x2, 3x3), is left uninverted, and the
  // remaining rows are still processed. Mixed fixed/per-block lengths print
  // "Error!-->Not Implemented" and return false.
  bool Factorize();
  // Smallest pivot block of the last Factorize relative to the matrix's
  // typical diagonal entry s: min over the 1x1, 2x2 and 3x3 pivots of
  // |det|^(1/n) / s (general blocks are not counted). About 1/condition of
  // an exact factor, rounding-error sized for a singular matrix; 0 before any
  // Factorize or after a NaN pivot, infinity with no pivot block.
  double SmallestPivotRatio() const { return smallest_pivot_ratio; }
  // Brings the factor to plain form (taking m's pattern if none was taken),
  // SetZero, SetValue(m, true), Factorize. True.
  virtual bool SetValueAndFactorize(const CMatDia_BlkCrs& m);
  // Permuted copy (as CMatDia_BlkCrs), then Factorize.
  bool SetValue(const CMatDia_BlkCrs& m, const std::vector<int>& perm) override;
  using CMatDia_BlkCrs::SetValue;
  // D -= l*u on the pivot blocks and the stored blocks of this factor
  // (cross-segment factorisation; fixed lengths, values allocated).
  bool SubtractProduct(const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u);

  // ---- solves (v shaped like the matrix, in place) ----
  // v_i <- D_i^-1 (v_i - sum_k L_ik v_k), rows ascending.
  bool ForwardSubstitution(CVector_Blk& v) const;
  // v_i <- v_i - sum_k U_ik v_k, rows descending.
  bool BackwardSubstitution(CVector_Blk& v) const;
  // ForwardSubstitution then BackwardSubstitution. True.
  bool Solve(CVector_Blk& v) const override;

  // ---- read access ----
  FactorState State() const { return state; }
  // Per block row, the first stored position whose column exceeds the row.
  const unsigned* UpperStart() const { return upper_start.data(); }
  // Fill level of stored position k (0 in plain form).
  int Level(int k) const { return state == STATE_LEVEL_LIST ? lev_list[k] : 0; }

 private:
  void ComputeUpperStart();
  void ToLevelListForm();
  // Pivot inversion of block row irow in place, judged against the matrix's
  // typical diagonal entry; prints on a near-singular pivot.
  void InvertPivot(int irow, double typical);
  // Keeps the smallest relative pivot of the running factorisation.
  void NotePivot(double ratio);
  // Whether v can be solved in place by the factor: false with the message when
  // one of the two has fixed blocks and the other not, false before values are
  // factorised; asserts the block count and length.
  bool CanSubstitute(const CVector_Blk& v) const;

  FactorState state;
  std::vector<unsigned> upper_start;
  // Level of each stored block in level-list form, parallel to col_ind (the
  // column half of the (column, level) pairs); empty in plain form.
  std::vector<int> lev_list;
  // Work array of the numeric factorisation (nblk_col ints, all -1 between
  // calls), so no per-call allocation.
  std::vector<int> row_marker;
  // Factorize's work arrays, kept so that a refactorisation allocates nothing.
  std::vector<double> factor_scratch;
  std::vector<double> diagonal_scratch;
  // Copy of a pivot block during the general inversion, kept across calls.
  std::vector<double> pivot_work;
  // SmallestPivotRatio of the last Factorize (0 before any).
  double smallest_pivot_ratio = 0.0;

  friend class CMatFrac_BlkCrs;
};

}  // namespace MatVec

#endif
