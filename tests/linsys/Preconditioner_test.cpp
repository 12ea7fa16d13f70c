#include "linsys/Preconditioner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "linsys/LinearSystem.h"
#include "matvec/CrsPattern.h"
#include "matvec/MatDiaFrac_BlkCrs.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/linsys/LinsysTestUtil.h"
#include "tests/support/GridSystem.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SplitSystem.h"

namespace {

using LsSol::CLinearSystem;
using LsSol::CPreconditioner_ILU;
using LsSolTest::ReadVector;
using LsSolTest::WriteVector;
using TestSupport::ReadAll;
using TestSupport::SplitIntoSegments;
using TestSupport::WriteAll;

using Dense = std::vector<std::vector<double>>;

MatVec::CCrsPattern FullPattern(unsigned nrow, unsigned ncol, bool skip_diagonal) {
  MatVec::CCrsPattern p;
  p.size = nrow;
  p.index.push_back(0);
  for (unsigned r = 0; r < nrow; ++r) {
    for (unsigned c = 0; c < ncol; ++c) {
      if (!(skip_diagonal && c == r)) p.array.push_back(c);
    }
    p.index.push_back(static_cast<unsigned>(p.array.size()));
  }
  return p;
}

// A dense, diagonally dominant, non-symmetric n x n matrix.
Dense MakeDense(int n) {
  Dense a(n, std::vector<double>(n));
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) a[r][c] = (r == c) ? 4.0 * n : std::sin(1.0 + r * 7 + c * 3);
  }
  return a;
}

// Writes the dense matrix into a system whose segments are nseg_nodes[s]
// nodes of len dofs, every block stored (complete pattern). Dofs are numbered
// segment after segment, node after node.
void LoadDense(const Dense& a, const std::vector<int>& nodes, int len, CLinearSystem& ls) {
  const int nseg = static_cast<int>(nodes.size());
  std::vector<int> first(nseg + 1, 0);
  for (int s = 0; s < nseg; ++s) {
    ls.AddSegment(nodes[s], len);
    first[s + 1] = first[s] + nodes[s] * len;
  }
  for (int s = 0; s < nseg; ++s) {
    ls.AddDiagonalPattern(s, FullPattern(nodes[s], nodes[s], true));
    for (int t = 0; t < nseg; ++t) {
      if (t != s) ls.AddOffDiagonalPattern(s, t, FullPattern(nodes[s], nodes[t], false));
    }
  }
  ls.BeginAssembly();
  const unsigned blk = len * len;
  std::vector<double> block(blk);
  for (int s = 0; s < nseg; ++s) {
    for (int t = 0; t < nseg; ++t) {
      for (unsigned i = 0; i < static_cast<unsigned>(nodes[s]); ++i) {
        for (unsigned k = 0; k < static_cast<unsigned>(nodes[t]); ++k) {
          for (int r = 0; r < len; ++r) {
            for (int c = 0; c < len; ++c) {
              block[r * len + c] = a[first[s] + i * len + r][first[t] + k * len + c];
            }
          }
          if (s == t && i == k) {
            ls.DiagonalMatrixPtr(s)->Merge(1, &i, 1, &k, blk, block.data());
          } else if (s == t) {
            // A square matrix takes off-diagonal blocks through a 2-node
            // element: block (0, 1) of the pair (i, k), the rest zero.
            const unsigned pair[2] = {i, k};
            std::vector<double> emat(4 * blk, 0.0);
            for (unsigned q = 0; q < blk; ++q) emat[1 * blk + q] = block[q];
            ls.DiagonalMatrixPtr(s)->Merge(2, pair, 2, pair, blk, emat.data());
          } else {
            ls.OffDiagonalMatrixPtr(s, t)->Merge(1, &i, 1, &k, blk, block.data());
          }
        }
      }
    }
  }
}

std::vector<double> DenseProduct(const Dense& a, const std::vector<double>& x) {
  std::vector<double> y(a.size(), 0.0);
  for (size_t r = 0; r < a.size(); ++r) {
    for (size_t c = 0; c < x.size(); ++c) y[r] += a[r][c] * x[c];
  }
  return y;
}

TEST(PreconditionerILU, FillLevelTableAndClear) {
  CPreconditioner_ILU prec;
  EXPECT_EQ(prec.FillLevelTable(2), (std::vector<std::vector<int>>{{0, 0}, {0, 0}}));
  prec.fill_levels.push_back({1, -1});
  prec.fill_levels.push_back({0, 0});
  EXPECT_EQ(prec.FillLevelTable(2), (std::vector<std::vector<int>>{{0, 0}, {0, 1}}));
  prec.Clear();
  EXPECT_TRUE(prec.fill_levels.empty());
  EXPECT_EQ(prec.FactorSegmentCount(), 0);
}

