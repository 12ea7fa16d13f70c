#include "linsys/Preconditioner_Projected.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "linsys/LinearSystem.h"
#include "linsys/LinearSystemPreconditioner.h"
#include "linsys/Preconditioner_Cholesky.h"
#include "linsys/Solver.h"
#include "matvec/MatDia_BlkCrs.h"
#include "tests/linsys/LinsysTestUtil.h"
#include "tests/support/GridSystem.h"
#include "tests/support/SplitSystem.h"

namespace {

using LsSol::CLinearSystem;
using TestSupport::ReadAll;
using TestSupport::WriteAll;

constexpr int kN = 5;  // grid of kN^3 nodes
constexpr int kNodes = kN * kN * kN;
constexpr double kShift = 1e-5;  // lifts the null space, as the bar's shift does

// K = S K0 S + kShift I with K0 the vector Laplacian of the 27-point grid
// without shift (its rows sum to zero: the three constant vectors span its
// null space) and S = diag(s_i) per node. The null space of S K0 S is S^-1 times
// the constant vectors: eigenvectors of K with eigenvalue kShift.
void BuildScaled(const std::vector<double>& s, CLinearSystem& ls) {
  const MatVec::CMatDia_BlkCrs k0 = TestSupport::MakeGridMatrix(kN, TestSupport::Stencil::kCube27, 0.0);
  std::vector<int> identity(kNodes);
  for (int i = 0; i < kNodes; ++i) identity[i] = i;
  TestSupport::SplitIntoSegments(k0, identity, {kNodes}, ls);
  MatVec::CMatDia_BlkCrs& k = *ls.DiagonalMatrixPtr(0);
  for (int i = 0; i < kNodes; ++i) {
    for (int e = 0; e < 9; ++e) k.DiaBlock(i)[e] *= s[i] * s[i];
    for (int c = 0; c < 3; ++c) k.DiaBlock(i)[4 * c] += kShift;
    for (unsigned q = k.RowPtr()[i]; q < k.RowPtr()[i + 1]; ++q) {
      for (int e = 0; e < 9; ++e) k.BlockVal(q)[e] *= s[i] * s[k.ColInd()[q]];
    }
  }
  ls.ResizeTmpVectors(10);
}

// The orthonormal null-space basis of S K0 S into vectors first .. first+2.
void LoadNullSpace(const std::vector<double>& s, int first, CLinearSystem& ls) {
  for (int c = 0; c < 3; ++c) {
    std::vector<double> v(3 * kNodes, 0.0);
    double norm2 = 0.0;
    for (int i = 0; i < kNodes; ++i) {
      v[3 * i + c] = 1.0 / s[i];
      norm2 += 1.0 / (s[i] * s[i]);
    }
    for (double& e : v) e /= std::sqrt(norm2);
    WriteAll(ls, first + c, v);
  }
}

std::vector<double> Scaling(double amplitude) {
  std::vector<double> s(kNodes);
  for (int i = 0; i < kNodes; ++i) s[i] = 1.0 + amplitude * std::sin(0.7 * i);
  return s;
}

// A right-hand side in the complement of the null space held in vectors 3..5.
void LoadProjectedRhs(CLinearSystem& ls) {
  std::vector<double> b(3 * kNodes);
  for (size_t k = 0; k < b.size(); ++k) b[k] = std::cos(0.31 * k) + 0.5;
  WriteAll(ls, -1, b);
  for (int id = 3; id < 6; ++id) ls.AddScaled(-ls.Dot(id, -1), id, -1);
}

// With a fresh exact factor the projected application is the exact solve
// and stays in the complement.
TEST(PreconditionerProjected, FreshFactorSolvesInTheComplement) {
  const std::vector<double> s = Scaling(0.1);
  CLinearSystem ls;
  BuildScaled(s, ls);
  LoadNullSpace(s, 3, ls);
  LsSol::CPreconditioner_Cholesky exact;
  LsSol::CPreconditioner_Projected projected(exact);
  projected.outer_ids = {3, 4, 5};
  ASSERT_TRUE(projected.SetupPattern(ls));
  ASSERT_TRUE(projected.SetValue(ls));
  LoadProjectedRhs(ls);
  const std::vector<double> b = ReadAll(ls, -1);
  ASSERT_TRUE(projected.ApplyPreconditioner(ls, -1));
  for (int id = 3; id < 6; ++id) EXPECT_LT(std::fabs(ls.Dot(id, -1)), 1e-10);
  WriteAll(ls, 0, ReadAll(ls, -1));
  ls.MultiplyAdd(1.0, 0, 0.0, 1);
  const std::vector<double> ax = ReadAll(ls, 1);
  double rr = 0.0, bb = 0.0;
  for (size_t k = 0; k < b.size(); ++k) {
    rr += (ax[k] - b[k]) * (ax[k] - b[k]);
    bb += b[k] * b[k];
  }
  EXPECT_LT(std::sqrt(rr / bb), 1e-10);

  // A refusing inner preconditioner is passed on.
  CLinearSystem other;
  BuildScaled(s, other);
  other.DiagonalMatrixPtr(0)->DiaBlock(0)[0] = -1.0;
  EXPECT_FALSE(projected.SetValue(other));
  EXPECT_FALSE(projected.ApplyPreconditioner(ls, -1));
}

// The factor of the matrix before a change (another scaling S) preconditions
// the changed one: plain, its 1/kShift on the old null space stalls the
// solve; projected off the old and the new null space it converges quickly.
TEST(PreconditionerProjected, StaleFactorConvergesWhenProjected) {
  const std::vector<double> s_old = Scaling(0.1), s_new = Scaling(0.2);
  CLinearSystem old_ls, ls;
  BuildScaled(s_old, old_ls);
  BuildScaled(s_new, ls);
  LsSol::CPreconditioner_Cholesky stale;
  ASSERT_TRUE(stale.SetupPattern(old_ls));
  ASSERT_TRUE(stale.SetValue(old_ls));
  LoadNullSpace(s_new, 3, ls);
  LoadNullSpace(s_old, 6, ls);
  LsSol::CPreconditioner_Projected projected(stale);
  projected.outer_ids = {3, 4, 5};
  projected.inner_ids = {6, 7, 8};
  auto iterations = [&](LsSol::CPreconditioner& prec) {
    LoadProjectedRhs(ls);
    double ratio = 1e-8;
    unsigned max_iter = 400;
    LsSol::CPcgReport report;
    LsSol::CLinearSystemPreconditioner lsp(ls, prec);
    LsSol::RunPCG(ratio, max_iter, lsp, &report);
    EXPECT_EQ(report.outcome, LsSol::PCG_CONVERGED);
    return report.iterations;
  };
  const unsigned plain = iterations(stale);
  const unsigned with_projection = iterations(projected);
  EXPECT_LT(2 * with_projection, plain);
}

}  // namespace

