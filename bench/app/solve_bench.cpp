// Three modes of the initial bar at element lengths 10, 5 and 2.5: tarnwick-solve's
// eigen part (the factorisation of its default exact solver and the block
// inverse iteration with its Rayleigh-Ritz steps) beside Spectra's
// shift-invert Lanczos with Eigen's SimplicialLDLT on the same K and M. After
// the run a table prints both times, the modes and the ratio ours / reference.

#include <benchmark/benchmark.h>

#include <Spectra/MatOp/SparseSymMatProd.h>
#include <Spectra/SymGEigsShiftSolver.h>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "app/solve/ModeSolveSettings.h"
#include "app/solve/SolveOptions.h"
#include "bench/main/BenchMain.h"
#include "cad/InitialBar.h"
#include "tests/support/SilenceStdout.h"

namespace {

constexpr int kModes = 3;
constexpr int kRigidModes = 6;
const double kElementLengths[] = {10.0, 5.0, 2.5};

using SpMat = Eigen::SparseMatrix<double>;

// (K - sigma M)^-1 x by Eigen's SimplicialLDLT: the shift-invert operation.
class CLdltShiftInvert {
 public:
  using Scalar = double;
  // Keeps references, not copies: k_in and m_in must outlive the object. The benchmark declares
  // both matrices outside its timing loop and builds a new operator in each iteration.
  CLdltShiftInvert(const SpMat& k_in, const SpMat& m_in) : k(k_in), m(m_in) {}
  Eigen::Index rows() const { return k.rows(); }
  Eigen::Index cols() const { return k.cols(); }
  // Spectra's solver calls this from its constructor with its sigma, so the factorisation is ready
  // before the first perform_op.
  void set_shift(double sigma) { ldlt.compute(k - sigma * m); }
  // Wraps Spectra's raw buffers without copying them; both must hold k.rows() values. Each call
  // costs only the triangular and diagonal solves with the stored factor.
  void perform_op(const double* x_in, double* y_out) const {
    Eigen::Map<const Eigen::VectorXd> x(x_in, k.rows());
    Eigen::Map<Eigen::VectorXd>(y_out, k.rows()) = ldlt.solve(x);
  }

