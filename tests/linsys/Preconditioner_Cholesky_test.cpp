#include "linsys/Preconditioner_Cholesky.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "linsys/CholmodLibrary.h"
#include "linsys/LinearSystem.h"
#include "linsys/LinearSystemPreconditioner.h"
#include "linsys/Solver.h"
#include "matvec/MatDia_BlkCrs.h"
#include "tests/linsys/LinsysTestUtil.h"
#include "tests/support/GridSystem.h"
#include "tests/support/PatternFromRows.h"
#include "tests/support/SplitSystem.h"

namespace {

using LsSol::CLinearSystem;
using LsSol::CPreconditioner_Cholesky;
using TestSupport::ReadAll;
using TestSupport::SplitIntoSegments;
using TestSupport::Stencil;
using TestSupport::WriteAll;

std::vector<int> IdentityOrder(int n) {
  std::vector<int> order(n);
  for (int k = 0; k < n; ++k) order[k] = k;
  return order;
}

// Even nodes first, then odd ones: every segment boundary cuts many blocks.
std::vector<int> EvenFirstOrder(int n) {
  std::vector<int> order(n);
  for (int k = 0; k < n; ++k) order[k] = (k % 2 == 0) ? k / 2 : (n + 1) / 2 + k / 2;
  return order;
}

// The middle layer of an n x n x n grid first, then the layers below it,
// then those above: cut into these three segments (sizes n*n, n/2*n*n and the
// rest), segments 1 and 2 are coupled only through segment 0.
std::vector<int> MiddleLayerFirstOrder(int n) {
  const int layer = n * n, middle = n / 2;
  std::vector<int> order(n * layer);
  for (int k = 0; k < n * layer; ++k) {
    const int z = k / layer;
    order[k] = z == middle ? k % layer : z < middle ? k + layer : k;
  }
  return order;
}

std::vector<double> Product(CLinearSystem& ls, const std::vector<double>& x) {
  WriteAll(ls, 0, x);
  ls.MultiplyAdd(1.0, 0, 0.0, -1);
  return ReadAll(ls, -1);
}

double Norm(const std::vector<double>& v) {
  double sum = 0.0;
  for (double e : v) sum += e * e;
  return std::sqrt(sum);
}

// ||A x - b|| / ||b|| for x = A^-1 b from the preconditioner, A the system's
// own product (so the gathered matrix is checked against the blocks).
double RelativeResidualOfSolve(CLinearSystem& ls, CPreconditioner_Cholesky& prec, const std::vector<double>& b) {
  WriteAll(ls, -1, b);
  EXPECT_TRUE(prec.ApplyPreconditioner(ls, -1));
  const std::vector<double> x = ReadAll(ls, -1);
  std::vector<double> r = Product(ls, x);
  for (size_t k = 0; k < r.size(); ++k) r[k] -= b[k];
  return Norm(r) / Norm(b);
}

std::vector<double> TestVector(int n, double phase) {
  std::vector<double> v(n);
  for (int k = 0; k < n; ++k) v[k] = std::sin(phase + 0.37 * k) + 0.2 * std::cos(0.05 * k * k);
  return v;
}

// The same SPD matrix in one segment and cut into several; and a system
// assembled element by element.
TEST(PreconditionerCholesky, SolvesGridSystemsExactlyInOneOrSeveralSegments) {
  const int n = 5;
  const int nnode = n * n * n;
  const MatVec::CMatDia_BlkCrs m = TestSupport::MakeElasticityGridMatrix(n);
  const std::vector<int> identity = IdentityOrder(nnode);
  const std::vector<int> even_first = EvenFirstOrder(nnode);
  const std::vector<int> middle_first = MiddleLayerFirstOrder(n);
  struct Case {
    const char* name;
    const std::vector<int>* order;
    std::vector<int> sizes;
  };
  const Case cases[] = {
      {"one segment", &identity, {nnode}},
      {"two segments, natural order", &identity, {40, nnode - 40}},
      {"two segments, even nodes first", &even_first, {(nnode + 1) / 2, nnode / 2}},
      {"three segments, outer two uncoupled", &middle_first, {n * n, n / 2 * n * n, (n - 1 - n / 2) * n * n}},
  };
  long triangle_entries = -1;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    CLinearSystem ls;
    SplitIntoSegments(m, *tc.order, tc.sizes, ls);
    ls.ResizeTmpVectors(1);
    if (tc.sizes.size() == 3) {
      ASSERT_EQ(ls.OffDiagonalMatrixPtr(1, 2), nullptr);
    }
    CPreconditioner_Cholesky prec;
    ASSERT_TRUE(prec.SetupPattern(ls));
    EXPECT_EQ(prec.Size(), 3 * nnode);
    // However it is cut, one triangle of the same matrix has the same
    // entries: 6 per diagonal block, 9 per stored block above the diagonal.
    EXPECT_EQ(prec.MatrixNonzeros(), 6L * nnode + 9L * m.NCrs() / 2);
    if (triangle_entries < 0) triangle_entries = prec.MatrixNonzeros();
    EXPECT_EQ(prec.MatrixNonzeros(), triangle_entries);
    EXPECT_GE(prec.FactorNonzeros(), prec.MatrixNonzeros());
    ASSERT_TRUE(prec.SetValue(ls));
    EXPECT_TRUE(prec.HasFactor());
    EXPECT_EQ(prec.FailedColumn(), -1);
    EXPECT_GT(prec.SmallestPivotRatio(), CPreconditioner_Cholesky::kMinPivotRatio);
    for (double phase : {0.0, 1.3}) {
      EXPECT_LT(RelativeResidualOfSolve(ls, prec, TestVector(3 * nnode, phase)), 1e-12);
    }
    // Several right-hand sides in one pass: each as its own solve gives it.
    const int block[] = {-1, -2, 0};
    std::vector<std::vector<double>> one_by_one;
    for (int k = 0; k < 3; ++k) {
      WriteAll(ls, block[k], TestVector(3 * nnode, 0.4 * k));
      ASSERT_TRUE(prec.ApplyPreconditioner(ls, block[k]));
      one_by_one.push_back(ReadAll(ls, block[k]));
      WriteAll(ls, block[k], TestVector(3 * nnode, 0.4 * k));
    }
    ASSERT_TRUE(prec.ApplyPreconditionerBlock(ls, block, 3));
    for (int k = 0; k < 3; ++k) {
      const std::vector<double> x = ReadAll(ls, block[k]);
      double difference = 0.0, norm = 0.0;
      for (size_t i = 0; i < x.size(); ++i) {
        difference = std::max(difference, std::fabs(x[i] - one_by_one[k][i]));
        norm = std::max(norm, std::fabs(one_by_one[k][i]));
      }
      EXPECT_LE(difference, 1e-13 * norm) << "right-hand side " << k;
    }
  }

