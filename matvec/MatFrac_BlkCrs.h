#ifndef TARNWICK_MATVEC_MATFRAC_BLKCRS_H
#define TARNWICK_MATVEC_MATFRAC_BLKCRS_H

#include <vector>

#include "matvec/FactorState.h"
#include "matvec/Mat_BlkCrs.h"

namespace MatVec {

class CMatDiaFrac_BlkCrs;

// Factor block coupling two different segments j (rows) and k (columns) of a
// multi-segment block ILU: a lower block L_jk (j > k) or an upper block U_jk
// (j < k). Same level-of-fill rule and forms as CMatDiaFrac_BlkCrs. The fill
// and numeric operations are for fixed block lengths (false otherwise).
class CMatFrac_BlkCrs : public CMat_BlkCrs, public CFactorStates {
 public:
  // Empty fixed shape, plain form.
  CMatFrac_BlkCrs(int nblk_row, int len_row, int nblk_col, int len_col);
  // m's shape and pattern, plain form, no values.
  explicit CMatFrac_BlkCrs(const CMat_BlkCrs& m);
  ~CMatFrac_BlkCrs() override;

  // ---- symbolic ----
  // Adds to this block (j, k) the fill produced by l (j, m) * u (m, k) under
  // the level rule; moves to level-list form. l and u in different forms:
  // prints "Error!-->Not Implemente" and adds nothing.
  bool AddFillPatternFromProduct(const CMatFrac_BlkCrs& l, const CMatFrac_BlkCrs& u, int lev);
  // Fill of an upper block (j, k), j < k, from the lower part of d, the
  // diagonal factor of segment j (d in either form).
  bool AddFillPatternUpper(const CMatDiaFrac_BlkCrs& d, int lev);
  // Fill of a lower block (j, k), j > k, from the upper part of d, the
  // diagonal factor of segment k.
  bool AddFillPatternLower(const CMatDiaFrac_BlkCrs& d, int lev);
  // Drops the levels, STATE_PLAIN (no value allocation: SetValue or SetZero
  // allocates). True without change in STATE_PLAIN.
  bool FinalizePattern();

  // ---- numeric (values allocated) ----
  // this -= a*b over the stored blocks of this.
  bool SubtractProduct(const CMatFrac_BlkCrs& a, const CMatFrac_BlkCrs& b);
  // this <- L_d^-1 * this (L_d: lower part of d with its inverted pivots), for
  // an upper block.
  bool ApplyLowerInverse(const CMatDiaFrac_BlkCrs& d);
  // this <- this * U_d^-1 (U_d: unit upper part of d), for a lower block.
  bool ApplyUpperInverse(const CMatDiaFrac_BlkCrs& d);

  FactorState State() const { return state; }
  // Fill level of stored position k (0 in plain form).
  int Level(int k) const { return state == STATE_LEVEL_LIST ? lev_list[k] : 0; }

 private:
  void ToLevelListForm();

  FactorState state;
  std::vector<int> lev_list;  // parallel to col_ind in level-list form

  friend class CMatDiaFrac_BlkCrs;
};

}  // namespace MatVec

#endif
