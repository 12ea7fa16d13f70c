/*
 * Checks the block-diagonal matrix CDiaMat_Blk, whose blocks lie one after another in Val(), each
 * row by row. The tests clear the matrix with SetZero, add blocks and compare MultiplyAdd with
 * sums formed directly from Val(). Calls with unsuitable arguments must return false and leave the
 * target's values alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "matvec/DiaMat_Blk.h"
#include "matvec/Vector_Blk.h"

using MatVec::CDiaMat_Blk;
using MatVec::CVector_Blk;

TEST(DiaMatBlk, AddBlockRefusesWrongIndexOrCount) {
  CDiaMat_Blk d(2, 3);
  d.SetZero();
  const double block[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(d.AddBlock(2, 9, block));  // index equal to nblk
  EXPECT_FALSE(d.AddBlock(0, 4, block));  // count is not len*len
  for (int k = 0; k < 18; ++k) EXPECT_EQ(d.Val()[k], 0.0);
  EXPECT_TRUE(d.AddBlock(1, 9, block));
  EXPECT_TRUE(d.AddBlock(1, 9, block));
  // AddBlock accumulates, so two calls give twice the block; block 1 starts at 1 * 3 * 3 = 9.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(d.Val()[9 + k], 2.0 * block[k]);
}

// y = beta*y + alpha*D*x for every written-out and generic block length.
TEST(DiaMatBlk, MultiplyAddAgainstDenseBlocks) {
  for (int len : {1, 2, 3, 4}) {
    SCOPED_TRACE(len);
    const unsigned nblk = 3;
    CDiaMat_Blk d(nblk, len);
    d.SetZero();
    std::vector<double> block(len * len);
    for (unsigned i = 0; i < nblk; ++i) {
      // The values change with k, so from length 2 on the block is not symmetric and a transposed
      // product would show.
      for (int k = 0; k < len * len; ++k) block[k] = 0.5 * i - 0.25 * k + 1.0;
      ASSERT_TRUE(d.AddBlock(i, len * len, block.data()));
    }
    CVector_Blk x(nblk, len), y(nblk, len);
    for (int k = 0; k < x.Size(); ++k) {
      x[k] = 1.0 + 0.1 * k;
      y[k] = -0.3 * k;
    }
    // Worked out before the call, because MultiplyAdd overwrites y.
    std::vector<double> expected(y.Size());
    for (unsigned i = 0; i < nblk; ++i)
      for (int r = 0; r < len; ++r) {
        double s = 0.0;
        for (int c = 0; c < len; ++c) s += d.Val()[i * len * len + r * len + c] * x[i * len + c];
        expected[i * len + r] = 0.5 * y[i * len + r] + 2.0 * s;
      }
    ASSERT_TRUE(d.MultiplyAdd(2.0, x, 0.5, y));
    for (int k = 0; k < y.Size(); ++k) EXPECT_NEAR(y[k], expected[k], 1e-13);
  }
}

TEST(DiaMatBlk, MultiplyAddBetaAndAlphaEdgeCases) {
  CDiaMat_Blk d(2, 3);
  d.SetZero();
  const double block[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
  d.AddBlock(0, 9, block);
  d.AddBlock(1, 9, block);
  CVector_Blk x(2, 3), y(2, 3);
  for (int k = 0; k < 6; ++k) x[k] = 1.0;
  // beta 0 ignores y's old values, even non-finite ones.
  for (int k = 0; k < 6; ++k) y[k] = std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(d.MultiplyAdd(1.0, x, 0.0, y));
  // Both blocks are diag(1, 2, 3) and x is all ones, so y[4] = 1 + 4 % 3 = 2.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(y[k], 1.0 + k % 3);
  // alpha 0, beta 1 leaves y unchanged.
  ASSERT_TRUE(d.MultiplyAdd(0.0, x, 1.0, y));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(y[k], 1.0 + k % 3);
  // Variable-length vectors are refused with y unchanged.
  CVector_Blk yv;
  // Lengths 3, 3 describe the same six scalars, so only the variable layout can cause the refusal.
  yv.InitializeVariable(2, {3, 3});
  for (int k = 0; k < 6; ++k) yv[k] = 7.0;
  EXPECT_FALSE(d.MultiplyAdd(1.0, x, 0.0, yv));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(yv[k], 7.0);
}
