#include "linsys/Solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "linsys/LinearSystem.h"
#include "linsys/LinearSystemPreconditioner.h"
#include "linsys/Preconditioner.h"
#include "linsys/Preconditioner_Cholesky.h"
#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"
#include "tests/linsys/LinsysTestUtil.h"
#include "tests/support/GridSystem.h"
#include "tests/support/SilenceStdout.h"

namespace {

using LsSol::CLinearSystem;
using LsSol::CLinearSystemPreconditioner;
using LsSol::CPcgReport;
using LsSol::CPreconditioner_ILU;
using LsSolTest::CPreconditioner_Identity;
using LsSolTest::ReadVector;
using LsSolTest::WriteVector;

// A system of n nodes with one dof each and the given diagonal, no coupling.
void MakeDiagonalSystem(const std::vector<double>& diag, CLinearSystem& ls) {
  const int n = static_cast<int>(diag.size());
  ls.AddSegment(n, 1);
  MatVec::CCrsPattern empty;
  empty.size = n;
  empty.index.assign(n + 1, 0);
  ls.AddDiagonalPattern(0, empty);
  ls.BeginAssembly();
  for (unsigned i = 0; i < static_cast<unsigned>(n); ++i) {
    ls.DiagonalMatrixPtr(0)->Merge(1, &i, 1, &i, 1, &diag[i]);
  }
}

double Norm(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x * x;
  return std::sqrt(s);
}

bool AllFinite(const std::vector<double>& v) {
  for (double x : v) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

TEST(RunPCG, TrivialCases) {
  // Zero right-hand side: solved by x = 0 at once, whatever x held.
  {
    CLinearSystem ls;
    MakeDiagonalSystem({1.0, 2.0, 3.0}, ls);
    WriteVector(ls, -2, {5.0, std::nan(""), -1.0});
    CPreconditioner_Identity prec;
    CLinearSystemPreconditioner lsp(ls, prec);
    double ratio = 1e-6;
    unsigned iter = 50;
    EXPECT_TRUE(LsSol::RunPCG(ratio, iter, lsp));
    EXPECT_EQ(ratio, 0.0);
    EXPECT_EQ(iter, 0u);
    WriteVector(ls, -2, {5.0, 2.0, -1.0});
    ratio = 1e-6;
    iter = 50;
    EXPECT_TRUE(LsSol::RunPCG(ratio, iter, lsp));
    EXPECT_EQ(ReadVector(ls, -2), (std::vector<double>{0.0, 0.0, 0.0}));
  }
  // Identity matrix and preconditioner: exact in the first iteration.
  {
    CLinearSystem ls;
    MakeDiagonalSystem({1.0, 1.0, 1.0, 1.0}, ls);
    const std::vector<double> b = {1.0, -2.0, 0.5, 3.0};
    WriteVector(ls, -1, b);
    CPreconditioner_Identity prec;
    CLinearSystemPreconditioner lsp(ls, prec);
    double ratio = 1e-10;
    unsigned iter = 20;
    CPcgReport report;
    EXPECT_TRUE(LsSol::RunPCG(ratio, iter, lsp, &report));
    EXPECT_EQ(iter, 0u);
    EXPECT_EQ(ratio, 0.0);
    EXPECT_EQ(report.outcome, LsSol::PCG_CONVERGED);
    EXPECT_EQ(report.iterations, 1u);
    EXPECT_EQ(ReadVector(ls, -2), b);
    EXPECT_EQ(ReadVector(ls, -1), (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
  }
  // max_iter 0: nothing converges, the inputs come back unchanged.
  {
    CLinearSystem ls;
    MakeDiagonalSystem({1.0, 2.0}, ls);
    WriteVector(ls, -1, {1.0, 1.0});
    CPreconditioner_Identity prec;
    CLinearSystemPreconditioner lsp(ls, prec);
    double ratio = 1e-3;
    unsigned iter = 0;
    CPcgReport report;
    EXPECT_FALSE(LsSol::RunPCG(ratio, iter, lsp, &report));
    EXPECT_EQ(ratio, 1e-3);
    EXPECT_EQ(iter, 0u);
    EXPECT_EQ(report.outcome, LsSol::PCG_NOT_CONVERGED);
    EXPECT_EQ(ls.GetTmpVectorCount(), 2u);  // the work vectors were created
  }
}

// SPD block matrix (vector Laplacian, 3 dofs per node) with ILU(0) and ILU(2):
// the requested ratio is reached and the residual, recomputed from the
// stencil, agrees with the reported one.
TEST(RunPCG, ConvergesOnVectorLaplacianWithILU) {
  const TestSupport::CGrid grid{5, 4, 3};
  const int n = 3 * grid.NodeCount();
  std::vector<double> b(n);
  for (int k = 0; k < n; ++k) b[k] = std::sin(0.37 * k) + 0.2;
  unsigned iterations_lev0 = 0;
  for (int lev : {0, 2}) {
    for (double requested : {1e-3, 1e-9}) {
      SCOPED_TRACE("level " + std::to_string(lev) + ", ratio " + std::to_string(requested));
      CLinearSystem ls;
      TestSupport::AssembleGridLaplacian(grid, ls);
      CPreconditioner_ILU prec;
      prec.fill_levels.push_back({lev, -1});
      ASSERT_TRUE(TestSupport::Quietly([&] { return prec.SetupPattern(ls) && prec.SetValue(ls); }));
      WriteVector(ls, -1, b);
      CLinearSystemPreconditioner lsp(ls, prec);
      double ratio = requested;
      unsigned iter = 200;
      CPcgReport report;
      ASSERT_TRUE(LsSol::RunPCG(ratio, iter, lsp, &report));
      EXPECT_LT(ratio, requested);
      EXPECT_EQ(report.iterations, iter + 1);
      EXPECT_GT(iter, 0u);

      const std::vector<double> x = ReadVector(ls, -2);
      const std::vector<double> ax = TestSupport::ApplyGridLaplacian(grid, x);
      std::vector<double> r(n);
      for (int k = 0; k < n; ++k) r[k] = b[k] - ax[k];
      const double true_ratio = Norm(r) / Norm(b);
      EXPECT_LT(true_ratio, requested * (1.0 + 1e-6));
      EXPECT_NEAR(true_ratio, ratio, 1e-9 + 1e-6 * ratio);
      // Vector -1 is the final residual.
      const std::vector<double> r_sys = ReadVector(ls, -1);
      for (int k = 0; k < n; ++k) EXPECT_NEAR(r_sys[k], r[k], 1e-11);
      if (requested == 1e-9) {
        if (lev == 0) iterations_lev0 = iter;
        if (lev == 2) {
          EXPECT_LT(iter, iterations_lev0);  // more fill, fewer iterations
        }
      }
    }
  }
}

// An indefinite operator must never be reported as converged; the solver
// stops at the breakdown instead of dividing by (A p, p) <= 0.
TEST(RunPCG, IndefiniteOperatorDoesNotReportConvergence) {
  struct Case {
    const char* name;
    std::vector<double> diag;
    std::vector<double> b;
  };
  const Case cases[] = {
      {"(A b, b) == 0", {1.0, -1.0}, {1.0, 1.0}},
      {"(A b, b) < 0", {1.0, -2.0, 0.5}, {1.0, 1.0, 0.0}},
      {"non-finite matrix entry", {1.0, std::nan(""), 2.0}, {1.0, 1.0, 1.0}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    CLinearSystem ls;
    MakeDiagonalSystem(tc.diag, ls);
    WriteVector(ls, -1, tc.b);
    CPreconditioner_Identity prec;
    CLinearSystemPreconditioner lsp(ls, prec);
    double ratio = 1e-6;
    unsigned iter = 100;
    CPcgReport report;
    EXPECT_FALSE(LsSol::RunPCG(ratio, iter, lsp, &report));
    EXPECT_EQ(report.outcome, LsSol::PCG_BREAKDOWN);
    EXPECT_EQ(report.iterations, 0u);
    EXPECT_EQ(ratio, 1e-6);
    EXPECT_EQ(iter, 100u);
    EXPECT_TRUE(AllFinite(ReadVector(ls, -2)));
  }
  // The block Laplacian shifted far into its spectrum, with its own ILU(0)
  // (itself indefinite): not converged, nothing non-finite.
  const TestSupport::CGrid grid{4, 4, 4, 6.0};
  CLinearSystem ls;
  TestSupport::AssembleGridLaplacian(grid, ls);
  CPreconditioner_ILU prec;
  {
    TestSupport::CSilenceStdout quiet;
    prec.SetupPattern(ls);
    prec.SetValue(ls);
  }
  std::vector<double> b(3 * grid.NodeCount());
  for (size_t k = 0; k < b.size(); ++k) b[k] = std::cos(0.3 * k);
  WriteVector(ls, -1, b);
  CLinearSystemPreconditioner lsp(ls, prec);
  double ratio = 1e-8;
  unsigned iter = 300;
  CPcgReport report;
  EXPECT_FALSE(LsSol::RunPCG(ratio, iter, lsp, &report));
  EXPECT_NE(report.outcome, LsSol::PCG_CONVERGED);
  EXPECT_TRUE(AllFinite(ReadVector(ls, -2)));
}

// M^-1 = diag(w): a diagonal preconditioner, indefinite when a weight is negative.
class CPreconditioner_Diagonal : public LsSol::CPreconditioner {
 public:
  explicit CPreconditioner_Diagonal(std::vector<double> w) : weights(std::move(w)) {}
  bool SetupPattern(const CLinearSystem&) override { return true; }
  bool SetValue(const CLinearSystem&) override { return true; }
  bool ApplyPreconditioner(CLinearSystem& ls, int iv) override {
    std::vector<double> v = ReadVector(ls, iv);
    for (size_t k = 0; k < v.size(); ++k) v[k] *= weights[k];
    WriteVector(ls, iv, v);
    return true;
  }

 private:
  std::vector<double> weights;
};

// A preconditioner that is not positive definite makes (r, M^-1 r) negative;
// the iteration goes on through it (an incomplete factor of an SPD matrix
// often is indefinite) and reports it. Only an exactly zero (r, M^-1 r) stops it.
TEST(RunPCG, RunsThroughAnIndefinitePreconditioner) {
  {
    CLinearSystem ls;
    MakeDiagonalSystem({1.0, 2.0, 3.0, 4.0}, ls);
    const std::vector<double> b = {1.0, 1.0, 1.0, 1.0};
    WriteVector(ls, -1, b);
    CPreconditioner_Diagonal prec({1.0, -1.0, 1.0, 1.0});
    CLinearSystemPreconditioner lsp(ls, prec);
    double ratio = 1e-10;
    unsigned iter = 20;
    CPcgReport report;
    EXPECT_TRUE(LsSol::RunPCG(ratio, iter, lsp, &report));
    EXPECT_EQ(report.outcome, LsSol::PCG_CONVERGED);
    EXPECT_TRUE(report.preconditioner_indefinite);
    const std::vector<double> x = ReadVector(ls, -2);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(x[k], 1.0 / (k + 1.0), 1e-9);
  }
  {
    CLinearSystem ls;
    MakeDiagonalSystem({1.0, 1.0}, ls);
    WriteVector(ls, -1, {1.0, 1.0});
    CPreconditioner_Diagonal prec({1.0, -1.0});  // (r, M^-1 r) = 0 at once
    CLinearSystemPreconditioner lsp(ls, prec);
    double ratio = 1e-6;
    unsigned iter = 20;
    CPcgReport report;
    EXPECT_FALSE(LsSol::RunPCG(ratio, iter, lsp, &report));
    EXPECT_EQ(report.outcome, LsSol::PCG_BREAKDOWN);
    EXPECT_EQ(report.iterations, 0u);
    EXPECT_EQ(ReadVector(ls, -2), (std::vector<double>{0.0, 0.0}));
  }
}

// Tiny and huge right-hand sides.
TEST(RunPCG, ExtremeRightHandSides) {
  const std::vector<double> diag = {2.0, 3.0, 4.0};
  auto solve = [&](double scale, double& ratio, unsigned& iter, CPcgReport& report, std::vector<double>& x) {
    CLinearSystem ls;
    MakeDiagonalSystem(diag, ls);
    WriteVector(ls, -1, {scale, -scale, 2.0 * scale});
    CPreconditioner_Identity prec;
    CLinearSystemPreconditioner lsp(ls, prec);
    const bool ok = LsSol::RunPCG(ratio, iter, lsp, &report);
    x = ReadVector(ls, -2);
    return ok;
  };
  double ratio = 1e-10;
  unsigned iter = 10;
  CPcgReport report;
  std::vector<double> x;
  // 1e200: the squared norm overflows; refused rather than iterated into NaN.
  EXPECT_FALSE(solve(1e200, ratio, iter, report, x));
  EXPECT_EQ(report.outcome, LsSol::PCG_INVALID_RHS);
  EXPECT_EQ(ratio, 1e-10);
  EXPECT_EQ(iter, 10u);
  EXPECT_EQ(x, (std::vector<double>{0.0, 0.0, 0.0}));
  // 1e100 is still representable: solved like a unit right-hand side.
  EXPECT_TRUE(solve(1e100, ratio, iter, report, x));
  EXPECT_NEAR(x[0] / 1e100, 0.5, 1e-12);
  EXPECT_NEAR(x[2] / 1e100, 0.5, 1e-12);
  // 1e-200: the squared norm underflows to 0, so it counts as solved by x = 0.
  ratio = 1e-10;
  iter = 10;
  EXPECT_TRUE(solve(1e-200, ratio, iter, report, x));
  EXPECT_EQ(ratio, 0.0);
  EXPECT_EQ(x, (std::vector<double>{0.0, 0.0, 0.0}));
  // 1e-12: a relative solve.
  ratio = 1e-10;
  iter = 10;
  EXPECT_TRUE(solve(1e-12, ratio, iter, report, x));
  EXPECT_NEAR(x[1] / 1e-12, -1.0 / 3.0, 1e-12);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// diag(1, 2, 3) with e1 deflated: the smallest remaining eigenvalue is 2.
TEST(SolveMinEigenDeflated, FindsSmallestEigenvalueOffTheDeflatedSpace) {
  CLinearSystem ls;
  MakeDiagonalSystem({1.0, 2.0, 3.0}, ls);
  ls.ResizeTmpVectors(4);
  WriteVector(ls, 3, {5.0, 0.0, 0.0});  // not yet normalised
  WriteVector(ls, -2, {1.0, 1.0, 1.0});
  CPreconditioner_ILU prec;
  ASSERT_TRUE(prec.SetupPattern(ls));
  ASSERT_TRUE(prec.SetValue(ls));
  unsigned n_steps = 40;
  testing::internal::CaptureStdout();
  const double lambda = LsSol::SolveMinEigen_Deflated(ls, prec, {3}, n_steps);
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(n_steps, 41u);
  EXPECT_NEAR(lambda, 2.0, 1e-9);
  const std::vector<double> x = ReadVector(ls, -2);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_NEAR(std::fabs(x[1]), 1.0, 1e-9);
  EXPECT_NEAR(x[2], 0.0, 1e-6);
  EXPECT_EQ(ReadVector(ls, 3), (std::vector<double>{1.0, 0.0, 0.0}));
  // One line per step; the exact (diagonal) ILU solves each in one iteration.
  ASSERT_EQ(lines.size(), 40u);
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("PCG iter : 0 ", 0), 0u) << line;

  // The count comes back as entry + 1.
  n_steps = 3;
  testing::internal::CaptureStdout();
  LsSol::SolveMinEigen_Deflated(ls, prec, {3}, n_steps);
  EXPECT_EQ(Lines(testing::internal::GetCapturedStdout()).size(), 3u);
  EXPECT_EQ(n_steps, 4u);
}

// End to end on the block Laplacian of a 5 x 5 x 5 grid with ILU(2): the
// smallest eigenvalue is known in closed form, 3 (2 - 2 cos(pi / 6)).
TEST(SolveMinEigenDeflated, MatchesClosedFormOnVectorLaplacian) {
  const TestSupport::CGrid grid{5, 5, 5};
  CLinearSystem ls;
  TestSupport::AssembleGridLaplacian(grid, ls);
  CPreconditioner_ILU prec;
  prec.fill_levels.push_back({2, -1});
  ASSERT_TRUE(TestSupport::Quietly([&] { return prec.SetupPattern(ls) && prec.SetValue(ls); }));
  std::vector<double> start(3 * grid.NodeCount());
  for (size_t k = 0; k < start.size(); ++k) start[k] = 1.0 + 0.1 * std::sin(1.0 + k);
  WriteVector(ls, -2, start);
  unsigned n_steps = 30;
  testing::internal::CaptureStdout();
  const double lambda = LsSol::SolveMinEigen_Deflated(ls, prec, {}, n_steps);
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
  const double exact = 3.0 * (2.0 - 2.0 * std::cos(M_PI / 6.0));
  EXPECT_NEAR(lambda, exact, 1e-3 * exact);
  ASSERT_EQ(lines.size(), 30u);
  for (const std::string& line : lines) {
    unsigned iter = 1000;
    double ratio = 1.0;
    ASSERT_EQ(std::sscanf(line.c_str(), "PCG iter : %u %lf", &iter, &ratio), 2) << line;
    EXPECT_LT(iter, 300u);
    EXPECT_LT(ratio, 0.001);
  }
  // The iterate is a unit eigenvector: A x = lambda x.
  const std::vector<double> x = ReadVector(ls, -2);
  const std::vector<double> ax = TestSupport::ApplyGridLaplacian(grid, x);
  std::vector<double> defect(x.size());
  for (size_t k = 0; k < x.size(); ++k) defect[k] = ax[k] - lambda * x[k];
  EXPECT_NEAR(Norm(x), 1.0, 1e-12);
  EXPECT_LT(Norm(defect), 1e-2);
}

// Inputs that cannot be normalised: no division by zero, 0.0 (never a valid
// estimate), and the vectors that could not be normalised left as they were.
TEST(SolveMinEigenDeflated, DegenerateInputsReturnZeroWithoutTouchingThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> start;
    std::vector<std::vector<double>> deflation;  // temporaries 3, 4, ...
    unsigned steps;
    std::vector<double> start_after;  // expected vector -2
    std::vector<std::vector<double>> deflation_after;
    size_t pcg_lines;
  };
  const Case cases[] = {
      {"zero steps: prepared, no estimate",
       {0.0, 3.0, 4.0},
       {{2.0, 0.0, 0.0}},
       0,
       {0.0, 0.6, 0.8},
       {{1.0, 0.0, 0.0}},
       0},
      {"zero-length deflation vector", {1.0, 1.0, 1.0}, {{0.0, 0.0, 0.0}}, 3, {1.0, 1.0, 1.0}, {{0.0, 0.0, 0.0}}, 0},
      {"dependent deflation vector",
       {1.0, 1.0, 1.0},
       {{1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}},
       3,
       {1.0, 1.0, 1.0},
       {{1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}},
       0},
      {"non-finite deflation vector", {1.0, 1.0, 1.0}, {{nan, 0.0, 1.0}}, 3, {1.0, 1.0, 1.0}, {{nan, 0.0, 1.0}}, 0},
      {"zero-length iterate", {0.0, 0.0, 0.0}, {}, 3, {0.0, 0.0, 0.0}, {}, 0},
      {"iterate inside the deflated space",
       {4.0, 0.0, 0.0},
       {{1.0, 0.0, 0.0}},
       3,
       {4.0, 0.0, 0.0},
       {{1.0, 0.0, 0.0}},
       0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    CLinearSystem ls;
    MakeDiagonalSystem({1.0, 2.0, 3.0}, ls);
    ls.ResizeTmpVectors(3 + static_cast<unsigned>(tc.deflation.size()));
    std::vector<int> ids;
    for (size_t i = 0; i < tc.deflation.size(); ++i) {
      ids.push_back(3 + static_cast<int>(i));
      WriteVector(ls, ids.back(), tc.deflation[i]);
    }
    WriteVector(ls, -2, tc.start);
    CPreconditioner_ILU prec;
    ASSERT_TRUE(prec.SetupPattern(ls));
    ASSERT_TRUE(prec.SetValue(ls));
    unsigned n_steps = tc.steps;
    testing::internal::CaptureStdout();
    const double lambda = LsSol::SolveMinEigen_Deflated(ls, prec, ids, n_steps);
    EXPECT_EQ(Lines(testing::internal::GetCapturedStdout()).size(), tc.pcg_lines);
    EXPECT_EQ(lambda, 0.0);
    EXPECT_EQ(n_steps, tc.steps + 1);
    const std::vector<double> x = ReadVector(ls, -2);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], tc.start_after[k], 1e-15);
    for (size_t i = 0; i < ids.size(); ++i) {
      const std::vector<double> d = ReadVector(ls, ids[i]);
      for (int k = 0; k < 3; ++k) {
        if (std::isnan(tc.deflation_after[i][k])) {
          EXPECT_TRUE(std::isnan(d[k]));
        } else {
          EXPECT_EQ(d[k], tc.deflation_after[i][k]);
        }
      }
    }
  }
}

// A solve that breaks down after some progress leaves a finite y; that step
// is still not used: 0.0, vector -2 back at the normalised start, and the
// report says why. Here (A p, p) turns negative in the second iteration.
TEST(SolveMinEigenDeflated, BrokenDownSolveIsNotPublished) {
  CLinearSystem ls;
  MakeDiagonalSystem({1.0, 2.0, -3.0}, ls);
  WriteVector(ls, -2, {2.0, 2.0, 1.0});
  CPreconditioner_Identity prec;
  unsigned n_steps = 3;
  LsSol::CInverseIterationReport report;
  testing::internal::CaptureStdout();
  const double lambda = LsSol::SolveMinEigen_Deflated(ls, prec, {}, n_steps, &report);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PCG iter : 300 0.001\n");
  EXPECT_EQ(lambda, 0.0);
  EXPECT_TRUE(report.failed);
  EXPECT_EQ(report.steps_done, 0u);
  ASSERT_EQ(report.solves.size(), 1u);
  EXPECT_EQ(report.solves[0].outcome, LsSol::PCG_BREAKDOWN);
  EXPECT_EQ(report.solves[0].iterations, 1u);
  const std::vector<double> x = ReadVector(ls, -2);
  EXPECT_NEAR(x[0], 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(x[2], 1.0 / 3.0, 1e-15);
}

// A step whose solve produces nothing usable (the matrix went bad after the
// factorisation): 0.0, and vector -2 keeps the last unit iterate.
TEST(SolveMinEigenDeflated, UnusableSolveKeepsTheLastIterate) {
  CLinearSystem ls;
  MakeDiagonalSystem({1.0, 2.0, 3.0}, ls);
  CPreconditioner_ILU prec;
  ASSERT_TRUE(prec.SetupPattern(ls));
  ASSERT_TRUE(prec.SetValue(ls));
  ls.DiagonalMatrixPtr(0)->DiaVal()[1] = std::numeric_limits<double>::quiet_NaN();
  WriteVector(ls, -2, {0.0, 3.0, 4.0});
  unsigned n_steps = 2;
  testing::internal::CaptureStdout();
  const double lambda = LsSol::SolveMinEigen_Deflated(ls, prec, {}, n_steps);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PCG iter : 300 0.001\n");
  EXPECT_EQ(lambda, 0.0);
  const std::vector<double> x = ReadVector(ls, -2);
  EXPECT_NEAR(x[1], 0.6, 1e-15);
  EXPECT_NEAR(x[2], 0.8, 1e-15);
}

}  // namespace

namespace {

// Every value of segment 0's square matrix times factor.
void ScaleMatrix(CLinearSystem& ls, double factor) {
  MatVec::CMatDia_BlkCrs& m = *ls.DiagonalMatrixPtr(0);
  const int len = ls.Segment(0).len;
  for (int k = 0; k < m.NCrs() * len * len; ++k) m.Val()[k] *= factor;
  for (int k = 0; k < m.NBlkRow() * len * len; ++k) m.DiaVal()[k] *= factor;
}

}  // namespace

// The solvers' tests are relative to the matrix: the same system times 1e-12
// to 1e12 (right-hand side unscaled) takes the same iterations with either
// preconditioner and gives the eigenvalue scaled and x scaled inversely.
// An absolute threshold anywhere (a pivot, a shift, a zero test on a norm)
// shows as a failed factor or a different iteration count at one end.
TEST(ScaledSystem, SameIterationsAndScaledResults) {
  const TestSupport::CGrid grid{5, 4, 3};
  struct Run {
    std::vector<unsigned> iterations;  // PCG solve, then each inverse-iteration step
    double eigenvalue = 0.0;
    std::vector<double> x;
  };
  auto run = [&](bool cholesky, double factor) {
    CLinearSystem ls;
    TestSupport::AssembleGridLaplacian(grid, ls);
    ScaleMatrix(ls, factor);
    ls.ResizeTmpVectors(3);
    CPreconditioner_ILU ilu;
    ilu.fill_levels.push_back({0, -1});
    LsSol::CPreconditioner_Cholesky exact;
    LsSol::CPreconditioner& prec = cholesky ? static_cast<LsSol::CPreconditioner&>(exact) : ilu;
    TestSupport::CSilenceStdout quiet;
    EXPECT_TRUE(prec.SetupPattern(ls));
    EXPECT_TRUE(prec.SetValue(ls));
    Run out;
    std::vector<double> b(ls.Segment(0).nblk * ls.Segment(0).len);
    for (size_t k = 0; k < b.size(); ++k) b[k] = std::cos(0.7 * k);
    WriteVector(ls, -1, b);
    double ratio = 1e-10;
    unsigned iter = 200;
    CPcgReport report;
    CLinearSystemPreconditioner lsp(ls, prec);
    EXPECT_TRUE(LsSol::RunPCG(ratio, iter, lsp, &report));
    out.iterations.push_back(report.iterations);
    out.x = ReadVector(ls, -2);
    for (size_t k = 0; k < b.size(); ++k) b[k] = 1.0 + 0.1 * std::sin(1.0 + k);
    WriteVector(ls, -2, b);
    unsigned n_steps = 8;
    LsSol::CInverseIterationReport eigen;
    out.eigenvalue = LsSol::SolveMinEigen_Deflated(ls, prec, {}, n_steps, &eigen);
    for (const CPcgReport& solve : eigen.solves) out.iterations.push_back(solve.iterations);
    return out;
  };
  for (bool cholesky : {false, true}) {
    SCOPED_TRACE(cholesky ? "Cholesky" : "ILU(0)");
    const Run unit = run(cholesky, 1.0);
    ASSERT_GT(unit.eigenvalue, 0.0);
    // 1e-12 puts the ILU's 3 x 3 pivot determinants near 1e-34.
    for (double factor : {1e-12, 1e-8, 1e8, 1e12}) {
      SCOPED_TRACE(factor);
      const Run scaled = run(cholesky, factor);
      EXPECT_EQ(scaled.iterations, unit.iterations);
      EXPECT_NEAR(scaled.eigenvalue / factor, unit.eigenvalue, 1e-12 * unit.eigenvalue);
      ASSERT_EQ(scaled.x.size(), unit.x.size());
      for (size_t k = 0; k < unit.x.size(); ++k) EXPECT_NEAR(scaled.x[k] * factor, unit.x[k], 1e-9 * Norm(unit.x));
    }
  }
}

// A right-hand side whose squared norm is subnormal (1 / ||b||^2 overflows)
// is solved like its multiple of unit size: same iterations, x scaled.
TEST(RunPCG, SubnormalSquaredNormIsSolvedRelatively) {
  auto solve = [](double scale, CPcgReport& report) {
    CLinearSystem ls;
    MakeDiagonalSystem({2.0, 3.0, 4.0}, ls);
    WriteVector(ls, -1, {scale, -scale, 2.0 * scale});
    CPreconditioner_Identity prec;
    CLinearSystemPreconditioner lsp(ls, prec);
    double ratio = 1e-10;
    unsigned iter = 10;
    EXPECT_TRUE(LsSol::RunPCG(ratio, iter, lsp, &report));
    return ReadVector(ls, -2);
  };
  CPcgReport unit_report, tiny_report;
  const std::vector<double> unit = solve(1.0, unit_report);
  const std::vector<double> tiny = solve(1e-160, tiny_report);
  EXPECT_EQ(tiny_report.outcome, LsSol::PCG_CONVERGED);
  EXPECT_EQ(tiny_report.iterations, unit_report.iterations);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(tiny[k] / 1e-160, unit[k], 1e-12);
}