TEST(PreconditionerILU, PatternWithoutAndWithFill) {
  // 3 x 3 x 3 grid: level 0 keeps the matrix pattern silently, level 2 adds
  // fill and reports it.
  const TestSupport::CGrid grid{3, 3, 3};
  CLinearSystem ls;
  TestSupport::AssembleGridLaplacian(grid, ls);
  const int ncrs = ls.DiagonalMatrixPtr(0)->NCrs();

  CPreconditioner_ILU ilu0;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ilu0.SetupPattern(ls));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(ilu0.FactorSegmentCount(), 1);
  EXPECT_EQ(ilu0.DiagonalFactor(0)->NCrs(), ncrs);

  CPreconditioner_ILU ilu2;
  ilu2.fill_levels.push_back({2, -1});
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ilu2.SetupPattern(ls));
  const std::string out = testing::internal::GetCapturedStdout();
  const MatVec::CMatDiaFrac_BlkCrs& f = *ilu2.DiagonalFactor(0);
  EXPECT_GT(f.NCrs(), ncrs);
  EXPECT_EQ(out, "   add frac ptn dia 0 0 0\nhoge" + std::to_string(f.NCrs()) + "\n");
  EXPECT_EQ(f.State(), MatVec::CMatDiaFrac_BlkCrs::STATE_PLAIN);
  EXPECT_TRUE(f.HasValues());

  // A second set-up replaces the factors instead of piling them up.
  EXPECT_TRUE(TestSupport::Quietly([&] { return ilu2.SetupPattern(ls); }));
  EXPECT_EQ(ilu2.FactorSegmentCount(), 1);

  // A segment without a square matrix cannot be factorised.
  CLinearSystem bare;
  bare.AddSegment(4, 3);
  CPreconditioner_ILU prec;
  EXPECT_FALSE(prec.SetupPattern(bare));
  EXPECT_EQ(prec.FactorSegmentCount(), 0);
}

TEST(PreconditionerILU, BlockDiagonalMatrixAppliesInverseBlocks) {
  CLinearSystem ls;
  ls.AddSegment(2, 3);
  ls.AddDiagonalPattern(0, MatVec::CCrsPattern{2, {0, 0, 0}, {}});
  ls.BeginAssembly();
  const double blocks[2][9] = {{4, 1, 0, 1, 3, 1, 0, 1, 2}, {2, -1, 0.5, 0, 5, 1, 1, 0, 3}};
  for (unsigned i = 0; i < 2; ++i) ls.DiagonalMatrixPtr(0)->Merge(1, &i, 1, &i, 9, blocks[i]);
  CPreconditioner_ILU prec;
  ASSERT_TRUE(prec.SetupPattern(ls));
  ASSERT_TRUE(prec.SetValue(ls));
  // v = D x block by block, so M^-1 v must give x back.
  const std::vector<double> x = {1, -2, 0.5, 3, 1, -1};
  std::vector<double> v(6, 0.0);
  for (int i = 0; i < 2; ++i) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) v[3 * i + r] += blocks[i][3 * r + c] * x[3 * i + c];
    }
  }
  WriteVector(ls, -1, v);
  EXPECT_TRUE(prec.ApplyPreconditioner(ls, -1));
  const std::vector<double> got = ReadVector(ls, -1);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], x[k], 1e-14);
}

