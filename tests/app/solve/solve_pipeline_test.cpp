#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/solid/SolidEigenPipeline.h"
#include "app/solve/ModeSolveSettings.h"
#include "app/solve/SolveOptions.h"
#include "cad/InitialBar.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"
#include "tuning/SolveUnits.h"

namespace {

struct CModes {
  std::vector<double> eigenvalues;
  std::vector<double> frequencies;  // in the options' units
};

CModes SolveBar(const std::vector<Com::CVector2D>& outline, const Solve::SolveOptions& options) {
  Solid::ModeSolveResult result;
  std::string error;
  {
    TestSupport::CSilenceStdout quiet;
    EXPECT_TRUE(Solid::SolveModes(outline, Solve::ModeSolveSettingsFor(options), result, error, false)) << error;
  }
  CModes modes;
  modes.eigenvalues = result.eigenvalues;
  for (double lambda : result.eigenvalues)
    modes.frequencies.push_back(Tuning::FrequencyOfEigenvalue(lambda, options.units));
  return modes;
}

Solve::SolveOptions InMillimetres(double young, double poisson, double density) {
  Solve::SolveOptions options;
  options.units = {Tuning::LengthUnit::kMillimetre, {young, poisson, density}};
  return options;
}

std::vector<Com::CVector2D> Scaled(std::vector<Com::CVector2D> outline, double factor) {
  for (Com::CVector2D& p : outline) p = Com::CVector2D(p.x * factor, p.y * factor);
  return outline;
}

}  // namespace

// The initial bar at the program's element length: mode 1 is the window's
// pitch once its iteration has settled, and modes 1-3 are the dense
// generalized solver's lowest elastic eigenvalues of the same K and M, with
// either preconditioner.
TEST(SolvePipeline, InitialBarMatchesTheWindowAndADenseSolve) {
  const Solve::SolveOptions options;
  const CModes modes = SolveBar(Cad::InitialBarOutline(), options);
  ASSERT_EQ(modes.eigenvalues.size(), 3u);

  TestSupport::CSilenceStdout quiet;  // the pipeline's progress lines
  Solid::CSolidEigenPipeline window;
  window.BuildFromOutline(Cad::InitialBarOutline());
  window.n_iter = 2;  // as every idle pass
  for (int pass = 0; pass < 40; ++pass) window.SolveEigenStep();
  EXPECT_NEAR(modes.frequencies[0], window.frequency, 1e-6 * window.frequency);

  const Eigen::VectorXd dense = TestSupport::DenseGeneralizedEigenvalues(TestSupport::AssembleRawProblem(window));
  // The window's ILU(2) as the preconditioner gets there too, with more work.
  Solve::SolveOptions ilu;
  ilu.solver = Solve::SolverKind::kIlu;
  const CModes with_ilu = SolveBar(Cad::InitialBarOutline(), ilu);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(modes.eigenvalues[k], dense[6 + k], 1e-8 * dense[6 + k]) << k;
    EXPECT_NEAR(with_ilu.eigenvalues[k], dense[6 + k], 1e-8 * dense[6 + k]) << k;
  }
}

TEST(SolvePipeline, PhysicalUnitsFollowTheScalingRules) {
  const std::vector<Com::CVector2D> bar = Cad::InitialBarOutline();
  const CModes model = SolveBar(bar, Solve::SolveOptions());
  // The model's material in millimetres: the model frequency f_model =
  // sqrt(lambda) * factor becomes sqrt(lambda) / (2 pi * 0.001) hertz.
  const CModes mm = SolveBar(bar, InMillimetres(1000.0, 0.35, 1.0));
  // Twice the Young's modulus: every frequency times sqrt(2).
  const CModes stiffer = SolveBar(bar, InMillimetres(2000.0, 0.35, 1.0));
  // The outline, the thickness and with them the element and layer lengths
  // twice as large (the same mesh, scaled): every frequency halves.
  Solve::SolveOptions twice = InMillimetres(1000.0, 0.35, 1.0);
  twice.element_length *= 2.0;
  twice.thickness *= 2.0;
  twice.layer_length *= 2.0;
  const CModes larger = SolveBar(Scaled(bar, 2.0), twice);
  // Another Poisson's ratio enters the assembly.
  const CModes other_nu = SolveBar(bar, InMillimetres(1000.0, 0.25, 1.0));

  const double two_pi = 6.283185307179586;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const double hz = model.frequencies[k] / Tuning::kModelFrequencyFactor / (two_pi * 0.001);
    EXPECT_NEAR(mm.frequencies[k], hz, 1e-8 * hz);
    EXPECT_NEAR(stiffer.frequencies[k], std::sqrt(2.0) * hz, 1e-8 * hz);
    EXPECT_NEAR(larger.frequencies[k], hz / 2.0, 1e-8 * hz);
    EXPECT_GT(std::fabs(other_nu.frequencies[k] - hz), 1e-3 * hz);
  }
}