  // The same matrix with every pattern row listed in descending column order
  // gives the same factor.
  {
    CLinearSystem ascending, descending;
    SplitIntoSegments(m, identity, {nnode}, ascending);
    std::vector<std::vector<unsigned>> rows(nnode);
    const MatVec::CMatDia_BlkCrs& a = *ascending.DiagonalMatrixPtr(0);
    for (int i = 0; i < nnode; ++i) rows[i].assign(a.ColInd() + a.RowPtr()[i], a.ColInd() + a.RowPtr()[i + 1]);
    for (auto& row : rows) std::reverse(row.begin(), row.end());
    descending.AddSegment(nnode, 3);
    descending.AddDiagonalPattern(0, TestSupport::MakePattern(rows));
    descending.BeginAssembly();
    ASSERT_TRUE(descending.DiagonalMatrixPtr(0)->SetValue(a, true));
    CPreconditioner_Cholesky p_asc, p_desc;
    ASSERT_TRUE(p_asc.SetupPattern(ascending) && p_asc.SetValue(ascending));
    ASSERT_TRUE(p_desc.SetupPattern(descending) && p_desc.SetValue(descending));
    const std::vector<double> b = TestVector(3 * nnode, 0.7);
    WriteAll(ascending, -1, b);
    WriteAll(descending, -1, b);
    p_asc.ApplyPreconditioner(ascending, -1);
    p_desc.ApplyPreconditioner(descending, -1);
    EXPECT_EQ(ReadAll(ascending, -1), ReadAll(descending, -1));
  }

