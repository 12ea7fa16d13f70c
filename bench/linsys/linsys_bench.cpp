// ILU(0) / ILU(2) + PCG on block matrices of the program's shape (3 x 3 blocks
// over a 3D grid of nodes: the vector Laplacian and a P1 elasticity matrix)
// beside Eigen's ConjugateGradient with IncompleteCholesky on the same matrix
// and tolerance.
// Each benchmark records its mean time; after the run a table prints the
// times, the iteration counts and the ratios ours / Eigen from this run.

#include <benchmark/benchmark.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/main/BenchMain.h"
#include "linsys/LinearSystem.h"
#include "linsys/LinearSystemPreconditioner.h"
#include "linsys/Preconditioner.h"
#include "linsys/Solver.h"
#include "matvec/MatDiaFrac_BlkCrs.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/support/EigenSparse.h"
#include "tests/support/GridSystem.h"
#include "tests/support/SilenceStdout.h"

namespace {

constexpr int kIdRhs = 2;  // temporary that keeps b between solves
constexpr unsigned kMaxIter = 2000;

using EigenCG = Eigen::ConjugateGradient<Eigen::SparseMatrix<double>, Eigen::Lower | Eigen::Upper,
                                         Eigen::IncompleteCholesky<double>>;

// One grid size: our system with both preconditioners, Eigen's matrix and solver.
struct CProblem {
  LsSol::CLinearSystem ls;
  std::map<int, std::unique_ptr<LsSol::CPreconditioner_ILU>> ilu;  // by fill level
  Eigen::SparseMatrix<double> a;
  Eigen::VectorXd b;
  // Eigen's solver refers to a instead of copying it, so a must neither move nor change once
  // compute has run.
  EigenCG cg;
};

// Mean seconds per benchmark iteration and iteration counts, by name.
std::map<std::string, double> g_seconds;
std::map<std::string, double> g_iterations;
std::map<std::pair<int, int>, std::unique_ptr<CProblem>> g_problems;  // by (matrix, n)

// Matrix families, the first benchmark argument.
constexpr int kLaplacian = 0;
constexpr int kElasticity = 1;
const char* MatrixName(int kind) { return kind == kLaplacian ? "laplace" : "elastic"; }

// Returns the cached problem or builds it on first use, with all that the benchmarks take as
// given: matrix, right-hand side, both ILU preconditioners and a factorized Eigen solver. Callers
// fetch it before their timed loop, so none of this cost reaches the figures.
CProblem& Problem(int kind, int n) {
  std::unique_ptr<CProblem>& p = g_problems[{kind, n}];
  if (p) return *p;
  p = std::make_unique<CProblem>();
  if (kind == kLaplacian) {
    TestSupport::AssembleGridLaplacian({n, n, n}, p->ls);
  } else {
    TestSupport::AssembleElasticityGrid(n, p->ls);
  }
  p->ls.ResizeTmpVectors(3);
  MatVec::CVector_Blk& rhs = p->ls.Vector(kIdRhs, 0);
  // A repeatable, uneven right-hand side: 7919 % 13 is 2, so k = 0, 1, 2 give 1.0, 1.077, 1.154,
  // and the values stay between 1.0 and 1.462. For n = 40 there are 192000 entries and the largest
  // product is about 1.52e9, within int; from n = 45 on it would overflow.
  for (int k = 0; k < rhs.Size(); ++k) rhs[k] = 1.0 + 0.5 * ((k * 7919) % 13) / 13.0;
  // Segment 0's matrix read back from the block matrix, so both solvers see
  // exactly the same entries.
  p->a = TestSupport::ToEigenSparse(*p->ls.DiagonalMatrixPtr(0));
  p->b = Eigen::Map<const Eigen::VectorXd>(rhs.Data(), rhs.Size());
  p->cg.setMaxIterations(kMaxIter);
  // compute also builds the incomplete Cholesky factor, so BM_Eigen_CG times the iteration alone,
  // as BM_Ours_PCG does with a ready ILU.
  p->cg.compute(p->a);
  // These levels must cover those in Sizes: the benchmarks dereference ilu[lev], and an absent
  // level would give a null pointer.
  for (int lev : {0, 2}) {
    auto prec = std::make_unique<LsSol::CPreconditioner_ILU>();
    prec->fill_levels.push_back({lev, -1});
    TestSupport::CSilenceStdout quiet;
    prec->SetupPattern(p->ls);
    prec->SetValue(p->ls);
    p->ilu[lev] = std::move(prec);
  }
  return *p;
}

// The benchmarks write under these keys and PrintSummary reads with them, so both must pass the
// same arguments. Kind 0, n 10, level 2 and 1e-8 give ours_pcg/0/10/2/1e-08. A benchmark without a
// level or a tolerance passes 0 there.
std::string Key(const char* what, int kind, int n, int lev, double tol) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s/%d/%d/%d/%g", what, kind, n, lev, tol);
  return buf;
}

// Benchmark arguments are integers, so the tolerance travels as a code: 3 stands for 1e-3, and any
// other value gives 1e-8.
double Tolerance(int64_t code) { return code == 3 ? 1e-3 : 1e-8; }

