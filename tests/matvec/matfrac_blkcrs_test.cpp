#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matvec/MatDiaFrac_BlkCrs.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/MatFrac_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/matvec/MatvecTestUtil.h"

using MatVec::CMat_BlkCrs;
using MatVec::CMatDia_BlkCrs;
using MatVec::CMatDiaFrac_BlkCrs;
using MatVec::CMatFrac_BlkCrs;
using MatVec::CVector_Blk;
using MatVecTest::Dense;
using MatVecTest::MakePattern;

namespace {

using Rows = std::vector<std::vector<unsigned>>;

// The part of rows [r0, r1) x columns [c0, c1), renumbered from 0.
Rows SubRows(const Rows& rows, unsigned r0, unsigned r1, unsigned c0, unsigned c1) {
  Rows sub;
  for (unsigned i = r0; i < r1; ++i) {
    sub.emplace_back();
    for (unsigned j : rows[i])
      if (j >= c0 && j < c1) sub.back().push_back(j - c0);
  }
  return sub;
}

// A matrix over nodes 0..n-1 split into two segments (nodes below n0, the
// rest), factorised block by block the way the multi-segment preconditioner
// does it: fill per segment pair, then block LU by rows.
struct TwoSegmentFactor {
  CMatDiaFrac_BlkCrs d0, d1;
  CMatFrac_BlkCrs f01, f10;

  TwoSegmentFactor(const CMatDia_BlkCrs& a00, const CMat_BlkCrs& a01, const CMat_BlkCrs& a10, const CMatDia_BlkCrs& a11,
                   int lev)
      : d0(0, a00), d1(0, a11), f01(a01), f10(a10) {
    // Symbolic: (0,0), (0,1) upper, (1,0) lower, (1,1) from the product.
    d0.AddFillPattern(lev);
    f01.AddFillPatternUpper(d0, lev);
    f10.AddFillPatternLower(d0, lev);
    d1.AddFillPatternFromProduct(f10, f01, lev);
    d1.AddFillPattern(lev);
    d0.FinalizePattern();
    d1.FinalizePattern();
    f01.FinalizePattern();
    f10.FinalizePattern();
    // Numeric.
    d0.SetZero();
    d0.SetValue(a00, true);
    d1.SetZero();
    d1.SetValue(a11, true);
    f01.SetValue(a01, true);
    f10.SetValue(a10, true);
    d0.Factorize();
    f01.ApplyLowerInverse(d0);
    f10.ApplyUpperInverse(d0);
    d1.SubtractProduct(f10, f01);
    d1.Factorize();
  }

  void Solve(CVector_Blk& v0, CVector_Blk& v1) const {
    d0.ForwardSubstitution(v0);
    f10.MultiplyAdd(-1.0, v0, 1.0, v1, true);
    d1.ForwardSubstitution(v1);
    d1.BackwardSubstitution(v1);
    f01.MultiplyAdd(-1.0, v1, 1.0, v0, true);
    d0.BackwardSubstitution(v0);
  }

  int NCrs() const { return d0.NCrs() + d1.NCrs() + f01.NCrs() + f10.NCrs(); }
};

}  // namespace

// Split into two segments, the block factorisation equals the single-segment
// factor of the whole matrix: same number of blocks, same preconditioned
// vector, at every fill level (exact solve with unlimited fill).
TEST(MatFracBlkCrs, TwoSegmentFactorEqualsSingleSegment) {
  const Rows rows = MatVecTest::GridRows(5, 4);
  const unsigned n = 20, n0 = 8;
  CMatDia_BlkCrs a(n, 3);
  a.AddPattern(MakePattern(rows));
  MatVecTest::FillRandom(a, 12, 5.0);
  const Dense da = MatVecTest::ToDense(a);

  CMatDia_BlkCrs a00(n0, 3), a11(n - n0, 3);
  CMat_BlkCrs a01(n0, 3, n - n0, 3), a10(n - n0, 3, n0, 3);
  a00.AddPattern(MakePattern(SubRows(rows, 0, n0, 0, n0)));
  a01.AddPattern(MakePattern(SubRows(rows, 0, n0, n0, n)));
  a10.AddPattern(MakePattern(SubRows(rows, n0, n, 0, n0)));
  a11.AddPattern(MakePattern(SubRows(rows, n0, n, n0, n)));
  MatVecTest::SetFromDense(a00, da, 0, 0, &a00);
  MatVecTest::SetFromDense(a01, da, 0, 3 * n0);
  MatVecTest::SetFromDense(a10, da, 3 * n0, 0);
  MatVecTest::SetFromDense(a11, da, 3 * n0, 3 * n0, &a11);

  for (int lev : {0, 1, 2, -1}) {
    SCOPED_TRACE(lev);
    testing::internal::CaptureStdout();
    CMatDiaFrac_BlkCrs whole(lev, a);
    whole.SetValueAndFactorize(a);
    TwoSegmentFactor split(a00, a01, a10, a11, lev);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("frac false"), std::string::npos);
    EXPECT_EQ(split.NCrs(), whole.NCrs());

    CVector_Blk x(n, 3), v0(n0, 3), v1(n - n0, 3);
    MatVecTest::FillVector(x, 9);
    for (unsigned k = 0; k < 3 * n0; ++k) v0[k] = x[k];
    for (unsigned k = 3 * n0; k < 3 * n; ++k) v1[k - 3 * n0] = x[k];
    whole.Solve(x);
    split.Solve(v0, v1);
    for (unsigned k = 0; k < 3 * n0; ++k) EXPECT_NEAR(v0[k], x[k], 1e-12);
    for (unsigned k = 3 * n0; k < 3 * n; ++k) EXPECT_NEAR(v1[k - 3 * n0], x[k], 1e-12);
  }
}

// The product fill needs both factor blocks in the same form.
TEST(MatFracBlkCrs, ProductFillNeedsMatchingForms) {
  CMatDia_BlkCrs a00(2, 1), a11(2, 1);
  a00.AddPattern(MakePattern({{1}, {0}}));
  CMat_BlkCrs a01(2, 1, 2, 1), a10(2, 1, 2, 1);
  a01.AddPattern(MakePattern({{0}, {}}));
  a10.AddPattern(MakePattern({{}, {0}}));
  CMatDiaFrac_BlkCrs d0(0, a00), d1(0, a11);
  CMatFrac_BlkCrs f01(a01), f10(a10);
  f10.AddFillPatternLower(d0, 1);  // level-list form
  ASSERT_EQ(f10.State(), CMatFrac_BlkCrs::STATE_LEVEL_LIST);
  ASSERT_EQ(f01.State(), CMatFrac_BlkCrs::STATE_PLAIN);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(d1.AddFillPatternFromProduct(f10, f01, 1));
  CMatFrac_BlkCrs f11(2, 1, 2, 1);
  EXPECT_TRUE(f11.AddFillPatternFromProduct(f10, f01, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error!-->Not Implemente\nError!-->Not Implemente\n");
  EXPECT_EQ(d1.NCrs(), 0);
  EXPECT_EQ(f11.NCrs(), 0);
  f01.AddFillPatternUpper(d0, 1);
  EXPECT_TRUE(d1.AddFillPatternFromProduct(f10, f01, 1));
  EXPECT_EQ(d1.NCrs(), 1);  // L10(1, 0) * U01(0, 0) fills (1, 0) of segment 1
}