namespace {

// Inner directions that span the outer ones (copies of the current null
// space, as after a fresh factorisation): skipping the inner projection
// (inner_spans_outer) gives the full application's result to rounding.
TEST(PreconditionerProjected, InnerOfTheCurrentModesIsSkippedToRounding) {
  const std::vector<double> s = Scaling(0.1);
  CLinearSystem ls;
  BuildScaled(s, ls);
  LoadNullSpace(s, 3, ls);
  ASSERT_GE(ls.GetTmpVectorCount(), 6u);
  ls.ResizeTmpVectors(9);
  for (int id = 3; id < 6; ++id) ls.Copy(id, id + 3);
  LsSol::CPreconditioner_Cholesky exact;
  LsSol::CPreconditioner_Projected projected(exact);
  projected.outer_ids = {3, 4, 5};
  projected.inner_ids = {6, 7, 8};
  ASSERT_TRUE(projected.SetupPattern(ls));
  ASSERT_TRUE(projected.SetValue(ls));
  std::vector<double> z[2];
  for (const bool skip : {false, true}) {
    projected.inner_spans_outer = skip;
    LoadProjectedRhs(ls);
    ASSERT_TRUE(projected.ApplyPreconditioner(ls, -1));
    z[skip ? 1 : 0] = ReadAll(ls, -1);
  }
  double dd = 0.0, zz = 0.0;
  for (size_t k = 0; k < z[0].size(); ++k) {
    dd += (z[1][k] - z[0][k]) * (z[1][k] - z[0][k]);
    zz += z[0][k] * z[0][k];
  }
  EXPECT_LT(std::sqrt(dd / zz), 1e-12);
}

}  // namespace