// Times the loop body itself so the table can be built from the same run.
template <class Body>
void Timed(benchmark::State& state, const std::string& key, Body body) {
  double total = 0.0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++count;
  }
  // The library may call a benchmark several times while it looks for an iteration count; each
  // call overwrites the mean, so the last run's figure stays.
  if (count > 0) g_seconds[key] = total / count;
}

void BM_Ours_Symbolic(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const int lev = static_cast<int>(state.range(2));
  CProblem& p = Problem(kind, n);
  // A local preconditioner, so the ready ones in p.ilu keep their pattern and values for the other
  // benchmarks.
  LsSol::CPreconditioner_ILU prec;
  TestSupport::CSilenceStdout quiet;
  Timed(state, Key("ours_symbolic", kind, n, lev, 0), [&] {
    prec.Clear();
    prec.fill_levels.push_back({lev, -1});
    prec.SetupPattern(p.ls);
  });
  state.counters["factor_blocks"] = prec.DiagonalFactor(0)->NCrs();
}

void BM_Ours_Numeric(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const int lev = static_cast<int>(state.range(2));
  CProblem& p = Problem(kind, n);
  LsSol::CPreconditioner_ILU& prec = *p.ilu[lev];
  // The matrix does not change between iterations, so each call repeats the same factorization on
  // the pattern that Problem set up.
  Timed(state, Key("ours_numeric", kind, n, lev, 0), [&] { prec.SetValue(p.ls); });
}

void BM_Ours_PCG(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const int lev = static_cast<int>(state.range(2));
  const double tol = Tolerance(state.range(3));
  CProblem& p = Problem(kind, n);
  LsSol::CLinearSystemPreconditioner lsp(p.ls, *p.ilu[lev]);
  unsigned iterations = 0;
  bool converged = false;
  Timed(state, Key("ours_pcg", kind, n, lev, tol), [&] {
    // The solve works on the residual vector, so b is put back before each one; this copy is part
    // of the measured time.
    p.ls.Copy(kIdRhs, LsSol::kIdResidual);
    // RunPCG hands the iteration count back through max_iter, so the tolerance and the limit are
    // set afresh for each solve.
    double ratio = tol;
    unsigned max_iter = kMaxIter;
    converged = LsSol::RunPCG(ratio, max_iter, lsp);
    iterations = max_iter + 1;
  });
  if (!converged) state.SkipWithError("PCG did not converge");
  state.counters["iterations"] = iterations;
  g_iterations[Key("ours_pcg", kind, n, lev, tol)] = iterations;
}

// The two kernels of one PCG iteration, to see where its time goes.
void BM_Ours_ApplyPreconditioner(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const int lev = static_cast<int>(state.range(2));
  CProblem& p = Problem(kind, n);
  LsSol::CPreconditioner_ILU& prec = *p.ilu[lev];
  p.ls.Copy(kIdRhs, 1);
  Timed(state, Key("ours_apply", kind, n, lev, 0), [&] {
    // The preconditioner is applied to vector 1 in place, so it is refilled from b each time and
    // the figure includes one vector copy.
    p.ls.Copy(kIdRhs, 1);
    prec.ApplyPreconditioner(p.ls, 1);
  });
}

void BM_Ours_MultiplyAdd(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  CProblem& p = Problem(kind, n);
  Timed(state, Key("ours_matvec", kind, n, 0, 0), [&] { p.ls.MultiplyAdd(1.0, kIdRhs, 0.0, 1); });
}

void BM_Eigen_Factorize(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  CProblem& p = Problem(kind, n);
  EigenCG cg;
  // factorize needs the analysed pattern, so that step is done once outside the timing. The local
  // solver leaves p.cg and its factor alone.
  cg.analyzePattern(p.a);
  Timed(state, Key("eigen_numeric", kind, n, 0, 0), [&] { cg.factorize(p.a); });
}

void BM_Eigen_AnalyzePattern(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  CProblem& p = Problem(kind, n);
  EigenCG cg;
  Timed(state, Key("eigen_symbolic", kind, n, 0, 0), [&] { cg.analyzePattern(p.a); });
}

void BM_Eigen_CG(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const double tol = Tolerance(state.range(3));
  CProblem& p = Problem(kind, n);
  // p.cg is shared by both tolerances and keeps the last one set, so it has to be set here for
  // every run.
  p.cg.setTolerance(tol);
  Eigen::VectorXd x;
  Timed(state, Key("eigen_cg", kind, n, 0, tol), [&] {
    // solve returns an expression; the assignment to x is what runs the iteration, from a zero
    // start.
    x = p.cg.solve(p.b);
    benchmark::DoNotOptimize(x.data());
  });
  if (p.cg.info() != Eigen::Success) state.SkipWithError("Eigen CG did not converge");
  state.counters["iterations"] = static_cast<double>(p.cg.iterations());
  g_iterations[Key("eigen_cg", kind, n, 0, tol)] = static_cast<double>(p.cg.iterations());
}

