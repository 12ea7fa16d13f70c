#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "matvec/MatDiaFrac_BlkCrs.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/matvec/MatvecTestUtil.h"
#include "tests/support/SilenceStdout.h"

using MatVec::CMatDia_BlkCrs;
using MatVec::CMatDiaFrac_BlkCrs;
using MatVec::CVector_Blk;
using MatVecTest::Dense;
using MatVecTest::MakePattern;
using MatVecTest::ToDense;

namespace {

using Rows = std::vector<std::vector<unsigned>>;

Rows TridiagonalRows(unsigned n) {
  Rows rows(n);
  for (unsigned i = 0; i < n; ++i) {
    if (i > 0) rows[i].push_back(i - 1);
    if (i + 1 < n) rows[i].push_back(i + 1);
  }
  return rows;
}

// Block row 0 couples with every row and every row with row 0.
Rows ArrowRows(unsigned n) {
  Rows rows(n);
  for (unsigned i = 1; i < n; ++i) {
    rows[0].push_back(i);
    rows[i].push_back(0);
  }
  return rows;
}

Rows RandomRows(unsigned n, unsigned seed) {
  std::mt19937 gen(seed);
  Rows rows(n);
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j)
      if (i != j && gen() % 4 == 0) rows[i].push_back(j);
  return rows;
}

// Reference for the level rule on a dense level table: -1 = absent. Row i
// visits its lower entries in ascending column order, including the ones it
// gains on the way; a candidate (i, j) from (i, k) of level u and (k, j) of
// level w, j > k, qualifies when u+1 <= lev and w+1 <= lev (always for
// lev -1), gets max(u, w)+1, and never replaces an existing entry.
std::vector<std::vector<int>> ReferenceLevels(const Rows& rows, int lev) {
  const int n = static_cast<int>(rows.size());
  std::vector<std::vector<int>> level(n, std::vector<int>(n, -1));
  for (int i = 0; i < n; ++i)
    for (unsigned j : rows[i]) level[i][j] = 0;
  auto qualifies = [lev](int l) { return l >= 0 && (lev == -1 || l + 1 <= lev); };
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < i; ++k) {
      if (!qualifies(level[i][k])) continue;
      for (int j = k + 1; j < n; ++j) {
        if (j == i || level[i][j] >= 0 || !qualifies(level[k][j])) continue;
        level[i][j] = std::max(level[i][k], level[k][j]) + 1;
      }
    }
  return level;
}

CMatDia_BlkCrs MakeMatrix(const Rows& rows, int len) {
  CMatDia_BlkCrs m(static_cast<int>(rows.size()), len);
  m.AddPattern(MakePattern(rows));
  return m;
}

// Dense inverse with partial pivoting (an independent reference).
Dense Inverse(Dense a) {
  const int n = a.rows;
  Dense inv(n, n);
  for (int i = 0; i < n; ++i) inv(i, i) = 1.0;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a(i, k)) > std::fabs(a(p, k))) p = i;
    for (int j = 0; j < n; ++j) {
      std::swap(a(k, j), a(p, j));
      std::swap(inv(k, j), inv(p, j));
    }
    const double d = a(k, k);
    for (int j = 0; j < n; ++j) {
      a(k, j) /= d;
      inv(k, j) /= d;
    }
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const double f = a(i, k);
      for (int j = 0; j < n; ++j) {
        a(i, j) -= f * a(k, j);
        inv(i, j) -= f * inv(k, j);
      }
    }
  }
  return inv;
}

// Dense L (lower blocks, pivots D_i on the diagonal) and U (unit upper) of a
// fixed-length factor.
void FactorToDense(const CMatDiaFrac_BlkCrs& f, Dense& l, Dense& u) {
  const int n = f.LenRow(), nb = f.NBlkRow();
  l = Dense(n * nb, n * nb);
  u = Dense(n * nb, n * nb);
  for (int i = 0; i < nb; ++i) {
    Dense dinv(n, n);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) dinv(r, c) = f.DiaBlock(i)[r * n + c];
    const Dense d = Inverse(dinv);
    for (int r = 0; r < n; ++r) {
      u(i * n + r, i * n + r) = 1.0;
      for (int c = 0; c < n; ++c) l(i * n + r, i * n + c) = d(r, c);
    }
    for (unsigned q = f.RowPtr()[i]; q < f.RowPtr()[i + 1]; ++q) {
      const int j = f.ColInd()[q];
      Dense& target = j < i ? l : u;
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) target(i * n + r, j * n + c) = f.BlockVal(q)[r * n + c];
    }
  }
}

