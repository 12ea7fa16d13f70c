#ifndef TARNWICK_MATVEC_PRECOND_BLK_H
#define TARNWICK_MATVEC_PRECOND_BLK_H

namespace MatVec {

class CVector_Blk;

// A preconditioner acting on one block vector in place.
class CPrecond_Blk {
 public:
  virtual ~CPrecond_Blk();
  // Replaces v by the preconditioned vector (M^-1 v). v is shaped like the
  // operator. True on success.
  virtual bool Solve(CVector_Blk& v) const = 0;
};

}  // namespace MatVec

#endif
