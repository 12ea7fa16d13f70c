#ifndef TARNWICK_MATVEC_DIAMAT_BLK_H
#define TARNWICK_MATVEC_DIAMAT_BLK_H

#include <vector>

namespace MatVec {

class CVector_Blk;

// Square matrix of nblk dense len x len diagonal blocks (a lumped mass matrix
// with one 3x3 block per node). Block i is row-major at Val()[i*len*len].
class CDiaMat_Blk {
 public:
  // nblk blocks of len x len; values unspecified until SetZero.
  CDiaMat_Blk(unsigned nblk, int len);
  virtual ~CDiaMat_Blk();

  // All nblk*len*len values become 0.
  virtual void SetZero();
  // Adds nval values (row-major, must be len*len) element-wise into block iblk.
  // False (unchanged) when iblk >= NBlk() or nval != len*len.
  virtual bool AddBlock(unsigned iblk, int nval, const double* values);
  // y = beta*y + alpha*D*x block by block (x, y with NBlk() blocks of Len()).
  // beta 0 ignores y's old values. False (unchanged) when either vector
  // has per-block lengths.
  virtual bool MultiplyAdd(double alpha, const CVector_Blk& x, double beta, CVector_Blk& y) const;

  unsigned NBlk() const { return nblk; }
  int Len() const { return len; }
  const double* Val() const { return val.data(); }
  double* Val() { return val.data(); }

 private:
  unsigned nblk;
  int len;
  std::vector<double> val;
};

}  // namespace MatVec

#endif