std::string FillOutput(CMatDiaFrac_BlkCrs& f, int lev) {
  testing::internal::CaptureStdout();
  f.AddFillPattern(lev);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// A tridiagonal pattern has no fill at any level.
TEST(MatDiaFracBlkCrs, TridiagonalHasNoFill) {
  const CMatDia_BlkCrs m = MakeMatrix(TridiagonalRows(6), 3);
  for (int lev : {1, 2, 5, -1}) {
    SCOPED_TRACE(lev);
    CMatDiaFrac_BlkCrs f(0, m);
    EXPECT_EQ(FillOutput(f, lev), "hoge10\n");
    EXPECT_EQ(f.NCrs(), 10);
    EXPECT_EQ(f.State(), CMatDiaFrac_BlkCrs::STATE_LEVEL_LIST);
    EXPECT_TRUE(f.FinalizePattern());
    EXPECT_EQ(f.State(), CMatDiaFrac_BlkCrs::STATE_PLAIN);
  }
}

// Level 1 fills the whole lower-right part of an arrow with level-1 blocks.
TEST(MatDiaFracBlkCrs, ArrowFillsAtLevelOne) {
  const unsigned n = 5;
  const CMatDia_BlkCrs m = MakeMatrix(ArrowRows(n), 3);
  CMatDiaFrac_BlkCrs f(0, m);
  EXPECT_EQ(FillOutput(f, 1), "hoge20\n");
  ASSERT_EQ(f.NCrs(), static_cast<int>(n * (n - 1)));
  for (unsigned i = 0; i < n; ++i) {
    unsigned expected_col = 0;
    for (unsigned q = f.RowPtr()[i]; q < f.RowPtr()[i + 1]; ++q, ++expected_col) {
      if (expected_col == i) ++expected_col;
      const unsigned c = f.ColInd()[q];
      EXPECT_EQ(c, expected_col);
      EXPECT_EQ(f.Level(q), (i == 0 || c == 0) ? 0 : 1) << i << "," << c;
    }
    EXPECT_EQ(f.UpperStart()[i], f.RowPtr()[i] + i);  // i lower blocks in row i
  }
}

// The fixed output lines of the symbolic factorisation.
TEST(MatDiaFracBlkCrs, FillMessages) {
  {
    CMatDiaFrac_BlkCrs f(0, MakeMatrix(ArrowRows(4), 2));
    EXPECT_EQ(FillOutput(f, 0), "    Fill Lev 0 \n");
    EXPECT_EQ(f.NCrs(), 6);
    EXPECT_EQ(f.State(), CMatDiaFrac_BlkCrs::STATE_PLAIN);
  }
  {
    CMatDiaFrac_BlkCrs f(0, CMatDia_BlkCrs(3, 2));
    EXPECT_EQ(FillOutput(f, 2), "\tDia Center \n");
  }
  {
    CMatDia_BlkCrs full(3, 2);
    full.FillPattern();
    CMatDiaFrac_BlkCrs f(0, full);
    EXPECT_EQ(FillOutput(f, 2), "   Full Matrix 6 3 3\n2\n");
  }
  {
    // Values allocated in plain form are released first.
    CMatDiaFrac_BlkCrs f(0, MakeMatrix(ArrowRows(4), 2));
    f.SetZero();
    EXPECT_EQ(FillOutput(f, 1), "deallocate value list \nhoge12\n");
    EXPECT_EQ(f.Val(), nullptr);
    EXPECT_FALSE(f.Factorize());  // level-list form: no numeric work
  }
  {
    // The constructor with a level runs the fill and finalises.
    testing::internal::CaptureStdout();
    CMatDiaFrac_BlkCrs f(1, MakeMatrix(ArrowRows(4), 2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hoge12\n");
    EXPECT_EQ(f.State(), CMatDiaFrac_BlkCrs::STATE_PLAIN);
    EXPECT_NE(f.Val(), nullptr);
  }
}

// The pattern and levels agree with a dense reference of the level rule on
// random and grid patterns.
TEST(MatDiaFracBlkCrs, FillPatternMatchesDenseLevelRule) {
  struct Case {
    const char* what;
    Rows rows;
  };
  const Case cases[] = {{"random 12", RandomRows(12, 3)},
                        {"random 15", RandomRows(15, 8)},
                        {"grid 5x4", MatVecTest::GridRows(5, 4)}};
  for (const Case& c : cases) {
    for (int lev : {1, 2, 3, -1}) {
      SCOPED_TRACE(testing::Message() << c.what << " lev " << lev);
      const auto reference = ReferenceLevels(c.rows, lev);
      CMatDiaFrac_BlkCrs f(0, MakeMatrix(c.rows, 1));
      ASSERT_TRUE(TestSupport::Quietly([&] { return f.AddFillPattern(lev); }));
      const int n = static_cast<int>(c.rows.size());
      int count = 0;
      for (int i = 0; i < n; ++i) {
        std::vector<int> got(n, -1);
        unsigned prev = 0;
        for (unsigned q = f.RowPtr()[i]; q < f.RowPtr()[i + 1]; ++q) {
          if (q > f.RowPtr()[i]) {
            EXPECT_LT(prev, f.ColInd()[q]);  // ascending
          }
          prev = f.ColInd()[q];
          got[f.ColInd()[q]] = f.Level(q);
        }
        EXPECT_EQ(got, reference[i]) << "row " << i;
        for (int j = 0; j < n; ++j) count += reference[i][j] >= 0;
      }
      EXPECT_EQ(f.NCrs(), count);
    }
  }
}

// A complete pattern (or unlimited fill) gives an exact LU: Solve(A x) = x.
TEST(MatDiaFracBlkCrs, ExactLuSolves) {
  struct Case {
    const char* what;
    Rows rows;
    int lev;
  };
  Rows full(5);
  for (unsigned i = 0; i < 5; ++i)
    for (unsigned j = 0; j < 5; ++j)
      if (i != j) full[i].push_back(j);
  const Case cases[] = {{"complete", full, 0}, {"grid, unlimited fill", MatVecTest::GridRows(4, 3), -1}};
  for (const Case& c : cases) {
    for (int len : {1, 2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << c.what << " len " << len);
      CMatDia_BlkCrs a = MakeMatrix(c.rows, len);
      MatVecTest::FillRandom(a, 31 + len, 2.0);  // unsymmetric, not dominant
      testing::internal::CaptureStdout();
      CMatDiaFrac_BlkCrs f(c.lev, a);
      ASSERT_TRUE(f.SetValueAndFactorize(a));
      EXPECT_EQ(testing::internal::GetCapturedStdout().find("frac false"), std::string::npos);
      CVector_Blk x(a.NBlkRow(), len), b(a.NBlkRow(), len);
      MatVecTest::FillVector(x, 2);
      ASSERT_TRUE(a.MultiplyAdd(1.0, x, 0.0, b));
      ASSERT_TRUE(f.Solve(b));
      for (int k = 0; k < x.Size(); ++k) EXPECT_NEAR(b[k], x[k], 1e-9);
    }
  }
  // Per-block lengths.
  const std::vector<int> lengths = {2, 3, 1, 4, 2};
  CMatDia_BlkCrs a(5, lengths);
  a.AddPattern(MakePattern(full));
  MatVecTest::FillRandom(a, 77, 2.0);
  CMatDiaFrac_BlkCrs f(0, a);
  ASSERT_TRUE(f.SetValueAndFactorize(a));
  CVector_Blk x, b;
  x.InitializeVariable(5, lengths);
  b.InitializeVariable(5, lengths);
  MatVecTest::FillVector(x, 5);
  a.MultiplyAdd(1.0, x, 0.0, b);
  ASSERT_TRUE(f.Solve(b));
  for (int k = 0; k < x.Size(); ++k) EXPECT_NEAR(b[k], x[k], 1e-9);
}

// The incomplete factor reproduces A on every position of its pattern and on
// the diagonal: (L*U)_ij = A_ij there.
TEST(MatDiaFracBlkCrs, IncompleteFactorMatchesMatrixOnPattern) {
  const Rows grid = MatVecTest::GridRows(4, 4);
  for (int lev : {0, 1, 2}) {
    for (int len : {1, 2, 3, 5}) {
      SCOPED_TRACE(testing::Message() << "lev " << lev << " len " << len);
      CMatDia_BlkCrs a = MakeMatrix(grid, len);
      MatVecTest::FillRandom(a, 5 + len, 4.0);
      TestSupport::CSilenceStdout quiet;
      CMatDiaFrac_BlkCrs f(lev, a);
      ASSERT_TRUE(f.SetValueAndFactorize(a));
      Dense l(0, 0), u(0, 0);
      FactorToDense(f, l, u);
      const Dense lu = MatVecTest::DenseMul(l, u);
      const Dense da = ToDense(a);
      std::vector<char> in_pattern(16 * 16, 0);
      for (int i = 0; i < 16; ++i) {
        in_pattern[i * 16 + i] = 1;
        for (unsigned q = f.RowPtr()[i]; q < f.RowPtr()[i + 1]; ++q) in_pattern[i * 16 + f.ColInd()[q]] = 1;
      }
      for (int r = 0; r < da.rows; ++r)
        for (int c = 0; c < da.cols; ++c) {
          if (in_pattern[(r / len) * 16 + c / len]) {
            EXPECT_NEAR(lu(r, c), da(r, c), 1e-11) << r << "," << c;
          }
        }
    }
  }
}

TEST(MatDiaFracBlkCrs, BlockDiagonalSolveMultipliesByInverse) {
  CMatDia_BlkCrs a(2, 2);
  a.SetZero();
  const double d0[4] = {2, 1, 1, 3}, d1[4] = {4, 0, 0, 0.5};
  for (int k = 0; k < 4; ++k) {
    a.DiaBlock(0)[k] = d0[k];
    a.DiaBlock(1)[k] = d1[k];
  }
  CMatDiaFrac_BlkCrs f(0, a);
  ASSERT_TRUE(f.SetValueAndFactorize(a));
  CVector_Blk v(2, 2);
  v[0] = 1;
  v[1] = 2;
  v[2] = 8;
  v[3] = 1;
  ASSERT_TRUE(f.Solve(v));
  EXPECT_NEAR(v[0], (3 * 1 - 1 * 2) / 5.0, 1e-15);
  EXPECT_NEAR(v[1], (-1 * 1 + 2 * 2) / 5.0, 1e-15);
  EXPECT_EQ(v[2], 2.0);
  EXPECT_EQ(v[3], 2.0);
}

// A near-singular pivot is reported with its row and left uninverted; the
// remaining rows are still factorised and nothing becomes non-finite. Block
// row 1 is decoupled from row 0 so that its pivot is exactly the given block.
TEST(MatDiaFracBlkCrs, NearSingularPivots) {
  struct Case {
    const char* what;
    int len;
    std::vector<double> pivot;
    const char* message;
  };
  const Case cases[] = {
      {"1x1 of 1e-31", 1, {1e-31}, "frac false1\n"},
      {"2x2 singular", 2, {1, 2, 2, 4}, "frac false 1\n"},
      {"3x3 singular", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "frac false 1\n"},
      {"3x3 determinant 1e-31", 3, {1e-10, 0, 0, 0, 1e-10, 0, 0, 0, 1e-11}, "frac false 1\n"},
      {"4x4 zero pivot", 4, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "frac false1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = c.len, bs = n * n;
    CMatDia_BlkCrs a = MakeMatrix(TridiagonalRows(3), n);
    MatVecTest::FillRandom(a, 3, 4.0);
    for (int k = 0; k < bs; ++k) a.DiaBlock(1)[k] = c.pivot[k];
    // Zero the couplings (1,0) and (0,1).
    for (unsigned q = a.RowPtr()[0]; q < a.RowPtr()[2]; ++q) {
      const bool row0 = q < a.RowPtr()[1];
      if (a.ColInd()[q] == (row0 ? 1u : 0u)) {
        for (int k = 0; k < bs; ++k) a.BlockVal(q)[k] = 0.0;
      }
    }
    CMatDiaFrac_BlkCrs f(0, a);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(f.SetValueAndFactorize(a));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    for (int k = 0; k < bs; ++k) EXPECT_EQ(f.DiaBlock(1)[k], c.pivot[k]) << k;
    for (int k = 0; k < 3 * bs; ++k) EXPECT_TRUE(std::isfinite(f.DiaVal()[k])) << k;
    for (int k = 0; k < f.NCrs() * bs; ++k) EXPECT_TRUE(std::isfinite(f.Val()[k])) << k;
    CVector_Blk v(3, n);
    MatVecTest::FillVector(v, 1);
    EXPECT_TRUE(f.Solve(v));
    for (int k = 0; k < v.Size(); ++k) EXPECT_TRUE(std::isfinite(v[k]));
  }
}

// Refactorising with new values on the same pattern gives the same factor as
// a fresh one.
TEST(MatDiaFracBlkCrs, RefactorizeReusesPattern) {
  const Rows grid = MatVecTest::GridRows(3, 3);
  CMatDia_BlkCrs a = MakeMatrix(grid, 3), b = MakeMatrix(grid, 3);
  MatVecTest::FillRandom(a, 1, 4.0);
  MatVecTest::FillRandom(b, 2, 4.0);
  CMatDiaFrac_BlkCrs f = TestSupport::Quietly([&] { return CMatDiaFrac_BlkCrs(2, a); });
  CMatDiaFrac_BlkCrs fresh = TestSupport::Quietly([&] { return CMatDiaFrac_BlkCrs(2, b); });
  ASSERT_TRUE(f.SetValueAndFactorize(a));
  ASSERT_TRUE(f.SetValueAndFactorize(b));
  ASSERT_TRUE(fresh.SetValueAndFactorize(b));
  ASSERT_EQ(f.NCrs(), fresh.NCrs());
  for (int k = 0; k < f.NCrs() * 9; ++k) EXPECT_EQ(f.Val()[k], fresh.Val()[k]);
  for (int k = 0; k < 9 * 9; ++k) EXPECT_EQ(f.DiaVal()[k], fresh.DiaVal()[k]);
}

// A vector whose block layout differs from the factor's (per-block against
// fixed) is refused with the fixed message.
TEST(MatDiaFracBlkCrs, MixedLengthSolveRefused) {
  CMatDia_BlkCrs a(2, 1);
  a.SetZero();
  a.DiaVal()[0] = a.DiaVal()[1] = 2.0;
  CMatDiaFrac_BlkCrs f(0, a);
  ASSERT_TRUE(f.SetValueAndFactorize(a));
  CVector_Blk v;
  v.InitializeVariable(2, {1, 1});
  v[0] = v[1] = 4.0;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(f.ForwardSubstitution(v));
  EXPECT_FALSE(f.BackwardSubstitution(v));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error!-->Not Implemented\nError!-->Not Implemented\n");
  EXPECT_EQ(v[0], 4.0);
}

// The permuted copy of a factor factorises as well: it equals the factor of
// the permuted matrix.
TEST(MatDiaFracBlkCrs, PermutedSetValueFactorises) {
  Rows full(4);
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j)
      if (i != j) full[i].push_back(j);
  CMatDia_BlkCrs a = MakeMatrix(full, 3);
  MatVecTest::FillRandom(a, 4, 3.0);
  const std::vector<int> perm = {2, 0, 3, 1};
  CMatDia_BlkCrs permuted = MakeMatrix(full, 3);
  ASSERT_TRUE(permuted.SetValue(a, perm));
  CMatDiaFrac_BlkCrs f(0, a), reference(0, permuted);
  ASSERT_TRUE(f.SetValue(a, perm));
  ASSERT_TRUE(reference.SetValueAndFactorize(permuted));
  for (int k = 0; k < f.NCrs() * 9; ++k) EXPECT_NEAR(f.Val()[k], reference.Val()[k], 1e-14);
  for (int k = 0; k < 4 * 9; ++k) EXPECT_NEAR(f.DiaVal()[k], reference.DiaVal()[k], 1e-14);
}
