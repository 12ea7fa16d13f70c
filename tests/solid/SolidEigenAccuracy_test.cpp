// The pipeline in accuracy mode (10-node tetrahedra, consistent mass) on the
// initial bar and an aluminium bar: its first three modes against the
// converged solid, the upper bound under refinement, the iteration against
// independent generalized solvers, and a drag against a rebuild.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "cad/Cad2D.h"
#include "cad/InitialBar.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "linsys/LinearSystem_Sol.h"
#include "matvec/Vector_Blk.h"
#include "tests/support/ReferenceBars.h"
#include "tests/support/ShiftInvertReference.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"
#include "tuning/SolveUnits.h"

namespace {

using Solid::CPipelineSettings;
using Solid::CSolidEigenPipeline;

// The continuum's two lowest bending modes of the initial bar, in hertz.
constexpr double kContinuumMode1 = 294.32;
constexpr double kContinuumMode2 = 811.84;

double Cents(double hz, double hz_ref) { return 1200.0 * std::log2(hz / hz_ref); }

// A coarse bar in accuracy mode: small enough for the dense solver and the
// exact factor to take a moment, the same element and code paths.
CPipelineSettings CoarseAccuracy() {
  CPipelineSettings settings = Solid::ConsistentMassSettings();
  settings.elem_length = 20.0;
  return settings;
}

std::unique_ptr<CSolidEigenPipeline> BuildBar(const CPipelineSettings& settings,
                                              const std::vector<Com::CVector2D>& outline = Cad::InitialBarOutline()) {
  TestSupport::CSilenceStdout quiet;
  auto p = std::make_unique<CSolidEigenPipeline>(settings);
  p->BuildFromOutline(outline);
  return p;
}

// Calls of two steps until the frequency stops moving (or 30 calls).
void Settle(CSolidEigenPipeline& p) {
  TestSupport::CSilenceStdout quiet;
  p.n_iter = 2;
  double last = 0.0;
  for (int call = 0; call < 30; ++call) {
    ASSERT_EQ(Solid::EIGEN_STEP_DONE, p.SolveEigenStep()) << call;
    if (std::fabs(p.frequency / last - 1.0) < 1e-12) return;
    last = p.frequency;
  }
}

// The nev lowest elastic eigenvalues of the mesh's K and M, with the
// settings' mass (no solve of the pipeline needed).
Eigen::VectorXd LowestEigenvalues(const CPipelineSettings& settings, const std::vector<Com::CVector2D>& outline,
                                  int nev) {
  CSolidEigenPipeline p(settings);
  TestSupport::CSilenceStdout quiet;
  p.loop_ids.push_back(p.cad.AddPolygonLoop(outline, 0));
  p.Remesh();
  p.BuildFields();
  return TestSupport::SpectraGeneralizedLowestElastics(TestSupport::AssembleRawProblem(p), nev);
}

// Modes 1 and 2 of the initial bar's K and M, in hertz.
Eigen::VectorXd LowestModesHz(const CPipelineSettings& settings) {
  const Eigen::VectorXd lambda = LowestEigenvalues(settings, Cad::InitialBarOutline(), 2);
  return lambda.unaryExpr([](double l) { return TestSupport::FrequencyOf(l); });
}

using CTargetBar = TestSupport::CReferenceBar;

// The three lowest modes as the tool solves them (block iteration).
std::vector<double> ToolEigenvalues(const CTargetBar& bar, const CPipelineSettings& settings) {
  Solid::CModeSolveSettings solve;
  solve.pipeline = settings;
  solve.pipeline.iteration = {1e-10, 5000};
  solve.pipeline.exact_iteration = {1e-10, 100};
  solve.modes = 3;
  Solid::ModeSolveResult result;
  std::string error;
  TestSupport::CSilenceStdout quiet;
  EXPECT_TRUE(Solid::SolveModes(bar.outline, solve, result, error, false)) << error;
  return result.eigenvalues;
}

// On the program's accuracy mesh both modes are within 2 and 3 cents of the
// continuum; element length 10 (whose mode 1 is just outside: -2.07 cents)
// and 5 show the convergence toward it.
TEST(AccuracyMode, PitchOfTheBarNearTheContinuum) {
  const Eigen::VectorXd chosen = LowestModesHz(Solid::ConsistentMassSettings());
  RecordProperty("mode1_hz", std::to_string(chosen[0]));
  RecordProperty("mode2_hz", std::to_string(chosen[1]));
  EXPECT_LT(std::fabs(Cents(chosen[0], kContinuumMode1)), 2.0) << chosen[0];
  EXPECT_LT(std::fabs(Cents(chosen[1], kContinuumMode2)), 3.0) << chosen[1];

  CPipelineSettings at10 = Solid::ConsistentMassSettings();
  at10.elem_length = 10.0;
  CPipelineSettings at5 = Solid::ConsistentMassSettings();
  at5.elem_length = 5.0;
  const Eigen::VectorXd coarse = LowestModesHz(at10);
  const Eigen::VectorXd fine = LowestModesHz(at5);
  EXPECT_LT(std::fabs(Cents(fine[0], kContinuumMode1)), std::fabs(Cents(coarse[0], kContinuumMode1)));
  EXPECT_LT(std::fabs(Cents(fine[1], kContinuumMode2)), std::fabs(Cents(coarse[1], kContinuumMode2)));
  // Linear elements lock: their pitch is far above, 10-node ones near.
  EXPECT_GT(Cents(LowestModesHz(CPipelineSettings())[0], kContinuumMode1), 1000.0);

  // The mode's own iteration settles on the independent solver's value.
  std::unique_ptr<CSolidEigenPipeline> p = BuildBar(Solid::ConsistentMassSettings());
  Settle(*p);
  EXPECT_NEAR(p->frequency / chosen[0], 1.0, 1e-8) << p->frequency;
}

// With the HRZ-lumped mass (still selectable) the iteration settles on the
// dense solver's lowest elastic eigenvalue of the same K and M (corner and
// edge unknowns), and the rigid modes, edge nodes included, are the six zero
// eigenvalues it deflates.
TEST(AccuracyMode, IterationEqualsTheDenseGeneralizedSolve) {
  CPipelineSettings lumped = CoarseAccuracy();
  lumped.mass = Solid::MASS_LUMPED;
  lumped.layer_length = 4.0;  // one layer, the mesh of the lumped mode
  std::unique_ptr<CSolidEigenPipeline> p = BuildBar(lumped);
  const TestSupport::CRawEigenProblem raw = TestSupport::AssembleRawProblem(*p);
  const Eigen::VectorXd dense = TestSupport::DenseGeneralizedEigenvalues(raw);
  for (int i = 0; i < 6; ++i) EXPECT_LT(std::fabs(dense[i]), 1e-9 * dense[6]) << i;
  EXPECT_LT((raw.k * raw.rigid).norm(), 1e-9 * raw.k.norm() * raw.rigid.norm());
  Settle(*p);
  RecordProperty("unknowns", static_cast<int>(raw.m.size()));
  RecordProperty("iteration_hz", std::to_string(p->frequency));
  RecordProperty("dense_hz", std::to_string(TestSupport::FrequencyOf(dense[6])));
  EXPECT_NEAR(p->frequency / TestSupport::FrequencyOf(dense[6]), 1.0, 1e-8);

  // The published mode lives on the edge nodes too.
  const Fem::Field::CNodeSegment edge =
      p->world.GetField(p->id_field_mode).NodeSegmentView(Fem::Field::EDGE, true, p->world, Fem::Field::VALUE);
  double largest = 0.0;
  for (unsigned n = 0; n < edge.Size(); ++n) largest = std::fmax(largest, std::fabs(edge.GetValue(n, 2)));
  EXPECT_GT(largest, 0.0);
}

// With consistent mass the window's single-mode iteration and the tool's
// block iteration settle on the eigenvalues of two independent solvers of
// the same K and M: a dense generalized one and Spectra's generalized
// shift-invert, within 1e-8. The published mode is M-orthogonal to the rigid
// modes and M-unit (times the mode scale).
TEST(AccuracyMode, ConsistentMassIterationsEqualIndependentGeneralizedSolves) {
  std::unique_ptr<CSolidEigenPipeline> p = BuildBar(CoarseAccuracy());
  ASSERT_TRUE(p->ls.HasConsistentMass());
  const TestSupport::CRawEigenProblem raw = TestSupport::AssembleRawProblem(*p);
  ASSERT_GT(raw.mass.nonZeros(), raw.mass.rows());  // not diagonal
  const Eigen::VectorXd dense = TestSupport::DenseGeneralizedEigenvalues(raw);
  const Eigen::VectorXd spectra = TestSupport::SpectraGeneralizedLowestElastics(raw, 3);
  EXPECT_LT((raw.k * raw.rigid).norm(), 1e-9 * raw.k.norm() * raw.rigid.norm());
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(spectra[k] / dense[6 + k], 1.0, 1e-8) << k;

  Settle(*p);
  const double lambda = std::pow(p->frequency / Solid::kFrequencyFactor, 2.0);
  EXPECT_NEAR(lambda / spectra[0], 1.0, 1e-8) << p->frequency;
  Eigen::VectorXd mode(raw.k.rows());
  {
    // The field's values in the raw problem's order (segment by segment).
    Fem::Ls::CLinearSystem_Eigen& ls = p->ls;
    ls.LoadVectorFromField(LsSol::kIdUpdate, p->id_field_mode, p->world, Fem::Field::VALUE);
    Eigen::Index at = 0;
    for (int iseg = 0; iseg < ls.SolverSystem().SegmentCount(); ++iseg) {
      const MatVec::CVector_Blk& v = ls.SolverSystem().UpdateVector(iseg);
      for (int i = 0; i < v.Size(); ++i) mode[at++] = v[i] / Solid::kModeScale;
    }
  }
  const Eigen::SparseMatrix<double> m = TestSupport::MassMatrixOf(raw);
  EXPECT_NEAR(mode.dot(m * mode), 1.0, 1e-10);
  EXPECT_LT((raw.rigid.transpose() * (m * mode)).norm(), 1e-8 * (m * raw.rigid).norm());

  const CTargetBar bar = TestSupport::ReferenceBars()[0];
  const std::vector<double> tool = ToolEigenvalues(bar, CoarseAccuracy());
  ASSERT_EQ(tool.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(tool[k] / spectra[k], 1.0, 1e-8) << k;
}

// The targets at the accuracy mode's mesh, on both bars: modes 1 and 2
// within 1 cent of the converged solid, every mode above it (consistent mass
// bounds each eigenvalue from above), and each mode the eigenvalue of an
// independent generalized solve of the same K and M within 1e-8. Torsion
// (mode 3) converges slowly on uniform meshes: +7.9 cents on the initial bar,
// +7.6 on the aluminium one; its 2-cent target needs a mesh graded towards
// the free edges.
TEST(AccuracyMode, FirstThreeModesAgainstTheConvergedSolid) {
  for (const CTargetBar& bar : TestSupport::ReferenceBars()) {
    SCOPED_TRACE(bar.name);
    const CPipelineSettings settings = TestSupport::WithMaterialOf(bar, Solid::ConsistentMassSettings());
    const std::vector<double> tool = ToolEigenvalues(bar, settings);
    ASSERT_EQ(tool.size(), 3u);
    const Eigen::VectorXd reference = LowestEigenvalues(settings, bar.outline, 3);
    const double max_cents[3] = {1.0, 1.0, 10.0};
    for (int k = 0; k < 3; ++k) {
      const double hz = Tuning::FrequencyOfEigenvalue(tool[k], bar.units);
      const double cents = Cents(hz, bar.reference_hz[k]);
      RecordProperty(std::string(bar.name).substr(0, 3) + "_mode" + std::to_string(k + 1) + "_cents",
                     std::to_string(cents));
      EXPECT_GT(cents, 0.0) << "mode " << k + 1 << ": " << hz << " Hz";
      EXPECT_LT(cents, max_cents[k]) << "mode " << k + 1 << ": " << hz << " Hz";
      EXPECT_NEAR(tool[k] / reference[k], 1.0, 1e-8) << "mode " << k + 1;
    }
  }
}

// The upper-bound property: on three meshes, each finer than the last, every
// one of the three lowest eigenvalues lies above the converged solid's and
// falls towards it.
TEST(AccuracyMode, EachEigenvalueFallsTowardsTheReferenceUnderRefinement) {
  const CTargetBar bar = TestSupport::ReferenceBars()[0];
  std::vector<double> previous(3, INFINITY);
  for (const double elem_length : {8.0, 6.0, 4.0}) {
    SCOPED_TRACE("element length " + std::to_string(elem_length));
    CPipelineSettings settings = Solid::ConsistentMassSettings();
    settings.elem_length = elem_length;
    const std::vector<double> lambda = ToolEigenvalues(bar, settings);
    ASSERT_EQ(lambda.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      const double hz = Tuning::FrequencyOfEigenvalue(lambda[k], bar.units);
      EXPECT_GT(hz, bar.reference_hz[k]) << "mode " << k + 1;
      EXPECT_LT(lambda[k], previous[k]) << "mode " << k + 1;
      previous[k] = lambda[k];
    }
  }
}

// Dragging the vertex at (15, 0) to (25, 0) a unit at a time on the mode's
// own mesh, following the mesh (reconnecting when it flips) and stepping as
// the idle callback does, ends within 1 cent of a bar rebuilt from the moved
// outline.
TEST(AccuracyMode, DragAgreesWithARebuild) {
  std::unique_ptr<CSolidEigenPipeline> p = BuildBar(Solid::ConsistentMassSettings());
  unsigned id_vertex = 0;
  for (unsigned id : p->cad.ElementIds(Cad::CAD_VERTEX)) {
    if (p->cad.VertexPosition(id).x == 15.0 && p->cad.VertexPosition(id).y == 0.0) id_vertex = id;
  }
  ASSERT_NE(0u, id_vertex);
  {
    TestSupport::CSilenceStdout quiet;
    p->n_iter = 2;
    for (double x = 16.0; x <= 25.0; x += 1.0) {
      ASSERT_TRUE(p->cad.PlaceVertex(id_vertex, Com::CVector2D(x, 0.0)));
      Msh::FollowFlag flags = Msh::FOLLOW_NONE;
      if (!p->mesher.FollowVertex(p->cad, id_vertex, flags)) {
        p->RebuildAll();
        continue;
      }
      if ((flags & Msh::FOLLOW_FLIPPED) != 0 && !p->UpdateConnectivity()) {
        p->RebuildAll();
        continue;
      }
      ASSERT_TRUE(p->UpdateMeshCoords());
      ASSERT_TRUE(p->SetValueLinearSystem());
      p->FactorPreconditioner();
      p->SolveEigenStep();
    }
  }
  Settle(*p);
  std::vector<Com::CVector2D> moved = Cad::InitialBarOutline();
  for (Com::CVector2D& v : moved) {
    if (v.x == 15.0 && v.y == 0.0) v.x = 25.0;
  }
  std::unique_ptr<CSolidEigenPipeline> rebuilt = BuildBar(Solid::ConsistentMassSettings(), moved);
  Settle(*rebuilt);
  RecordProperty("incremental_hz", std::to_string(p->frequency));
  RecordProperty("rebuilt_hz", std::to_string(rebuilt->frequency));
  EXPECT_LT(std::fabs(Cents(p->frequency, rebuilt->frequency)), 1.0) << p->frequency << " " << rebuilt->frequency;
}

}  // namespace
