/*
 * Keeps all the diagonal blocks in one contiguous row-major array and applies them to block
 * vectors. AddBlock accumulates contributions into single blocks, and MultiplyAdd later reads
 * them. No block couples two rows, so block i of y takes only block i of x, and the order of the
 * rows does not matter.
 */
#include "matvec/DiaMat_Blk.h"

#include <cstddef>

#include "com/Assert.h"
#include "matvec/Vector_Blk.h"

namespace MatVec {

CDiaMat_Blk::CDiaMat_Blk(unsigned nblk_in, int len_in) : nblk(nblk_in), len(len_in) {
  TARNWICK_ASSERT_CMP(len_in, >=, 0);
  // The cast comes first so that the whole product is formed in size_t; in 32-bit unsigned it
  // could wrap.
  val.resize(static_cast<std::size_t>(nblk_in) * len_in * len_in);
}

CDiaMat_Blk::~CDiaMat_Blk() = default;

void CDiaMat_Blk::SetZero() {
  for (double& v : val) v = 0.0;
}

bool CDiaMat_Blk::AddBlock(unsigned iblk, int nval, const double* values) {
  if (iblk >= nblk || nval != len * len) return false;
  // nval equals len*len here, so it doubles as the block stride: with len 3, block 2 starts at
  // value 18.
  double* block = val.data() + static_cast<std::size_t>(iblk) * nval;
  for (int k = 0; k < nval; ++k) block[k] += values[k];
  return true;
}

bool CDiaMat_Blk::MultiplyAdd(double alpha, const CVector_Blk& x, double beta, CVector_Blk& y) const {
  // Tested before beta is applied, so a refused call leaves y untouched.
  if (x.Len() < 0 || y.Len() < 0) return false;
  TARNWICK_ASSERT_CMP(x.NBlk(), ==, static_cast<int>(nblk));
  TARNWICK_ASSERT_CMP(y.NBlk(), ==, static_cast<int>(nblk));
  TARNWICK_ASSERT_CMP(x.Len(), ==, len);
  TARNWICK_ASSERT_CMP(y.Len(), ==, len);
  // beta 0 discards y's old contents, even non-finite ones.
  if (beta == 0.0)
    y.SetZero();
  else if (beta != 1.0)
    y.Scale(beta);
  const double* xv = x.Data();
  double* yv = y.Data();
  const double* dv = val.data();
  if (len == 1) {
    for (unsigned i = 0; i < nblk; ++i) yv[i] += alpha * dv[i] * xv[i];
  } else if (len == 2) {
    for (unsigned i = 0; i < nblk; ++i) {
      const double* d = dv + 4 * i;
      const double x0 = alpha * xv[2 * i], x1 = alpha * xv[2 * i + 1];
      yv[2 * i] += d[0] * x0 + d[1] * x1;
      yv[2 * i + 1] += d[2] * x0 + d[3] * x1;
    }
  } else if (len > 2) {
    // Allocated once for all rows. A len of 0 enters no branch.
    std::vector<double> scaled_x(len);  // alpha * x_i
    const std::size_t blksize = static_cast<std::size_t>(len) * len;
    for (unsigned i = 0; i < nblk; ++i) {
      const double* xi = xv + static_cast<std::size_t>(i) * len;
      double* yi = yv + static_cast<std::size_t>(i) * len;
      const double* d = dv + i * blksize;
      for (int c = 0; c < len; ++c) scaled_x[c] = alpha * xi[c];
      for (int r = 0; r < len; ++r) {
        double sum = 0.0;
        for (int c = 0; c < len; ++c) sum += d[r * len + c] * scaled_x[c];
        yi[r] += sum;
      }
    }
  }
  return true;
}

}  // namespace MatVec