  // A vector Laplacian assembled through Merge on a grid that is not a cube.
  const TestSupport::CGrid grid{6, 4, 3};
  CLinearSystem ls;
  TestSupport::AssembleGridLaplacian(grid, ls);
  ls.ResizeTmpVectors(1);
  CPreconditioner_Cholesky prec;
  ASSERT_TRUE(prec.SetupPattern(ls));
  ASSERT_TRUE(prec.SetValue(ls));
  const std::vector<double> x = TestVector(3 * grid.NodeCount(), 0.4);
  const std::vector<double> b = TestSupport::ApplyGridLaplacian(grid, x);
  WriteAll(ls, -1, b);
  ASSERT_TRUE(prec.ApplyPreconditioner(ls, -1));
  const std::vector<double> got = ReadAll(ls, -1);
  for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(got[k], x[k], 1e-12) << "entry " << k;
}

// The pattern is analysed once; new values on it are refilled through the
// kept map and give the factor a fresh set-up gives. Until then the factor of
// the earlier values stays in use.
TEST(PreconditionerCholesky, RefactorisationRefillsTheValues) {
  const int n = 4;
  const int nnode = n * n * n;
  const MatVec::CMatDia_BlkCrs m = TestSupport::MakeElasticityGridMatrix(n);
  CLinearSystem ls;
  SplitIntoSegments(m, EvenFirstOrder(nnode), {nnode / 2, nnode / 2}, ls);
  ls.ResizeTmpVectors(1);
  CPreconditioner_Cholesky kept;
  ASSERT_TRUE(kept.SetupPattern(ls));
  ASSERT_TRUE(kept.SetValue(ls));
  const std::vector<double> b = TestVector(3 * nnode, 0.9);
  WriteAll(ls, -1, b);
  ASSERT_TRUE(kept.ApplyPreconditioner(ls, -1));
  const std::vector<double> first = ReadAll(ls, -1);

  // Change every value of both segments and of the couplings: scale the
  // whole matrix by 2 and stiffen segment 1's diagonal.
  for (int s = 0; s < 2; ++s) {
    MatVec::CMatDia_BlkCrs& d = *ls.DiagonalMatrixPtr(s);
    for (int k = 0; k < 9 * d.NCrs(); ++k) d.Val()[k] *= 2.0;
    for (int k = 0; k < 9 * d.NBlkRow(); ++k) d.DiaVal()[k] *= 2.0;
    for (int k = 0; k < 9 * ls.OffDiagonalMatrixPtr(s, 1 - s)->NCrs(); ++k) {
      ls.OffDiagonalMatrixPtr(s, 1 - s)->Val()[k] *= 2.0;
    }
  }
  for (int i = 0; i < ls.DiagonalMatrixPtr(1)->NBlkRow(); ++i) {
    for (int c = 0; c < 3; ++c) ls.DiagonalMatrixPtr(1)->DiaBlock(i)[4 * c] += 3.0;
  }
  // Stale: still the solve of the first values.
  WriteAll(ls, -1, b);
  ASSERT_TRUE(kept.ApplyPreconditioner(ls, -1));
  EXPECT_EQ(ReadAll(ls, -1), first);

  ASSERT_TRUE(kept.SetValue(ls));
  EXPECT_LT(RelativeResidualOfSolve(ls, kept, b), 1e-12);
  CPreconditioner_Cholesky fresh;
  ASSERT_TRUE(fresh.SetupPattern(ls));
  ASSERT_TRUE(fresh.SetValue(ls));
  WriteAll(ls, -1, b);
  kept.ApplyPreconditioner(ls, -1);
  const std::vector<double> refactored = ReadAll(ls, -1);
  WriteAll(ls, -1, b);
  fresh.ApplyPreconditioner(ls, -1);
  EXPECT_EQ(refactored, ReadAll(ls, -1));
}