 private:
  const SpMat& k;
  const SpMat& m;
  Eigen::SimplicialLDLT<SpMat> ldlt;
};

// While a benchmark loops, seconds is a sum; after the loop it is divided into the mean per
// iteration. The other fields keep the last iteration's values.
struct CRun {
  double seconds = 0.0;
  std::vector<double> eigenvalues;
  long steps = 0;
  long unknowns = 0;
};
// Keyed by element length. Exact double keys work here because both benchmarks and the summary
// take them from kElementLengths.
std::map<double, CRun> g_ours, g_reference;

Solve::SolveOptions Options(double element_length) {
  Solve::SolveOptions options;
  options.element_length = element_length;
  options.modes = kModes;
  return options;
}

void BM_TarnwickSolve(benchmark::State& state) {
  const double h = kElementLengths[state.range(0)];
  TestSupport::CSilenceStdout quiet;
  CRun run;
  for (auto _ : state) {
    Solid::ModeSolveResult result;
    std::string error;
    if (!Solid::SolveModes(Cad::InitialBarOutline(), Solve::ModeSolveSettingsFor(Options(h)), result, error, false)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // Reports the solver's own eigen_seconds instead of the wall time around SolveModes, so that
    // the ratio compares eigen solves.
    state.SetIterationTime(result.eigen_seconds);
    run.seconds += result.eigen_seconds;
    run.eigenvalues = result.eigenvalues;
    run.steps = result.steps;
    // Three displacement unknowns per mesh node.
    run.unknowns = 3 * result.mesh.NodeCount();
  }
  // Reached only when no iteration failed. An error returns earlier and stores nothing, and the
  // summary then leaves out that length unless an earlier call stored it.
  run.seconds /= static_cast<double>(state.iterations());
  state.counters["steps"] = static_cast<double>(run.steps);
  state.counters["unknowns"] = static_cast<double>(run.unknowns);
  g_ours[h] = run;
}

void BM_SpectraShiftInvertLdlt(benchmark::State& state) {
  const double h = kElementLengths[state.range(0)];
  // The same K and M, as the tool exports them.
  Solid::SolidMesh mesh;
  Solid::SolidMatrices mats;
  std::string error;
  {
    TestSupport::CSilenceStdout quiet;
    if (!Solid::AssembleBar(Cad::InitialBarOutline(), Solve::ModeSolveSettingsFor(Options(h)).pipeline, mesh, mats,
                            error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  std::vector<Eigen::Triplet<double>> triplets;
  for (const Solid::MatrixEntry& e : mats.stiffness) triplets.emplace_back(e.row, e.col, e.value);
  SpMat k(mats.size, mats.size), m(mats.size, mats.size);
  k.setFromTriplets(triplets.begin(), triplets.end());
  triplets.clear();
  // The mass is diagonal here, one entry per unknown, so K - sigma M has entries only where K has
  // them or on the diagonal.
  for (long i = 0; i < mats.size; ++i) triplets.emplace_back(i, i, mats.mass_diagonal[i]);
  m.setFromTriplets(triplets.begin(), triplets.end());
  // Just below the rigid modes' 0, so that K - sigma M is positive definite and
  // the six rigid modes come first, then the three wanted.
  const double sigma = -1e-5;
  CRun run;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Built inside the timed part so that the reference pays for its factorisation in each
    // iteration, as ours does.
    CLdltShiftInvert op(k, m);
    Spectra::SparseSymMatProd<double> bop(m);
    // Asks for 6 + 3 = 9 eigenpairs from a Lanczos basis of 2 * 9 + 1 = 19 vectors.
    Spectra::SymGEigsShiftSolver<CLdltShiftInvert, Spectra::SparseSymMatProd<double>, Spectra::GEigsMode::ShiftInvert>
        eigs(op, bop, kRigidModes + kModes, 2 * (kRigidModes + kModes) + 1, sigma);
    eigs.init();
    // LargestMagn ranks the transformed values 1 / (lambda - sigma): a rigid mode at 0 gives 1 /
    // 1e-5 = 1e5, and larger lambda give less. SmallestAlge then returns the lambda themselves in
    // ascending order.
    eigs.compute(Spectra::SortRule::LargestMagn, 1000, 1e-10, Spectra::SortRule::SmallestAlge);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (eigs.info() != Spectra::CompInfo::Successful) {
      state.SkipWithError("Spectra did not converge");
      return;
    }
    state.SetIterationTime(seconds);
    run.seconds += seconds;
    const Eigen::VectorXd values = eigs.eigenvalues();
    // Drops values 0 to 5, the rigid modes, and keeps 6 to 8.
    run.eigenvalues.assign(values.data() + kRigidModes, values.data() + kRigidModes + kModes);
    run.unknowns = mats.size;
  }
  run.seconds /= static_cast<double>(state.iterations());
  g_reference[h] = run;
}

// The range 0 to 2 indexes kElementLengths, so a change to that array's length needs the same
// change in both registrations.
BENCHMARK(BM_TarnwickSolve)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectraShiftInvertLdlt)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
  std::printf(
      "\nThree modes of the initial bar: ours (exact factor + block inverse iteration) beside "
      "Spectra shift-invert Lanczos with SimplicialLDLT, same K and M, this run; times in ms\n");
  std::printf("%6s %8s | %9s %6s | %9s | %7s | %s\n", "elen", "unknowns", "ours", "solves", "reference", "ratio",
              "largest relative difference of the modes");
  for (double h : kElementLengths) {
    // Tests with count first, because operator[] would insert an empty run for a benchmark that
    // was filtered out or failed.
    if (g_ours.count(h) == 0 || g_reference.count(h) == 0) continue;
    const CRun& ours = g_ours[h];
    const CRun& ref = g_reference[h];
    double difference = 0.0;
    // Compares by position, so both lists must hold the elastic modes in the same order.
    for (int i = 0; i < kModes && i < static_cast<int>(ours.eigenvalues.size()); ++i)
      difference = std::max(difference, std::fabs(ours.eigenvalues[i] - ref.eigenvalues[i]) / ref.eigenvalues[i]);
    std::printf("%6.1f %8ld | %9.3f %6ld | %9.3f | %7.2f | %.1e\n", h, ours.unknowns, ours.seconds * 1e3, ours.steps,
                ref.seconds * 1e3, ours.seconds / ref.seconds, difference);
  }
  std::printf("ratio = ours / reference; target <= 1.0\n");
}

// The first hook is null because the BENCHMARK macros above already register both benchmarks.
[[maybe_unused]] const bool kHooked = Bench::SetHooks({nullptr, PrintSummary});

}  // namespace
