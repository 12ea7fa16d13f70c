#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "linsys/LinearSystem.h"
#include "linsys/ModeIteration.h"
#include "linsys/Preconditioner.h"
#include "matvec/Vector_Blk.h"
#include "tests/support/GridSystem.h"
#include "tests/support/SilenceStdout.h"

namespace {

// The lowest eigenvalues of the fixed-boundary grid Laplacian, each once per
// component: sum over the axes of 2 - 2 cos(pi k / (n + 1)), k = 1..n.
std::vector<double> GridEigenvalues(const TestSupport::CGrid& grid, int count) {
  const double pi = 3.14159265358979323846;
  auto axis = [&](int k, int n) { return 2.0 - 2.0 * std::cos(pi * k / (n + 1)); };
  std::vector<double> values;
  for (int i = 1; i <= grid.nx; ++i)
    for (int j = 1; j <= grid.ny; ++j)
      for (int k = 1; k <= grid.nz; ++k)
        for (int c = 0; c < 3; ++c)
          values.push_back(axis(i, grid.nx) + axis(j, grid.ny) + axis(k, grid.nz) - grid.shift);
  std::sort(values.begin(), values.end());
  values.resize(count);
  return values;
}

// A start vector with a part in every eigenvector.
void FillStart(LsSol::CLinearSystem& ls) {
  MatVec::CVector_Blk& x = ls.UpdateVector(0);
  for (int i = 0; i < x.Size(); ++i) x[i] = 1.0 + 0.37 * std::sin(1.7 * i);
}

// ls <- the grid's Laplacian, prec <- its complete factor (exact solves),
// quietly (the factor's fill lines).
bool AssembleAndFactor(const TestSupport::CGrid& grid, LsSol::CLinearSystem& ls, LsSol::CPreconditioner_ILU& prec) {
  TestSupport::AssembleGridLaplacian(grid, ls);
  prec.fill_levels.push_back({-1, -1});
  TestSupport::CSilenceStdout quiet;
  return prec.SetupPattern(ls) && prec.SetValue(ls);
}

}  // namespace