// As the preconditioner of conjugate gradients the exact factor converges in
// the first iteration; a stale one still converges, in a few.
TEST(PreconditionerCholesky, PreconditionsConjugateGradients) {
  const int n = 5;
  CLinearSystem ls;
  SplitIntoSegments(TestSupport::MakeElasticityGridMatrix(n), IdentityOrder(n * n * n), {n * n * n}, ls);
  CPreconditioner_Cholesky prec;
  ASSERT_TRUE(prec.SetupPattern(ls));
  ASSERT_TRUE(prec.SetValue(ls));
  const std::vector<double> b = TestVector(3 * n * n * n, 2.0);
  auto solve = [&](LsSol::CPcgReport& report) {
    WriteAll(ls, -1, b);
    double ratio = 1e-12;
    unsigned max_iter = 100;
    LsSol::CLinearSystemPreconditioner lsp(ls, prec);
    return LsSol::RunPCG(ratio, max_iter, lsp, &report);
  };
  LsSol::CPcgReport exact;
  ASSERT_TRUE(solve(exact));
  EXPECT_EQ(exact.iterations, 1u);

  // 10% stiffer diagonal blocks: the old factor is now only close.
  MatVec::CMatDia_BlkCrs& d = *ls.DiagonalMatrixPtr(0);
  for (int k = 0; k < 9 * d.NBlkRow(); ++k) d.DiaVal()[k] *= 1.1;
  LsSol::CPcgReport stale;
  ASSERT_TRUE(solve(stale));
  EXPECT_GT(stale.iterations, 1u);
  EXPECT_LT(stale.iterations, 40u);
}