// With every block stored, ILU is an exact LU, also across segments: M^-1 A x = x.
TEST(PreconditionerILU, CompletePatternIsExactAcrossSegments) {
  struct Case {
    const char* name;
    std::vector<int> nodes;
    int len;
    std::vector<std::pair<int, int>> fill;
  };
  const Case cases[] = {
      {"one segment, 3x3 blocks", {4}, 3, {}},
      {"two segments, 3x3 blocks", {2, 3}, 3, {}},
      {"three segments, 2x2 blocks", {2, 1, 3}, 2, {}},
      {"two segments, unlimited fill", {3, 2}, 3, {{-1, -1}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    int n = 0;
    for (int nodes : tc.nodes) n += nodes * tc.len;
    const Dense a = MakeDense(n);
    CLinearSystem ls;
    LoadDense(a, tc.nodes, tc.len, ls);
    ls.ResizeTmpVectors(1);
    // The loaded system multiplies like the dense matrix.
    std::vector<double> x(n);
    for (int k = 0; k < n; ++k) x[k] = 1.0 + 0.5 * k - 0.03 * k * k;
    const std::vector<double> ax = DenseProduct(a, x);
    WriteAll(ls, 0, x);
    ls.MultiplyAdd(1.0, 0, 0.0, -1);
    const std::vector<double> ax_sys = ReadAll(ls, -1);
    for (int k = 0; k < n; ++k) ASSERT_NEAR(ax_sys[k], ax[k], 1e-12);

    CPreconditioner_ILU prec;
    prec.fill_levels = tc.fill;
    ASSERT_TRUE(TestSupport::Quietly([&] { return prec.SetupPattern(ls) && prec.SetValue(ls); }));
    ASSERT_TRUE(prec.ApplyPreconditioner(ls, -1));
    const std::vector<double> got = ReadAll(ls, -1);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(got[k], x[k], 1e-11) << "entry " << k;
  }
}

// The same sparse matrix kept as one segment or cut into several must give
// the same incomplete factor: the cross-segment steps follow the one-segment
// rule. With the middle layer of nodes numbered first and the two outer
// layers as segments 1 and 2, those two are coupled only through segment 0,
// so their coupling factor blocks consist of fill alone.
TEST(PreconditionerILU, SegmentSplitMatchesOneSegment) {
  const TestSupport::CGrid grid{3, 3, 3};
  CLinearSystem natural;
  TestSupport::AssembleGridLaplacian(grid, natural);
  const MatVec::CMatDia_BlkCrs& m = *natural.DiagonalMatrixPtr(0);
  const int nnode = grid.NodeCount();
  std::vector<int> identity(nnode), middle_first(nnode);
  for (int old = 0; old < nnode; ++old) {
    identity[old] = old;
    const int layer = old / 9, in_layer = old % 9;
    middle_first[old] = (layer == 1 ? 0 : layer == 0 ? 9 : 18) + in_layer;
  }
  struct Case {
    const char* name;
    const std::vector<int>* order;
    std::vector<int> sizes;
    bool pure_fill_block;  // coupling (1, 2) absent from the matrix
  };
  const Case cases[] = {
      {"natural order, two segments", &identity, {7, 20}, false},
      {"middle layer first, three segments", &middle_first, {9, 9, 9}, true},
  };
  for (const Case& tc : cases) {
    CLinearSystem whole, parts;
    SplitIntoSegments(m, *tc.order, {nnode}, whole);
    SplitIntoSegments(m, *tc.order, tc.sizes, parts);
    if (tc.pure_fill_block) {
      ASSERT_EQ(parts.OffDiagonalMatrixPtr(1, 2), nullptr);
      ASSERT_EQ(parts.OffDiagonalMatrixPtr(2, 1), nullptr);
    }
    for (int lev : {0, 1, 2}) {
      SCOPED_TRACE(std::string(tc.name) + ", fill level " + std::to_string(lev));
      CPreconditioner_ILU p_whole, p_parts;
      p_whole.fill_levels.push_back({lev, -1});
      p_parts.fill_levels.push_back({lev, -1});
      {
        TestSupport::CSilenceStdout quiet;
        ASSERT_TRUE(p_whole.SetupPattern(whole));
        ASSERT_TRUE(p_parts.SetupPattern(parts));
        ASSERT_TRUE(p_whole.SetValue(whole));
        ASSERT_TRUE(p_parts.SetValue(parts));
      }
      if (tc.pure_fill_block) {
        EXPECT_EQ(p_parts.OffDiagonalFactor(1, 2) != nullptr, lev > 0);
        EXPECT_EQ(p_parts.OffDiagonalFactor(2, 1) != nullptr, lev > 0);
      }
      std::vector<double> v(3 * nnode);
      for (int k = 0; k < 3 * nnode; ++k) v[k] = std::cos(0.7 * k);
      WriteVector(whole, -1, v);
      WriteAll(parts, -1, v);
      p_whole.ApplyPreconditioner(whole, -1);
      p_parts.ApplyPreconditioner(parts, -1);
      const std::vector<double> a = ReadVector(whole, -1);
      const std::vector<double> b = ReadAll(parts, -1);
      for (int k = 0; k < 3 * nnode; ++k) EXPECT_NEAR(a[k], b[k], 1e-12) << "entry " << k;
    }
  }
}

// Numeric refactorisation on a fixed pattern: the fill positions start from
// zero every time, so refactorising gives the factor a fresh set-up gives.
TEST(PreconditionerILU, RefactorisationMatchesFreshFactor) {
  const TestSupport::CGrid grid{4, 3, 3};
  CLinearSystem ls;
  TestSupport::AssembleGridLaplacian(grid, ls);
  const int n = 3 * grid.NodeCount();
  std::vector<double> v(n);
  for (int k = 0; k < n; ++k) v[k] = std::sin(0.45 * k) + 0.1;
  auto apply = [&](CPreconditioner_ILU& prec) {
    WriteVector(ls, -1, v);
    prec.ApplyPreconditioner(ls, -1);
    return ReadVector(ls, -1);
  };
  CPreconditioner_ILU kept;
  kept.fill_levels.push_back({2, -1});
  // The set-ups print their progress lines; nothing here is compared with them.
  TestSupport::CSilenceStdout quiet;
  ASSERT_TRUE(kept.SetupPattern(ls));
  ASSERT_TRUE(kept.SetValue(ls));
  const std::vector<double> first = apply(kept);
  ASSERT_TRUE(kept.SetValue(ls));
  EXPECT_EQ(apply(kept), first);

  // New values on the same pattern (stiffer diagonal), then refactorise.
  double extra[9] = {};
  for (int c = 0; c < 3; ++c) extra[4 * c] = 1.5;
  for (unsigned node = 0; node < static_cast<unsigned>(grid.NodeCount()); ++node) {
    ls.DiagonalMatrixPtr(0)->Merge(1, &node, 1, &node, 9, extra);
  }
  ASSERT_TRUE(kept.SetValue(ls));
  CPreconditioner_ILU fresh;
  fresh.fill_levels.push_back({2, -1});
  ASSERT_TRUE(fresh.SetupPattern(ls));
  ASSERT_TRUE(fresh.SetValue(ls));
  const std::vector<double> refactored = apply(kept);
  EXPECT_EQ(refactored, apply(fresh));
  EXPECT_NE(refactored, first);
}

// The ILU's factor state: no factor (and no application) between the pattern
// and the first values; then a smallest pivot ratio that is a property of the
// matrix, not of its scale, and that shows a pivot made singular.
TEST(PreconditionerILU, HasFactorAndRelativeSmallestPivot) {
  const TestSupport::CGrid grid{4, 3, 3};
  auto factor = [&](double scale, bool singular_pivot, CPreconditioner_ILU& prec, CLinearSystem& ls) {
    TestSupport::AssembleGridLaplacian(grid, ls);
    MatVec::CMatDia_BlkCrs& m = *ls.DiagonalMatrixPtr(0);
    if (singular_pivot) {
      // Node 0 decoupled with a zero 3 x 3 diagonal block: its pivot is 0.
      for (int k = 0; k < 9; ++k) m.DiaBlock(0)[k] = 0.0;
      for (unsigned q = m.RowPtr()[0]; q < m.RowPtr()[1]; ++q)
        for (int k = 0; k < 9; ++k) m.BlockVal(q)[k] = 0.0;
      for (int i = 1; i < m.NBlkRow(); ++i)
        for (unsigned q = m.RowPtr()[i]; q < m.RowPtr()[i + 1]; ++q)
          if (m.ColInd()[q] == 0)
            for (int k = 0; k < 9; ++k) m.BlockVal(q)[k] = 0.0;
    }
    for (int k = 0; k < m.NCrs() * 9; ++k) m.Val()[k] *= scale;
    for (int k = 0; k < m.NBlkRow() * 9; ++k) m.DiaVal()[k] *= scale;
    TestSupport::CSilenceStdout quiet;
    EXPECT_TRUE(prec.SetupPattern(ls));
    EXPECT_FALSE(prec.HasFactor());
    EXPECT_EQ(prec.SmallestPivotRatio(), 0.0);
    ls.ResizeTmpVectors(1);
    EXPECT_FALSE(prec.ApplyPreconditioner(ls, 0));
    EXPECT_TRUE(prec.SetValue(ls));
    EXPECT_TRUE(prec.HasFactor());
    return prec.SmallestPivotRatio();
  };
  CLinearSystem unit_ls, tiny_ls, huge_ls, singular_ls;
  CPreconditioner_ILU unit, tiny, huge, singular;
  const double ratio = factor(1.0, false, unit, unit_ls);
  EXPECT_GT(ratio, 0.1);  // ILU(0) of a diagonally dominant matrix
  EXPECT_LE(ratio, 1.0);
  EXPECT_NEAR(factor(1e-12, false, tiny, tiny_ls), ratio, 1e-12 * ratio);
  EXPECT_NEAR(factor(1e12, false, huge, huge_ls), ratio, 1e-12 * ratio);
  EXPECT_EQ(factor(1.0, true, singular, singular_ls), 0.0);
  unit.Clear();
  EXPECT_FALSE(unit.HasFactor());
}

}  // namespace
