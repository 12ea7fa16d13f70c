// The pipeline in accuracy mode (10-node tetrahedra) on the initial bar:
// its pitch against the converged continuum, the iteration against a dense
// generalized solver, and a drag against a rebuild.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/solid/SolidEigenPipeline.h"
#include "cad/Cad2D.h"
#include "cad/InitialBar.h"
#include "tests/support/ShiftInvertReference.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"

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
  CPipelineSettings settings = Solid::AccuracySettings();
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

// Modes 1 and 2 of the mesh's K and M (no solve of the pipeline needed).
Eigen::VectorXd LowestModesHz(const CPipelineSettings& settings) {
  CSolidEigenPipeline p(settings);
  TestSupport::CSilenceStdout quiet;
  p.loop_ids.push_back(p.cad.AddPolygonLoop(Cad::InitialBarOutline(), 0));
  p.Remesh();
  p.BuildFields();
  const Eigen::VectorXd lambda =
      TestSupport::SpectraLowestElastics(TestSupport::StandardForm(TestSupport::AssembleRawProblem(p)), 2);
  return lambda.unaryExpr([](double l) { return TestSupport::FrequencyOf(l); });
}

// On the program's accuracy mesh both modes are within 2 and 3 cents of the
// continuum; element length 10 (whose mode 1 is just outside: -2.07 cents)
// and 5 show the convergence toward it.
TEST(AccuracyMode, PitchOfTheBarNearTheContinuum) {
  const Eigen::VectorXd chosen = LowestModesHz(Solid::AccuracySettings());
  RecordProperty("mode1_hz", std::to_string(chosen[0]));
  RecordProperty("mode2_hz", std::to_string(chosen[1]));
  EXPECT_LT(std::fabs(Cents(chosen[0], kContinuumMode1)), 2.0) << chosen[0];
  EXPECT_LT(std::fabs(Cents(chosen[1], kContinuumMode2)), 3.0) << chosen[1];

  CPipelineSettings at10 = Solid::AccuracySettings();
  at10.elem_length = 10.0;
  CPipelineSettings at5 = Solid::AccuracySettings();
  at5.elem_length = 5.0;
  const Eigen::VectorXd coarse = LowestModesHz(at10);
  const Eigen::VectorXd fine = LowestModesHz(at5);
  EXPECT_LT(std::fabs(Cents(fine[0], kContinuumMode1)), std::fabs(Cents(coarse[0], kContinuumMode1)));
  EXPECT_LT(std::fabs(Cents(fine[1], kContinuumMode2)), std::fabs(Cents(coarse[1], kContinuumMode2)));
  // Linear elements lock: their pitch is far above, 10-node ones near.
  EXPECT_GT(Cents(LowestModesHz(CPipelineSettings())[0], kContinuumMode1), 1000.0);

  // The mode's own iteration settles on the independent solver's value.
  std::unique_ptr<CSolidEigenPipeline> p = BuildBar(Solid::AccuracySettings());
  Settle(*p);
  EXPECT_NEAR(p->frequency / chosen[0], 1.0, 1e-8) << p->frequency;
}

// The iteration settles on the dense solver's lowest elastic eigenvalue of
// the same K and M (corner and edge unknowns), and the rigid modes, edge
// nodes included, are the six zero eigenvalues it deflates.
TEST(AccuracyMode, IterationEqualsTheDenseGeneralizedSolve) {
  std::unique_ptr<CSolidEigenPipeline> p = BuildBar(CoarseAccuracy());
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

// Dragging the vertex at (15, 0) to (25, 0) a unit at a time on the mode's
// own mesh, following the mesh (reconnecting when it flips) and stepping as
// the idle callback does, ends within 1 cent of a bar rebuilt from the moved
// outline.
TEST(AccuracyMode, DragAgreesWithARebuild) {
  std::unique_ptr<CSolidEigenPipeline> p = BuildBar(Solid::AccuracySettings());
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
  std::unique_ptr<CSolidEigenPipeline> rebuilt = BuildBar(Solid::AccuracySettings(), moved);
  Settle(*rebuilt);
  RecordProperty("incremental_hz", std::to_string(p->frequency));
  RecordProperty("rebuilt_hz", std::to_string(rebuilt->frequency));
  EXPECT_LT(std::fabs(Cents(p->frequency, rebuilt->frequency)), 1.0) << p->frequency << " " << rebuilt->frequency;
}

}  // namespace