// A matrix that is not positive definite is a failed factorisation: SetValue
// says so, nothing is applied until a later SetValue succeeds, and conjugate
// gradients stop instead of running unpreconditioned.
TEST(PreconditionerCholesky, ReportsMatricesThatAreNotPositiveDefinite) {
  const int n = 4;
  const int nnode = n * n * n;
  // The vector Laplacian of the 27-point grid with the shift given, and the
  // elasticity grid (springs at the bottom layer), both SPD as made.
  auto laplacian = [n](double shift) { return TestSupport::MakeGridMatrix(n, Stencil::kCube27, shift); };
  auto elasticity = [n](double) { return TestSupport::MakeElasticityGridMatrix(n); };
  struct Case {
    const char* name;
    std::function<MatVec::CMatDia_BlkCrs(double)> make;
    double shift;                                        // of the bad matrix
    std::function<void(MatVec::CMatDia_BlkCrs&)> spoil;  // of the bad matrix
    bool has_pivot;                                      // a column is named
  };
  const Case cases[] = {
      // Rows summing to zero: the constant vectors span the null space.
      {"singular, no shift", laplacian, 0.0, nullptr, true},
      {"indefinite, negative shift", laplacian, -2.0, nullptr, true},
      {"one zeroed row", elasticity, 0.0,
       [](MatVec::CMatDia_BlkCrs& d) {
         const int i = 5, c = 1;  // component 1 of node 5
         for (int k = 0; k < 3; ++k) d.DiaBlock(i)[3 * c + k] = 0.0;
         for (unsigned q = d.RowPtr()[i]; q < d.RowPtr()[i + 1]; ++q) {
           for (int k = 0; k < 3; ++k) d.BlockVal(q)[3 * c + k] = 0.0;
         }
       },
       true},
      // Entry (0, 1) of a diagonal block: in the upper triangle, which is read.
      {"a value that is not a number", elasticity, 0.0,
       [](MatVec::CMatDia_BlkCrs& d) { d.DiaBlock(3)[1] = std::numeric_limits<double>::quiet_NaN(); }, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    MatVec::CMatDia_BlkCrs bad = tc.make(tc.shift);
    if (tc.spoil) tc.spoil(bad);
    CLinearSystem good_ls, bad_ls;
    SplitIntoSegments(tc.make(0.1), EvenFirstOrder(nnode), {30, nnode - 30}, good_ls);
    SplitIntoSegments(bad, EvenFirstOrder(nnode), {30, nnode - 30}, bad_ls);

    CPreconditioner_Cholesky prec;
    ASSERT_TRUE(prec.SetupPattern(bad_ls));
    EXPECT_FALSE(prec.SetValue(bad_ls));
    EXPECT_FALSE(prec.HasFactor());
    if (tc.has_pivot) {
      EXPECT_GE(prec.FailedColumn(), 0);
      EXPECT_LT(prec.FailedColumn(), 3 * nnode);
    } else {
      EXPECT_EQ(prec.FailedColumn(), -1);
    }
    const std::vector<double> v = TestVector(3 * nnode, 0.3);
    WriteAll(bad_ls, -1, v);
    EXPECT_FALSE(prec.ApplyPreconditioner(bad_ls, -1));
    EXPECT_EQ(ReadAll(bad_ls, -1), v);

    WriteAll(bad_ls, -1, v);
    double ratio = 1e-6;
    unsigned max_iter = 50;
    LsSol::CPcgReport report;
    LsSol::CLinearSystemPreconditioner lsp(bad_ls, prec);
    EXPECT_FALSE(LsSol::RunPCG(ratio, max_iter, lsp, &report));
    EXPECT_EQ(report.outcome, LsSol::PCG_PRECONDITIONER_FAILED);
    EXPECT_EQ(ratio, 1e-6);
    EXPECT_EQ(max_iter, 50u);

    // The same pattern with good values factorises again.
    ASSERT_TRUE(prec.SetValue(good_ls));
    good_ls.ResizeTmpVectors(1);
    EXPECT_LT(RelativeResidualOfSolve(good_ls, prec, v), 1e-12);
  }
}

// Threads of this process, from /proc.
int ThreadCount() {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return -1;
  while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count;
}

// ThreadCount once the threads joined just now have left /proc/self/task: a
// joined thread's task can still be listed for a moment after the join.
int ThreadCountAfterJoins(int expected) {
  int count = ThreadCount();
  for (int wait = 0; wait < 200 && count > expected; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = ThreadCount();
  }
  return count;
}

// The program is single-threaded: the factorisation must not start worker
// threads of its own (the library would, for a matrix of this size already).
TEST(PreconditionerCholesky, RunsOnTheCallingThreadOnly) {
  const int before = ThreadCount();
  ASSERT_GT(before, 0);
  const int n = 6;
  CLinearSystem ls;
  SplitIntoSegments(TestSupport::MakeElasticityGridMatrix(n), IdentityOrder(n * n * n), {n * n * n}, ls);
  CPreconditioner_Cholesky prec;
  ASSERT_TRUE(prec.SetupPattern(ls));
  ASSERT_TRUE(prec.SetValue(ls));
  ASSERT_TRUE(prec.ApplyPreconditioner(ls, -1));
  EXPECT_EQ(ThreadCount(), before);
}

// A set of bars solves one bar per thread. The kernels the programs link
// (cmake/FindCHOLMOD.cmake) are OpenBLAS's OpenMP build, whose calls may run at
// once (the sequential build's would take turns); factorisations and solves on
// several threads at once give what one thread gives, bit for bit, and leave
// no threads behind.
TEST(PreconditionerCholesky, ThreadsFactorAndSolveAtOnceAsOneThreadDoes) {
  ASSERT_TRUE(LsSol::LoadCholmodLibrary());  // the kernels come with the library
  using GetParallel = int (*)();
  void* get_parallel = dlsym(RTLD_DEFAULT, "openblas_get_parallel");
  ASSERT_NE(get_parallel, nullptr) << "CHOLMOD's kernels are not OpenBLAS";
  EXPECT_EQ(reinterpret_cast<GetParallel>(get_parallel)(), 2) << "not OpenBLAS's OpenMP build";

  const int n = 8;
  const int nnode = n * n * n;
  const MatVec::CMatDia_BlkCrs m = TestSupport::MakeElasticityGridMatrix(n);
  const std::vector<double> b = TestVector(3 * nnode, 0.7);
  const auto solve = [&](int rounds) {
    CLinearSystem ls;
    SplitIntoSegments(m, MiddleLayerFirstOrder(n), {n * n, n / 2 * n * n, nnode - n * n - n / 2 * n * n}, ls);
    CPreconditioner_Cholesky prec;
    std::vector<double> x;
    for (int round = 0; round < rounds; ++round) {
      if (!prec.SetupPattern(ls) || !prec.SetValue(ls)) return std::vector<double>();
      for (int k = 0; k < 5; ++k) {
        WriteAll(ls, -1, b);
        if (!prec.ApplyPreconditioner(ls, -1)) return std::vector<double>();
      }
      x = ReadAll(ls, -1);
    }
    return x;
  };
  const int before = ThreadCount();
  const std::vector<double> alone = solve(1);
  ASSERT_EQ(alone.size(), b.size());
  constexpr int kThreads = 8;
  std::vector<std::vector<double>> together(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { together[t] = solve(4); });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(together[t], alone) << "thread " << t;
  EXPECT_EQ(ThreadCountAfterJoins(before), before);
}

// Scales every stored value of the two-segment system by `factor` and adds
// `stiffen` to the diagonal of segment 1: new values on the same pattern.
void ChangeValues(CLinearSystem& ls, double factor, double stiffen) {
  for (int s = 0; s < 2; ++s) {
    MatVec::CMatDia_BlkCrs& d = *ls.DiagonalMatrixPtr(s);
    for (int k = 0; k < 9 * d.NCrs(); ++k) d.Val()[k] *= factor;
    for (int k = 0; k < 9 * d.NBlkRow(); ++k) d.DiaVal()[k] *= factor;
    MatVec::CMat_BlkCrs& c = *ls.OffDiagonalMatrixPtr(s, 1 - s);
    for (int k = 0; k < 9 * c.NCrs(); ++k) c.Val()[k] *= factor;
  }
  for (int i = 0; i < ls.DiagonalMatrixPtr(1)->NBlkRow(); ++i) {
    for (int c = 0; c < 3; ++c) ls.DiagonalMatrixPtr(1)->DiaBlock(i)[4 * c] += stiffen;
  }
}

std::vector<double> SolveWith(CLinearSystem& ls, CPreconditioner_Cholesky& prec, const std::vector<double>& b) {
  WriteAll(ls, -1, b);
  EXPECT_TRUE(prec.ApplyPreconditioner(ls, -1));
  return ReadAll(ls, -1);
}

// The factorisation on the worker: while it runs (slowed down here) the
// solves keep the factor in use; once finished its factor is, bit for bit,
// the one SetValue makes, round after round (the two library states take
// turns); a cancelled one leaves the factor in use; the thread ends with the
// object, also with a factorisation still running.
TEST(PreconditionerCholesky, FactorisesOnItsWorkerAsSetValueDoes) {
  const int n = 4;
  const int nnode = n * n * n;
  CLinearSystem ls;
  SplitIntoSegments(TestSupport::MakeElasticityGridMatrix(n), EvenFirstOrder(nnode), {nnode / 2, nnode / 2}, ls);
  ls.ResizeTmpVectors(1);
  const std::vector<double> b = TestVector(3 * nnode, 0.4);
  const int threads_before = ThreadCount();
  {
    CPreconditioner_Cholesky background, direct;
    ASSERT_TRUE(background.SetupPattern(ls));
    ASSERT_TRUE(direct.SetupPattern(ls));
    ASSERT_TRUE(background.SetValue(ls));
    background.worker_delay = std::chrono::milliseconds(30);
    for (int round = 1; round <= 3; ++round) {
      SCOPED_TRACE(round);
      const std::vector<double> in_use = SolveWith(ls, background, b);
      ChangeValues(ls, 1.5, round);
      background.StartSetValue(ls);
      EXPECT_TRUE(background.IsSetValuePending());
      EXPECT_EQ(SolveWith(ls, background, b), in_use);  // the worker is still asleep
      ASSERT_TRUE(background.FinishSetValue());
      EXPECT_FALSE(background.IsSetValuePending());
      ASSERT_TRUE(direct.SetValue(ls));
      EXPECT_EQ(SolveWith(ls, background, b), SolveWith(ls, direct, b));
      EXPECT_EQ(background.SmallestPivotRatio(), direct.SmallestPivotRatio());
    }
    const std::vector<double> kept = SolveWith(ls, background, b);
    ChangeValues(ls, 2.0, 0.0);
    background.StartSetValue(ls);
    background.CancelSetValue();
    EXPECT_FALSE(background.IsSetValuePending());
    EXPECT_EQ(SolveWith(ls, background, b), kept);
    background.StartSetValue(ls);  // still running when the object goes
  }
  EXPECT_EQ(ThreadCountAfterJoins(threads_before), threads_before);
}

// A matrix the worker cannot factorise is reported by FinishSetValue as by
// SetValue: no factor, the column named; a later good one factorises again.
TEST(PreconditionerCholesky, WorkerReportsMatricesThatAreNotPositiveDefinite) {
  const int n = 4;
  const int nnode = n * n * n;
  CLinearSystem good_ls, bad_ls;
  SplitIntoSegments(TestSupport::MakeGridMatrix(n, Stencil::kCube27, 0.1), EvenFirstOrder(nnode), {30, nnode - 30},
                    good_ls);
  SplitIntoSegments(TestSupport::MakeGridMatrix(n, Stencil::kCube27, -2.0), EvenFirstOrder(nnode), {30, nnode - 30},
                    bad_ls);
  good_ls.ResizeTmpVectors(1);
  CPreconditioner_Cholesky prec;
  ASSERT_TRUE(prec.SetupPattern(good_ls));
  ASSERT_TRUE(prec.SetValue(good_ls));
  prec.StartSetValue(bad_ls);
  EXPECT_FALSE(prec.FinishSetValue());
  EXPECT_FALSE(prec.HasFactor());
  EXPECT_GE(prec.FailedColumn(), 0);
  WriteAll(bad_ls, -1, TestVector(3 * nnode, 0.3));
  EXPECT_FALSE(prec.ApplyPreconditioner(bad_ls, -1));
  prec.StartSetValue(good_ls);
  EXPECT_TRUE(prec.FinishSetValue());
  EXPECT_EQ(prec.FailedColumn(), -1);
  EXPECT_LT(RelativeResidualOfSolve(good_ls, prec, TestVector(3 * nnode, 0.3)), 1e-12);
}

TEST(PreconditionerCholesky, RefusesSystemsItCannotFactorAndAcceptsAnEmptyOne) {
  // A segment without its square matrix.
  CLinearSystem bare;
  bare.AddSegment(4, 3);
  CPreconditioner_Cholesky prec;
  EXPECT_FALSE(prec.SetupPattern(bare));
  EXPECT_EQ(prec.Size(), 0);

  // A coupling below the diagonal without its partner above: the system
  // cannot be symmetric, and the triangle that is read would lose it.
  CLinearSystem one_sided;
  for (int s = 0; s < 2; ++s) {
    one_sided.AddSegment(2, 3);
    one_sided.AddDiagonalPattern(s, MatVec::CCrsPattern{2, {0, 0, 0}, {}});
  }
  one_sided.AddOffDiagonalPattern(1, 0, MatVec::CCrsPattern{2, {0, 1, 1}, {0}});
  EXPECT_FALSE(prec.SetupPattern(one_sided));

  // A system with no unknowns is solved by doing nothing.
  CLinearSystem empty;
  ASSERT_TRUE(prec.SetupPattern(empty));
  EXPECT_TRUE(prec.SetValue(empty));
  EXPECT_TRUE(prec.ApplyPreconditioner(empty, -1));

  // A failed set-up leaves nothing behind from an earlier one.
  CLinearSystem ls;
  TestSupport::AssembleGridLaplacian(TestSupport::CGrid{3, 3, 2}, ls);
  ASSERT_TRUE(prec.SetupPattern(ls));
  ASSERT_TRUE(prec.SetValue(ls));
  EXPECT_FALSE(prec.SetupPattern(bare));
  EXPECT_EQ(prec.Size(), 0);
  EXPECT_FALSE(prec.HasFactor());
  EXPECT_FALSE(prec.ApplyPreconditioner(ls, -1));
}

}  // namespace
