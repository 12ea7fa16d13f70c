#ifndef TARNWICK_MATVEC_FACTORSTATE_H
#define TARNWICK_MATVEC_FACTORSTATE_H

namespace MatVec {

// The forms an incomplete LU factor block passes through (State()). Both factor
// classes inherit the names, so callers write CMatDiaFrac_BlkCrs::STATE_PLAIN or
// CMatFrac_BlkCrs::STATE_PLAIN for the same value.
//
//   STATE_NEW -> (shape taken) STATE_SHAPE -> (pattern copied) STATE_PLAIN
//   STATE_PLAIN -> (fill added) STATE_LEVEL_LIST -> (FinalizePattern) STATE_PLAIN
struct CFactorStates {
  enum FactorState : int {
    STATE_NEW = -1,        // nothing taken yet
    STATE_SHAPE = 0,       // block shape set, no pattern
    STATE_LEVEL_LIST = 1,  // pattern with a fill level per block, no values
    STATE_PLAIN = 2,       // plain pattern, values can be set and factorised
  };
};

}  // namespace MatVec

#endif
