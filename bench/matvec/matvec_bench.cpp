// Block matrix kernels on grid matrices of the program's shape (3x3 blocks: the
// vector Laplacian on 7- and 27-point stencils, and the P1 elasticity grid):
// the block product against a scalar CSR product of the same matrix, and the
// symbolic and numeric ILU(0) / ILU(2) factorisation times. A table of the
// product ratios, measured in the same run, is printed at the end (medians
// when run with --benchmark_repetitions=N).
#include <benchmark/benchmark.h>

#include <Eigen/SparseCore>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/main/BenchMain.h"
#include "matvec/MatDiaFrac_BlkCrs.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/support/ElasticityGrid.h"
#include "tests/support/GridMatrix.h"
#include "tests/support/ScalarEntries.h"
#include "tests/support/SilenceStdout.h"

namespace {

using TestSupport::Stencil;
using EigenCsr = Eigen::SparseMatrix<double, Eigen::RowMajor>;

enum class Matrix { kLaplacian7, kLaplacian27, kElasticity };

struct Config {
  int n;
  Matrix matrix;
  std::string Key() const {
    std::ostringstream s;
    s << "n" << n;
    switch (matrix) {
      case Matrix::kLaplacian7: s << "/7pt/laplacian"; break;
      case Matrix::kLaplacian27: s << "/27pt/laplacian"; break;
      case Matrix::kElasticity: s << "/tet/elastic"; break;
    }
    return s.str();
  }
  MatVec::CMatDia_BlkCrs Build() const {
    if (matrix == Matrix::kElasticity) return TestSupport::MakeElasticityGridMatrix(n);
    return TestSupport::MakeGridMatrix(n, matrix == Matrix::kLaplacian7 ? Stencil::kFace7 : Stencil::kCube27);
  }
};

EigenCsr ToEigen(const MatVec::CMatDia_BlkCrs& m, bool skip_zeros) {
  const std::vector<TestSupport::ScalarEntry> entries = TestSupport::ScalarEntries(m, skip_zeros);
  std::vector<Eigen::Triplet<double>> triplets;
  triplets.reserve(entries.size());
  for (const auto& e : entries) triplets.emplace_back(e.row, e.col, e.value);
  const int n = m.NBlkRow() * m.LenRow();
  EigenCsr a(n, n);
  a.setFromTriplets(triplets.begin(), triplets.end());
  a.makeCompressed();
  return a;
}

void FillX(MatVec::CVector_Blk& x) {
  for (int k = 0; k < x.Size(); ++k) x[k] = 1.0 + 1e-3 * (k % 97);
}

void BM_BlockMultiplyAdd(benchmark::State& state, Config cfg) {
  const MatVec::CMatDia_BlkCrs m = cfg.Build();
  MatVec::CVector_Blk x(m.NBlkRow(), 3), y(m.NBlkRow(), 3);
  FillX(x);
  y.SetZero();
  for (auto _ : state) {
    m.MultiplyAdd(1.0, x, 0.0, y);
    benchmark::DoNotOptimize(y.Data());
    benchmark::ClobberMemory();
  }
  state.counters["scalar_nnz"] = static_cast<double>(m.NCrs() + m.NBlkRow()) * 9;
}

void BM_EigenMultiply(benchmark::State& state, Config cfg, bool skip_zeros) {
  const MatVec::CMatDia_BlkCrs m = cfg.Build();
  const EigenCsr a = ToEigen(m, skip_zeros);
  Eigen::VectorXd x(a.cols()), y(a.rows());
  for (int k = 0; k < x.size(); ++k) x[k] = 1.0 + 1e-3 * (k % 97);
  y.setZero();
  for (auto _ : state) {
    y.noalias() = a * x;
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  state.counters["scalar_nnz"] = static_cast<double>(a.nonZeros());
}

void BM_IluSymbolic(benchmark::State& state, Config cfg, int lev) {
  const MatVec::CMatDia_BlkCrs m = cfg.Build();
  int ncrs = 0;
  for (auto _ : state) {
    TestSupport::CSilenceStdout quiet;
    MatVec::CMatDiaFrac_BlkCrs f(lev, m);
    ncrs = f.NCrs();
    benchmark::DoNotOptimize(ncrs);
  }
  state.counters["matrix_blocks"] = m.NCrs();
  state.counters["factor_blocks"] = ncrs;
}

void BM_IluNumeric(benchmark::State& state, Config cfg, int lev) {
  const MatVec::CMatDia_BlkCrs m = cfg.Build();
  std::unique_ptr<MatVec::CMatDiaFrac_BlkCrs> f;
  {
    TestSupport::CSilenceStdout quiet;
    f = std::make_unique<MatVec::CMatDiaFrac_BlkCrs>(lev, m);
  }
  for (auto _ : state) {
    f->SetValueAndFactorize(m);
    benchmark::DoNotOptimize(f->DiaVal());
  }
  state.counters["factor_blocks"] = f->NCrs();
}

// Keeps the console output and remembers the time per iteration of every
// product run, so the ratios can be printed side by side afterwards.
// The matrices of the product benchmarks.
std::vector<Config> ProductConfigs() {
  std::vector<Config> configs;
  for (int n : {10, 20, 40})
    for (Matrix m : {Matrix::kLaplacian7, Matrix::kLaplacian27, Matrix::kElasticity}) configs.push_back({n, m});
  return configs;
}

void RegisterBenchmarks() {
  for (const Config& c : ProductConfigs()) {
    benchmark::RegisterBenchmark(("MultiplyAdd/block/" + c.Key()).c_str(), BM_BlockMultiplyAdd, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("MultiplyAdd/eigen_same_entries/" + c.Key()).c_str(), BM_EigenMultiply, c, false)
        ->Unit(benchmark::kMicrosecond);
    if (c.matrix != Matrix::kElasticity) {
      benchmark::RegisterBenchmark(("MultiplyAdd/eigen_nonzeros_only/" + c.Key()).c_str(), BM_EigenMultiply, c, true)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  // Factorisation: the elasticity matrix (dense blocks, as assembled by the
  // program). ILU(2) at n = 40 needs gigabytes and is left out.
  for (int lev : {0, 2})
    for (int n : {10, 20, 40}) {
      if (lev == 2 && n == 40) continue;
      const Config c{n, Matrix::kElasticity};
      const std::string lev_name = "ILU(" + std::to_string(lev) + ")";
      benchmark::RegisterBenchmark(("Symbolic/" + lev_name + "/" + c.Key()).c_str(), BM_IluSymbolic, c, lev)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Numeric/" + lev_name + "/" + c.Key()).c_str(), BM_IluNumeric, c, lev)
          ->Unit(benchmark::kMillisecond);
    }

  // The reference really is the same matrix: both products agree.
  for (const Config& c : ProductConfigs()) {
    if (c.n != 10) continue;
    const MatVec::CMatDia_BlkCrs m = c.Build();
    const EigenCsr a = ToEigen(m, true);
    MatVec::CVector_Blk x(m.NBlkRow(), 3), y(m.NBlkRow(), 3);
    FillX(x);
    m.MultiplyAdd(1.0, x, 0.0, y);
    const Eigen::VectorXd ye = a * Eigen::Map<const Eigen::VectorXd>(x.Data(), x.Size());
    double max_diff = 0.0;
    for (int k = 0; k < y.Size(); ++k) max_diff = std::max(max_diff, std::fabs(y[k] - ye[k]));
    std::printf("check %-22s max |block - eigen| = %.3g\n", c.Key().c_str(), max_diff);
  }
}

void PrintSummary() {
  // Ratio table: block product time over the scalar CSR product time of the
  // same matrix (target <= 1.0).
  std::printf("\nCMatDia_BlkCrs::MultiplyAdd vs Eigen SparseMatrix<double, RowMajor> * x (same run)\n");
  std::printf("%-26s %12s %12s %8s %14s %8s\n", "matrix", "block [us]", "eigen [us]", "ratio", "eigen nz [us]",
              "ratio");
  for (const Config& c : ProductConfigs()) {
    const Bench::CRunFigures* ours = Bench::FindRun("MultiplyAdd/block/" + c.Key());
    const Bench::CRunFigures* same = Bench::FindRun("MultiplyAdd/eigen_same_entries/" + c.Key());
    if (ours == nullptr || same == nullptr) continue;
    std::printf("%-26s %12.1f %12.1f %8.3f", c.Key().c_str(), ours->time, same->time, ours->time / same->time);
    const Bench::CRunFigures* nz = Bench::FindRun("MultiplyAdd/eigen_nonzeros_only/" + c.Key());
    if (nz != nullptr) std::printf(" %14.1f %8.3f", nz->time, ours->time / nz->time);
    std::printf("\n");
  }
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({RegisterBenchmarks, PrintSummary});

}  // namespace