TEST(ModeIteration, FindsRepeatedAndDistinctEigenvaluesInOrder) {
  // Three components per node make every eigenvalue threefold: modes 1-3 share
  // one value, modes 4-6 the next; the block must find each copy once.
  TestSupport::CGrid grid{6, 5, 4};
  grid.shift = -0.5;  // K + 0.5 I: the added diagonal is taken off again
  LsSol::CLinearSystem ls;
  LsSol::CPreconditioner_ILU prec;
  ASSERT_TRUE(AssembleAndFactor(grid, ls, prec));
  // The same with each solve one application of the exact factor to the
  // whole block (no conjugate gradients): the same values and steps.
  long cg_steps = -1;
  for (bool exact_solves : {false, true}) {
    SCOPED_TRACE(exact_solves ? "block solves" : "conjugate-gradient solves");
    FillStart(ls);
    LsSol::ModeIterationSettings settings;
    settings.exact_solves = exact_solves;
    LsSol::ModeIterationResult result;
    std::string error;
    ASSERT_TRUE(LsSol::FindLowestModes(ls, prec, {}, 0.5, 6, 3, settings, result, error)) << error;
    const std::vector<double> expected = GridEigenvalues({6, 5, 4}, 6);
    ASSERT_EQ(result.eigenvalues.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(result.eigenvalues[k], expected[k], 1e-9 * expected[k]) << k;
    EXPECT_EQ(result.steps % (6 + LsSol::kGuardVectors), 0);  // whole block steps
    if (cg_steps < 0) cg_steps = result.steps;
    EXPECT_EQ(result.steps, cg_steps);
    // The modes are left orthonormal in temporaries 3..8.
    for (int a = 3; a < 9; ++a)
      for (int b = 3; b <= a; ++b) EXPECT_NEAR(ls.Dot(a, b), a == b ? 1.0 : 0.0, 1e-9) << a << " " << b;
  }
}

TEST(ModeIteration, RecoversFromAZeroStartAndSaysWhatFails) {
  TestSupport::CGrid grid{4, 4, 4};
  LsSol::CLinearSystem ls;
  LsSol::CPreconditioner_ILU prec;
  ASSERT_TRUE(AssembleAndFactor(grid, ls, prec));
  // A zero start vector leaves the block dependent: it restarts pseudo-random.
  ls.UpdateVector(0).SetZero();
  LsSol::ModeIterationResult result;
  std::string error;
  ASSERT_TRUE(LsSol::FindLowestModes(ls, prec, {}, 0.0, 2, 3, LsSol::ModeIterationSettings(), result, error)) << error;
  const std::vector<double> expected = GridEigenvalues(grid, 2);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(result.eigenvalues[k], expected[k], 1e-9 * expected[k]) << k;

  FillStart(ls);
  LsSol::ModeIterationSettings settings;
  settings.max_steps = 2;  // never enough for 1e-9
  result = LsSol::ModeIterationResult();
  EXPECT_FALSE(LsSol::FindLowestModes(ls, prec, {}, 0.0, 2, 3, settings, result, error));
  EXPECT_EQ(error, "mode 1: no convergence in 2 block steps");

  // More modes than unknowns.
  TestSupport::CGrid one{1, 1, 1};
  LsSol::CLinearSystem tiny;
  TestSupport::AssembleGridLaplacian(one, tiny);
  EXPECT_FALSE(LsSol::FindLowestModes(tiny, prec, {}, 0.0, 4, 3, LsSol::ModeIterationSettings(), result, error));
  EXPECT_EQ(error, "the mesh has only 3 unknowns");
}

TEST(ModeIteration, StopsAtItsDeadline) {
  TestSupport::CGrid grid{4, 4, 4};
  LsSol::CLinearSystem ls;
  LsSol::CPreconditioner_ILU prec;
  ASSERT_TRUE(AssembleAndFactor(grid, ls, prec));
  FillStart(ls);
  LsSol::ModeIterationSettings settings;
  settings.deadline = std::chrono::steady_clock::now();  // already passed at the first solve
  LsSol::ModeIterationResult result;
  std::string error;
  EXPECT_FALSE(LsSol::FindLowestModes(ls, prec, {}, 0.0, 2, 3, settings, result, error));
  EXPECT_TRUE(result.out_of_time);
  EXPECT_EQ(result.steps, 0);
  EXPECT_EQ(error, "stopped in block step 1, mode 1 not converged yet");
}

namespace {

// The exact factor with a relative error of `noise` in every entry of its
// result, a fixed pseudo-random sequence: solves that can never be more
// accurate than that, as an exact factor of an ill-conditioned matrix is.
class CNoisyPreconditioner : public LsSol::CPreconditioner {
 public:
  CNoisyPreconditioner(LsSol::CPreconditioner& exact_in, double noise_in) : exact(exact_in), noise(noise_in) {}
  bool SetupPattern(const LsSol::CLinearSystem& ls) override { return exact.SetupPattern(ls); }
  bool SetValue(const LsSol::CLinearSystem& ls) override { return exact.SetValue(ls); }
  bool ApplyPreconditioner(LsSol::CLinearSystem& ls, int iv) override {
    if (!exact.ApplyPreconditioner(ls, iv)) return false;
    MatVec::CVector_Blk& v = ls.Vector(iv, 0);
    for (int i = 0; i < v.Size(); ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      v[i] *= 1.0 + noise * (static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0);
    }
    return true;
  }

 private:
  LsSol::CPreconditioner& exact;
  double noise;
  unsigned long long state = 1;
};

}  // namespace

// Estimates that wander at the solves' noise, far above the tolerance, stop
// the iteration early with MODES_STAGNATED and the estimates reached, instead
// of running to the step limit.
TEST(ModeIteration, StagnatingEstimateStopsEarlyWithItsReason) {
  TestSupport::CGrid grid{5, 4, 3};
  LsSol::CLinearSystem ls;
  TestSupport::AssembleGridLaplacian(grid, ls);
  LsSol::CPreconditioner_ILU exact;
  exact.fill_levels.push_back({-1, -1});
  CNoisyPreconditioner prec(exact, 1e-6);
  {
    TestSupport::CSilenceStdout quiet;
    ASSERT_TRUE(prec.SetupPattern(ls));
    ASSERT_TRUE(prec.SetValue(ls));
  }
  FillStart(ls);
  LsSol::ModeIterationSettings settings;
  settings.solve = {1e-12, 1};  // one step of each solve: its result keeps the noise
  LsSol::ModeIterationResult result;
  std::string error;
  EXPECT_FALSE(LsSol::FindLowestModes(ls, prec, {}, 0.0, 2, 3, settings, result, error));
  EXPECT_EQ(result.outcome, LsSol::MODES_STAGNATED);
  EXPECT_EQ(error.rfind("mode ", 0), 0u) << error;
  EXPECT_NE(error.find("stagnates"), std::string::npos) << error;
  const long block = 2 + LsSol::kGuardVectors;
  EXPECT_LT(result.steps, 100 * block);  // far below the 500 block steps
  EXPECT_GT(result.stagnated_change, settings.relative_change);
  const std::vector<double> expected = GridEigenvalues(grid, 2);
  ASSERT_EQ(result.eigenvalues.size(), 2u);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(result.eigenvalues[k], expected[k], 1e-4 * expected[k]) << k;
}

TEST(ModeIteration, StartBlockOfModesConvergesSoonerAndABadOneIsTheColdStart) {
  TestSupport::CGrid grid{6, 5, 4};
  LsSol::CLinearSystem ls;
  LsSol::CPreconditioner_ILU prec;
  ASSERT_TRUE(AssembleAndFactor(grid, ls, prec));
  const int modes = 4, first = 3;
  const auto solve = [&](const std::vector<std::vector<double>>* start, LsSol::ModeIterationResult& result) {
    FillStart(ls);
    LsSol::ModeIterationSettings settings;
    settings.start_block = start;
    std::string error;
    EXPECT_TRUE(LsSol::FindLowestModes(ls, prec, {}, 0.0, modes, first, settings, result, error)) << error;
  };
  LsSol::ModeIterationResult cold;
  solve(nullptr, cold);
  EXPECT_FALSE(cold.warm_started);
  // The converged modes, a little disturbed, as the start of the same problem.
  std::vector<std::vector<double>> found;
  for (int k = 0; k < modes; ++k) {
    std::vector<double> v;
    const MatVec::CVector_Blk& x = ls.Vector(first + k, 0);
    for (int i = 0; i < x.Size(); ++i) v.push_back(x[i] * (1.0 + 1e-3 * std::sin(3.1 * i + k)));
    found.push_back(v);
  }
  LsSol::ModeIterationResult warm;
  solve(&found, warm);
  EXPECT_TRUE(warm.warm_started);
  ASSERT_EQ(warm.eigenvalues.size(), cold.eigenvalues.size());
  for (int k = 0; k < modes; ++k) EXPECT_NEAR(warm.eigenvalues[k], cold.eigenvalues[k], 1e-9 * cold.eigenvalues[k]);
  EXPECT_LT(warm.block_steps, cold.block_steps);
  EXPECT_EQ(warm.steps, warm.block_steps * (modes + LsSol::kGuardVectors));

  // Starts that cannot be used leave the iteration exactly as without them.
  std::vector<std::vector<double>> short_vector = found, not_finite = found, none;
  short_vector[1].pop_back();
  not_finite[2][5] = NAN;
  for (const auto* start : {&short_vector, &not_finite, &none}) {
    LsSol::ModeIterationResult result;
    solve(start, result);
    EXPECT_FALSE(result.warm_started);
    EXPECT_EQ(result.block_steps, cold.block_steps);
    EXPECT_EQ(result.eigenvalues, cold.eigenvalues);  // bit for bit
  }
}