// Every benchmark gets four arguments in the order kind, n, level, tolerance code, so
// state.range(i) means the same throughout. A dimension that is switched off stays at level 0 or
// code 3: both on give 24 combinations, one gives 12, none 6. PrintSummary repeats these lists and
// must match them.
void Sizes(benchmark::internal::Benchmark* b, bool with_level, bool with_tol) {
  for (int kind : {kLaplacian, kElasticity}) {
    for (int n : {10, 20, 40}) {
      for (int lev : {0, 2}) {
        if (!with_level && lev != 0) continue;
        for (int tol : {3, 8}) {
          if (!with_tol && tol != 3) continue;
          b->Args({kind, n, lev, tol});
        }
      }
    }
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Ours_Symbolic)->Apply([](auto* b) { Sizes(b, true, false); });
BENCHMARK(BM_Ours_Numeric)->Apply([](auto* b) { Sizes(b, true, false); });
BENCHMARK(BM_Ours_PCG)->Apply([](auto* b) { Sizes(b, true, true); });
BENCHMARK(BM_Ours_ApplyPreconditioner)->Apply([](auto* b) { Sizes(b, true, false); });
BENCHMARK(BM_Ours_MultiplyAdd)->Apply([](auto* b) { Sizes(b, false, false); });
BENCHMARK(BM_Eigen_AnalyzePattern)->Apply([](auto* b) { Sizes(b, false, false); });
BENCHMARK(BM_Eigen_Factorize)->Apply([](auto* b) { Sizes(b, false, false); });
BENCHMARK(BM_Eigen_CG)->Apply([](auto* b) { Sizes(b, false, true); });

// 0.0 marks a benchmark that did not run, which PrintSummary uses to leave rows out.
double Get(const std::map<std::string, double>& m, const std::string& key) {
  const auto it = m.find(key);
  return it == m.end() ? 0.0 : it->second;
}

void PrintSummary() {
  std::printf(
      "\nTime to solution, ours (block ILU(k) + RunPCG) beside Eigen (IncompleteCholesky + "
      "ConjugateGradient), same matrix and tolerance, this run; times in ms\n");
  std::printf("%7s %3s %3s %6s | %5s %9s %9s %9s | %5s %9s %9s %9s | %7s %7s\n", "matrix", "n", "lev", "tol", "iters",
              "numeric", "solve", "total", "iters", "numeric", "solve", "total", "r_solve", "r_total");
  for (int kind : {kLaplacian, kElasticity}) {
    for (int n : {10, 20, 40}) {
      for (int lev : {0, 2}) {
        for (double tol : {1e-3, 1e-8}) {
          const double on = Get(g_seconds, Key("ours_numeric", kind, n, lev, 0)) * 1e3;
          const double os = Get(g_seconds, Key("ours_pcg", kind, n, lev, tol)) * 1e3;
          // Eigen has no fill level here, so the rows for levels 0 and 2 show the same Eigen run,
          // stored under level 0.
          const double en = Get(g_seconds, Key("eigen_numeric", kind, n, 0, 0)) * 1e3;
          const double es = Get(g_seconds, Key("eigen_cg", kind, n, 0, tol)) * 1e3;
          // A row needs both solve times. With the numeric benchmarks filtered out, on and en are
          // 0 and r_total equals r_solve; with on 20, os 30, en 60 and es 40 ms, r_solve is 0.75
          // and r_total 0.50.
          if (os == 0.0 || es == 0.0) continue;  // filtered out of this run
          std::printf(
              "%7s %3d %3d %6.0e | %5.0f %9.3f %9.3f %9.3f | %5.0f %9.3f %9.3f %9.3f | "
              "%7.2f %7.2f\n",
              MatrixName(kind), n, lev, tol, Get(g_iterations, Key("ours_pcg", kind, n, lev, tol)), on, os, on + os,
              Get(g_iterations, Key("eigen_cg", kind, n, 0, tol)), en, es, en + es, os / es, (on + os) / (en + es));
        }
      }
    }
  }
  std::printf(
      "r_solve = our solve / Eigen solve; r_total = (numeric + solve) ours / Eigen; "
      "target <= 1.0\n");
  std::printf("\nSymbolic set-up (ms): ours ILU(0), ILU(2) beside Eigen analyzePattern\n");
  for (int kind : {kLaplacian, kElasticity}) {
    for (int n : {10, 20, 40}) {
      const double s0 = Get(g_seconds, Key("ours_symbolic", kind, n, 0, 0)) * 1e3;
      const double s2 = Get(g_seconds, Key("ours_symbolic", kind, n, 2, 0)) * 1e3;
      const double es = Get(g_seconds, Key("eigen_symbolic", kind, n, 0, 0)) * 1e3;
      if (s0 == 0.0 && s2 == 0.0) continue;
      std::printf("%7s %3d  %9.3f  %9.3f  %9.3f\n", MatrixName(kind), n, s0, s2, es);
    }
  }
}

// The initializer runs before main and hands over the summary; the variable's value is not used.
[[maybe_unused]] const bool kHooked = Bench::SetHooks({nullptr, PrintSummary});

}  // namespace