// Element order 2 on the accuracy mode's mesh: mode 1 is the window's
// accuracy pitch once settled, and the system has three unknowns per corner
// and per edge node.
TEST(SolvePipeline, OrderTwoMatchesTheWindowsAccuracyMode) {
  const Solid::CPipelineSettings accuracy = Solid::AccuracySettings();
  Solve::SolveOptions options;
  options.order = 2;
  options.mass = Solve::MassKind::kLumped;
  options.element_length = accuracy.elem_length;
  options.layer_length = accuracy.layer_length;
  Solid::ModeSolveResult result;
  std::string error;
  TestSupport::CSilenceStdout quiet;
  ASSERT_TRUE(Solid::SolveModes(Cad::InitialBarOutline(), Solve::ModeSolveSettingsFor(options), result, error, false))
      << error;
  ASSERT_EQ(result.eigenvalues.size(), 3u);
  EXPECT_GT(result.edge_nodes, result.mesh.NodeCount());
  EXPECT_EQ(result.unknowns, 3 * (result.mesh.NodeCount() + result.edge_nodes));
  ASSERT_EQ(result.shapes.size(), 3u);
  EXPECT_EQ(result.shapes[0].displacement.size(), static_cast<std::size_t>(3 * result.mesh.NodeCount()));
  // The exports' mesh holds every edge node, six on each tetrahedron, and the
  // shapes hold their displacements.
  EXPECT_EQ(result.mesh.EdgeNodeCount(), result.edge_nodes);
  EXPECT_EQ(result.mesh.tet_edges.size(), static_cast<std::size_t>(6 * result.mesh.TetCount()));
  EXPECT_EQ(result.shapes[2].edge_displacement.size(), static_cast<std::size_t>(3 * result.edge_nodes));

  Solid::CSolidEigenPipeline window(accuracy);
  window.BuildFromOutline(Cad::InitialBarOutline());
  window.n_iter = 2;
  for (int pass = 0; pass < 40; ++pass) window.SolveEigenStep();
  EXPECT_NEAR(Tuning::FrequencyOfEigenvalue(result.eigenvalues[0], options.units), window.frequency,
              1e-6 * window.frequency);

  // A matrix export of quadratic elements is refused, not written partially.
  Solid::ModeSolveResult refused;
  EXPECT_FALSE(Solid::SolveModes(Cad::InitialBarOutline(), Solve::ModeSolveSettingsFor(options), refused, error, true));
}

// A deadline that has passed stops the solve at its first check, after the
// mesh, and says how far it came.
TEST(SolvePipeline, StopsAtTheDeadlineSayingWhere) {
  Solid::CModeSolveSettings settings = Solve::ModeSolveSettingsFor(Solve::SolveOptions());
  settings.deadline = std::chrono::steady_clock::now();
  Solid::ModeSolveResult result;
  std::string error;
  TestSupport::CSilenceStdout quiet;
  EXPECT_FALSE(Solid::SolveModes(Cad::InitialBarOutline(), settings, result, error, false));
  EXPECT_TRUE(result.out_of_time);
  EXPECT_EQ(error, "stopped after the mesh (588 tetrahedra), before the assembly");
  EXPECT_TRUE(result.eigenvalues.empty());
}

// The grain of a wood follows the bar: a blank drawn along x and along y
// gives the same modes (up to its two meshes), and its quarter- and
// flat-sawn modes differ as the sawing says (flat-sawn: softer in bending
// through the thickness, stiffer in torsion).
TEST(SolvePipeline, WoodGrainFollowsTheBarWhereverItLies) {
  Solve::SolveOptions options;
  options.order = 2;
  options.thickness = 20.0;
  options.element_length = 12.0;
  options.layer_length = 20.0;
  options.modes = 2;
  options.units.length_unit = Tuning::LengthUnit::kMillimetre;
  ASSERT_TRUE(Tuning::MaterialPreset("hardwood", options.units.material));
  const std::vector<Com::CVector2D> along_x = {{0, 0}, {400, 0}, {400, 50}, {0, 50}};
  const std::vector<Com::CVector2D> along_y = {{0, 0}, {50, 0}, {50, 400}, {0, 400}};
  const auto solve = [](const std::vector<Com::CVector2D>& outline, const Solve::SolveOptions& o) {
    Solid::ModeSolveResult result;
    std::string error;
    TestSupport::CSilenceStdout quiet;
    EXPECT_TRUE(Solid::SolveModes(outline, Solve::ModeSolveSettingsFor(o, outline), result, error, false)) << error;
    std::vector<double> f;
    for (double lambda : result.eigenvalues) f.push_back(Tuning::FrequencyOfEigenvalue(lambda, o.units));
    return f;
  };
  const std::vector<double> x = solve(along_x, options);
  const std::vector<double> y = solve(along_y, options);
  ASSERT_EQ(x.size(), 2u);
  ASSERT_EQ(y.size(), 2u);
  for (int k = 0; k < 2; ++k) EXPECT_LT(std::fabs(std::log2(y[k] / x[k]) * 1200.0), 0.5) << "mode " << k + 1;
  Solve::SolveOptions flat = options;
  flat.units.material.sawing = Tuning::Sawing::kFlat;
  const std::vector<double> f = solve(along_y, flat);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_LT(f[0], y[0]);  // bending 1
  EXPECT_GT(f[1], y[1]);  // torsion 1
}
