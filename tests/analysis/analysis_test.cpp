// The program's analysis without a display: the start-up solve, the idle pass and
// its refactorisation rule, the drag bookkeeping (flags, pending vertices, refused
// moves), the reset, outlines without a solid, and the incremental path against a
// rebuild.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "app/solve/BarInput.h"
#include "app/solve/BarSolve.h"
#include "app/solve/SolveOptions.h"
#include "cad/BarProfile.h"
#include "cad/InitialBar.h"
#include "fem/field/ElemAry.h"
#include "fem/field/Field.h"
#include "linsys/LinearSystem.h"
#include "tests/analysis/AnalysisDriver.h"
#include "tests/support/ReferenceBars.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/TestOutlines.h"
#include "tests/support/Valid.h"
#include "tuning/SolveUnits.h"
#include "view/DrawerCad2D.h"

namespace {

using AnalysisDriver::Cents;
using AnalysisDriver::EdgeBetween;
using AnalysisDriver::IdlePass;
using AnalysisDriver::VertexAt;
using Com::CVector2D;

// The ILU(2) of the program, counting its numeric factorisations.
class CCountingPreconditioner : public LsSol::CPreconditioner {
 public:
  bool SetupPattern(const LsSol::CLinearSystem& ls) override {
    ilu.Clear();
    ilu.fill_levels.emplace_back(CAnalysisResponsive_SolidEigen3DExt::kFillLevel, -1);
    return ilu.SetupPattern(ls);
  }
  bool SetValue(const LsSol::CLinearSystem& ls) override {
    ++factorisations;
    return ilu.SetValue(ls);
  }
  bool ApplyPreconditioner(LsSol::CLinearSystem& ls, int iv) override { return ilu.ApplyPreconditioner(ls, iv); }

  LsSol::CPreconditioner_ILU ilu;
  int factorisations = 0;
};

// The values of a field's corner nodes, node after node.
std::vector<double> FieldValues(CAnalysisResponsive_SolidEigen3DExt& analysis, unsigned id_field) {
  const Fem::Field::CNodeSegment seg =
      analysis.pipeline.world.GetField(id_field).NodeSegmentView(Fem::Field::CORNER, true, analysis.pipeline.world,
                                                                 Fem::Field::VALUE);
  std::vector<double> values;
  for (unsigned i = 0; i < seg.Size(); ++i) {
    for (int k = 0; k < seg.len; ++k) values.push_back(seg.GetValue(i, k));
  }
  return values;
}

// What f writes to standard output (the fixture's silencer stays in place around it).
std::string OutputOf(const std::function<void()>& f) {
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  f();
  std::cout.rdbuf(saved);
  return out.str();
}

// Everything a drag may change besides the eigenvector estimate and the frequency.
struct Snapshot {
  std::vector<CVector2D> outline;
  std::vector<CVector2D> mesh_points;
  size_t nsolid_points;
  bool is_cad_moved, is_mesh_moved, is_mesh_remeshed;
  std::vector<unsigned> pending;
};

Snapshot Take(const CAnalysisResponsive_SolidEigen3DExt& a) {
  return {AnalysisDriver::OutlinePoints(a),
          a.mesher.Points(),
          a.pipeline.mesh3d.points.size(),
          a.is_cad_moved,
          a.is_mesh_moved,
          a.is_mesh_remeshed,
          std::vector<unsigned>(a.pending_vertex_ids.begin(), a.pending_vertex_ids.end())};
}

void ExpectSame(const Snapshot& before, const Snapshot& after) {
  ASSERT_EQ(before.outline.size(), after.outline.size());
  for (size_t i = 0; i < before.outline.size(); ++i) {
    EXPECT_EQ(before.outline[i].x, after.outline[i].x) << "outline vertex " << i;
    EXPECT_EQ(before.outline[i].y, after.outline[i].y) << "outline vertex " << i;
  }
  ASSERT_EQ(before.mesh_points.size(), after.mesh_points.size());
  for (size_t i = 0; i < before.mesh_points.size(); ++i) {
    EXPECT_EQ(before.mesh_points[i].x, after.mesh_points[i].x) << "mesh point " << i;
    EXPECT_EQ(before.mesh_points[i].y, after.mesh_points[i].y) << "mesh point " << i;
  }
  EXPECT_EQ(before.nsolid_points, after.nsolid_points);
  EXPECT_EQ(before.is_cad_moved, after.is_cad_moved);
  EXPECT_EQ(before.is_mesh_moved, after.is_mesh_moved);
  EXPECT_EQ(before.is_mesh_remeshed, after.is_mesh_remeshed);
  EXPECT_EQ(before.pending, after.pending);
}

// One analysis, started as the program starts it.
class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override { analysis.BuildInitialModel(); }

  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt analysis;
};

TEST_F(AnalysisTest, StartUpSolvesTheInitialBar) {
  // The same pipeline run by the eigen engine's own driver: the same three steps
  // from the same pseudo-random vector give the same numbers.
  Solid::CSolidEigenPipeline engine;
  ASSERT_TRUE(engine.BuildFromOutline(Cad::InitialBarOutline()));
  engine.n_iter = Solid::kStepsPerIdlePass;
  EXPECT_EQ(analysis.Frequency(), engine.frequency);
  EXPECT_EQ(FieldValues(analysis, analysis.pipeline.id_field_mode), [&] {
    const Fem::Field::CNodeSegment seg =
        engine.world.GetField(engine.id_field_mode)
            .NodeSegmentView(Fem::Field::CORNER, true, engine.world, Fem::Field::VALUE);
    std::vector<double> values;
    for (unsigned i = 0; i < seg.Size(); ++i)
      for (int k = 0; k < seg.len; ++k) values.push_back(seg.GetValue(i, k));
    return values;
  }());
  EXPECT_EQ(analysis.pipeline.n_iter, 1);
  EXPECT_EQ(analysis.pipeline.shift, Solid::kShift);
  EXPECT_EQ(analysis.pipeline.deflation_ids, (std::vector<int>{10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(analysis.mesh_mode, MESH_BY_LENGTH);
  EXPECT_EQ(analysis.elem_length, 10.0);

  // Three steps from the random vector: an estimate from above, which the idle
  // passes bring down to the engine's settled value.
  for (int call = 0; call < 30; ++call) engine.SolveEigenStep();
  const double start = analysis.Frequency();
  IdlePass(analysis);
  EXPECT_LT(analysis.Frequency(), start);
  ASSERT_GT(AnalysisDriver::SettleFrequency(analysis), 0);
  EXPECT_GT(start, analysis.Frequency());
  EXPECT_LT(Cents(start, analysis.Frequency()), 100.0) << start << " vs " << analysis.Frequency();
  EXPECT_LT(std::fabs(Cents(analysis.Frequency(), engine.frequency)), 0.01)
      << analysis.Frequency() << " vs the engine's " << engine.frequency;
  ASSERT_NE(analysis.cad_drawer, nullptr);
  EXPECT_EQ(analysis.drawers.Size(), 3u);
}

TEST_F(AnalysisTest, QuietIdlePassChangesOnlyTheEstimate) {
  const Snapshot before = Take(analysis);
  const std::vector<double> mode = FieldValues(analysis, analysis.pipeline.id_field_mode);
  const double frequency = analysis.Frequency();
  IdlePass(analysis);
  ExpectSame(before, Take(analysis));
  EXPECT_NE(FieldValues(analysis, analysis.pipeline.id_field_mode), mode);
  EXPECT_NE(analysis.Frequency(), frequency);
  EXPECT_TRUE(std::isfinite(analysis.Frequency()));
  EXPECT_EQ(analysis.pipeline.n_iter, Solid::kStepsPerIdlePass);
}

// After a rebuild the first updates refactorise at once (the new mesh's
// first follows move most of its points), then every third update does, and
// the first quiet pass after updates catches up.
TEST_F(AnalysisTest, PreconditionerIsRefactoredAfterTheRebuildThenEveryThirdUpdateAndOnTheFirstQuietPass) {
  auto counting = std::make_unique<CCountingPreconditioner>();
  CCountingPreconditioner& prec = *counting;
  analysis.pipeline.SetPreconditioner(std::move(counting));
  const unsigned id_v = VertexAt(analysis, CVector2D(15, 0));
  ASSERT_NE(id_v, 0u);
  // Drag steps small enough that the mesh only moves (no flips, no pending vertex).
  double x = 15.0;
  auto update = [&]() {
    x += 0.25;
    ASSERT_TRUE(analysis.MovePicked(Cad::CAD_VERTEX, id_v, CVector2D(x - 0.25, 0), CVector2D(x, 0), -1.0));
    ASSERT_TRUE(analysis.is_mesh_moved);
    ASSERT_FALSE(analysis.is_mesh_remeshed);
    IdlePass(analysis);
  };
  struct Step {
    const char* what;
    bool is_update;
    int factorisations;  // counted from the start
  };
  static_assert(Solid::kRefactorsAfterRebuild == 2, "the table's first two updates");
  const Step steps[] = {
      {"set-up", false, 1},  // SetPreconditioner factorises once
      {"update 1 after the rebuild", true, 2},
      {"update 2 after the rebuild", true, 3},
      {"update 3", true, 3},
      {"update 4", true, 3},
      {"update 5", true, 4},        // the third since the factor refactors
      {"quiet after 5", false, 4},  // nothing pending
      {"update 6", true, 4},
      {"quiet after 6", false, 5},  // catches up once
      {"quiet again", false, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.is_update) {
      update();
    } else if (std::string(step.what) != "set-up") {
      IdlePass(analysis);
    }
    EXPECT_EQ(prec.factorisations, step.factorisations);
  }
  EXPECT_TRUE(std::isfinite(analysis.Frequency()));
}

// Flipped edges give the solid a new pattern, whose factor is empty: the pass
// factorises at once, whatever the count of updates. Each analysis counts its
// own updates: drags of another analysis in between do not bring its
// refactorisation forward.
TEST_F(AnalysisTest, NewPatternsAreFactorisedAtOnceAndEachAnalysisCountsItsOwnUpdates) {
  CAnalysisResponsive_SolidEigen3DExt other;
  other.BuildInitialModel();
  auto counting = std::make_unique<CCountingPreconditioner>();
  auto counting_other = std::make_unique<CCountingPreconditioner>();
  CCountingPreconditioner& prec = *counting;
  CCountingPreconditioner& prec_other = *counting_other;
  analysis.pipeline.SetPreconditioner(std::move(counting));
  other.pipeline.SetPreconditioner(std::move(counting_other));
  const unsigned id_v = VertexAt(analysis, CVector2D(15, 0));
  const unsigned id_v_other = VertexAt(other, CVector2D(15, 0));
  ASSERT_NE(id_v, 0u);
  ASSERT_NE(id_v_other, 0u);
  double x = 15.0, x_other = 15.0;
  // The rebuild's refactorising updates first, one analysis after the other.
  for (CAnalysisResponsive_SolidEigen3DExt* a : {&analysis, &other}) {
    double& at_x = a == &analysis ? x : x_other;
    const unsigned id = a == &analysis ? id_v : id_v_other;
    for (int update = 0; update < Solid::kRefactorsAfterRebuild; ++update) {
      ASSERT_TRUE(a->MovePicked(Cad::CAD_VERTEX, id, CVector2D(at_x, 0), CVector2D(at_x + 0.25, 0), -1.0));
      at_x += 0.25;
      IdlePass(*a);
    }
  }
  const int factorisations = 1 + Solid::kRefactorsAfterRebuild;  // the set-up's and the rebuild's updates'
  for (int update = 1; update <= 2; ++update) {
    SCOPED_TRACE(update);
    ASSERT_TRUE(analysis.MovePicked(Cad::CAD_VERTEX, id_v, CVector2D(x, 0), CVector2D(x + 0.25, 0), -1.0));
    x += 0.25;
    IdlePass(analysis);
    ASSERT_TRUE(
        other.MovePicked(Cad::CAD_VERTEX, id_v_other, CVector2D(x_other, 0), CVector2D(x_other + 0.25, 0), -1.0));
    x_other += 0.25;
    IdlePass(other);
    EXPECT_EQ(prec.factorisations, factorisations);
    EXPECT_EQ(prec_other.factorisations, factorisations);
    EXPECT_EQ(analysis.pipeline.UpdatesSinceFactor(), update);
  }

  // The vertex drawn in across the bar: the first pass whose mesh flips edges
  // refactorises, although it is not a third update.
  CVector2D at(x, 0);
  const CVector2D target(-9, 60);
  bool is_flipped = false;
  for (int step = 1; step <= 40 && !is_flipped; ++step) {
    SCOPED_TRACE(step);
    const CVector2D next(at.x + (target.x - at.x) / (41 - step), at.y + (target.y - at.y) / (41 - step));
    const int before = prec.factorisations;
    ASSERT_TRUE(analysis.MovePicked(Cad::CAD_VERTEX, id_v, at, next, -1.0));
    at = next;
    is_flipped = analysis.is_mesh_remeshed;
    const int updates_before = analysis.pipeline.UpdatesSinceFactor();
    IdlePass(analysis);
    if (is_flipped) {
      EXPECT_NE(updates_before + 1, Solid::kUpdatesPerRefactor);
      EXPECT_EQ(prec.factorisations, before + 1);
      EXPECT_TRUE(analysis.pipeline.FactorIsCurrent());
      EXPECT_EQ(analysis.pipeline.UpdatesSinceFactor(), 0);
    }
  }
  EXPECT_TRUE(is_flipped);
  EXPECT_TRUE(std::isfinite(analysis.Frequency()));
}

TEST_F(AnalysisTest, DragBookkeeping) {
  const unsigned id_v = VertexAt(analysis, CVector2D(15, 0));
  ASSERT_NE(id_v, 0u);

  // Nothing picked, or an id the outline does not hold: true, nothing happens.
  {
    const Snapshot before = Take(analysis);
    EXPECT_EQ(OutputOf([&] {
                EXPECT_TRUE(analysis.MovePicked(Cad::CAD_NONE, 0, CVector2D(0, 0), CVector2D(5, 5), -1.0));
                EXPECT_TRUE(analysis.MovePicked(Cad::CAD_VERTEX, 999, CVector2D(0, 0), CVector2D(5, 5), -1.0));
                analysis.FollowMshToCad_ifNeeded();  // nothing pending: nothing printed
              }),
              "");
    ExpectSame(before, Take(analysis));
  }

  // A vertex drag the mesh follows: only coordinates moved, nothing pending.
  ASSERT_TRUE(analysis.MovePicked(Cad::CAD_VERTEX, id_v, CVector2D(15, 0), CVector2D(16, 0), -1.0));
  EXPECT_TRUE(analysis.is_cad_moved);
  EXPECT_TRUE(analysis.is_mesh_moved);
  EXPECT_FALSE(analysis.is_mesh_remeshed);
  EXPECT_TRUE(analysis.pending_vertex_ids.empty());
  IdlePass(analysis);
  EXPECT_FALSE(analysis.is_cad_moved || analysis.is_mesh_moved || analysis.is_mesh_remeshed);

  // A drag across the bar would make the outline cross itself: refused, said so,
  // and outline, mesh and flags as they were.
  {
    const Snapshot before = Take(analysis);
    EXPECT_EQ(OutputOf([&] {
                EXPECT_FALSE(analysis.MovePicked(Cad::CAD_VERTEX, id_v, CVector2D(16, 0), CVector2D(-22, 0), -1.0));
              }),
              "Cad false\n");
    ExpectSame(before, Take(analysis));
  }

  // A vertex the mesh has not followed yet is followed by the next idle pass.
  analysis.pending_vertex_ids.insert(id_v);
  EXPECT_EQ(OutputOf([&] { analysis.FollowMshToCad_ifNeeded(); }), "FollowMshToCad_ifNeeded()\n");
  EXPECT_TRUE(analysis.pending_vertex_ids.empty());
  EXPECT_TRUE(analysis.is_mesh_moved);
}

TEST_F(AnalysisTest, PickingTakesTheNearestHit) {
  ASSERT_NE(analysis.cad_drawer, nullptr);
  const unsigned id_v = VertexAt(analysis, CVector2D(15, 0));
  const Cad::View::CDrawVertex* record = nullptr;
  for (const Cad::View::CDrawVertex& v : analysis.cad_drawer->Vertices()) {
    if (v.id_cad == id_v) record = &v;
  }
  ASSERT_NE(record, nullptr);
  Com::View::CPickedObject vertex_hit, other_hit;
  vertex_hit.names[1] = record->id_mesh;
  vertex_hit.point = Com::CVector3D(15.2, -0.1, 0.1);
  other_hit.names[1] = 0;
  analysis.SetPickedObject({vertex_hit, other_hit});
  Cad::CadElemKind kind = Cad::CAD_NONE;
  unsigned id = 0;
  double x = 0, y = 0;
  analysis.GetPickedObject(kind, id, x, y);
  EXPECT_EQ(kind, Cad::CAD_VERTEX);
  EXPECT_EQ(id, id_v);
  EXPECT_EQ(x, 15.2);
  EXPECT_EQ(y, -0.1);

  analysis.SetPickedObject({});
  analysis.GetPickedObject(kind, id, x, y);
  EXPECT_EQ(kind, Cad::CAD_NONE);
  EXPECT_EQ(id, 0u);
}

TEST_F(AnalysisTest, ResetRestoresTheBarAndRestartsTheIteration) {
  const unsigned id_v = VertexAt(analysis, CVector2D(15, 0));
  ASSERT_TRUE(AnalysisDriver::Drag(analysis, Cad::CAD_VERTEX, id_v, CVector2D(15, 0), CVector2D(20, 3), 10));
  AnalysisDriver::SettleFrequency(analysis);
  analysis.BuildInitialModel();

  const std::vector<unsigned> vertices = analysis.cad.ElementIds(Cad::CAD_VERTEX);  // in creation order
  const std::vector<CVector2D> initial = Cad::InitialBarOutline();
  ASSERT_EQ(vertices.size(), initial.size());
  for (size_t i = 0; i < initial.size(); ++i) {
    EXPECT_EQ(analysis.cad.VertexPosition(vertices[i]).x, initial[i].x) << i;
    EXPECT_EQ(analysis.cad.VertexPosition(vertices[i]).y, initial[i].y) << i;
  }
  // The same numbers as a fresh start: the iteration began again from the
  // pseudo-random vector.
  CAnalysisResponsive_SolidEigen3DExt fresh;
  fresh.BuildInitialModel();
  EXPECT_EQ(analysis.Frequency(), fresh.Frequency());
  EXPECT_EQ(FieldValues(analysis, analysis.pipeline.id_field_mode), FieldValues(fresh, fresh.pipeline.id_field_mode));
}

// The analysis takes the projected Cholesky factor on the program's mesh and
// set finer, where it settles on the eigen engine's exact pitch of the same
// mesh; the reset goes back to the program's mesh. Chosen, the ILU(2)
// replaces it (the reset keeps the choice) and settles on the same pitch.
TEST_F(AnalysisTest, TheCholeskyFactorUnlessTheIluIsChosen) {
  EXPECT_EQ(&analysis.pipeline.prec_cholesky_projected, &analysis.pipeline.Preconditioner());
  EXPECT_EQ(Solid::PRECONDITIONER_AUTO, analysis.PreconditionerChoice());
  ASSERT_GT(AnalysisDriver::SettleFrequency(analysis, 1e-10), 0);
  const double factor_hz = analysis.Frequency();
  analysis.elem_length = 5.0;
  analysis.RebuildAll();
  EXPECT_EQ(&analysis.pipeline.prec_cholesky_projected, &analysis.pipeline.Preconditioner());
  ASSERT_GT(AnalysisDriver::SettleFrequency(analysis, 1e-10), 0);

  Solid::CPipelineSettings fine;
  fine.elem_length = 5.0;
  Solid::CSolidEigenPipeline engine(fine);
  ASSERT_TRUE(engine.BuildFromOutline(Cad::InitialBarOutline()));
  engine.n_iter = 2;
  for (int pass = 0; pass < 30; ++pass) engine.SolveEigenStep();
  EXPECT_NEAR(analysis.Frequency() / engine.frequency, 1.0, 1e-8) << analysis.Frequency() << " " << engine.frequency;

  analysis.BuildInitialModel();
  EXPECT_EQ(&analysis.pipeline.prec_cholesky_projected, &analysis.pipeline.Preconditioner());

  analysis.SetPreconditionerChoice(Solid::PRECONDITIONER_ILU);
  EXPECT_EQ(&analysis.pipeline.prec, &analysis.pipeline.Preconditioner());
  ASSERT_GT(AnalysisDriver::SettleFrequency(analysis, 1e-10), 0);
  EXPECT_NEAR(analysis.Frequency() / factor_hz, 1.0, 1e-9) << analysis.Frequency() << " " << factor_hz;
  analysis.BuildInitialModel();
  EXPECT_EQ(&analysis.pipeline.prec, &analysis.pipeline.Preconditioner());
  analysis.SetPreconditionerChoice(Solid::PRECONDITIONER_AUTO);
  EXPECT_EQ(&analysis.pipeline.prec_cholesky_projected, &analysis.pipeline.Preconditioner());
}

TEST_F(AnalysisTest, NoSolidMeansNoPitchUntilTheOutlineMeshesAgain) {
  const unsigned id_v = VertexAt(analysis, CVector2D(15, 0));
  struct Case {
    const char* what;
    MeshMode mesh_mode;
    double elem_length;
  };
  const Case cases[] = {{"unknown mesh mode", static_cast<MeshMode>(2), 10.0},
                        {"element length 0", MESH_BY_LENGTH, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    analysis.mesh_mode = c.mesh_mode;
    analysis.elem_length = c.elem_length;
    analysis.RebuildAll();
    EXPECT_FALSE(analysis.HasSolid());
    EXPECT_TRUE(std::isnan(analysis.Frequency()));
    // Idle passes and drags go on without a solid and without a pitch.
    IdlePass(analysis);
    EXPECT_TRUE(analysis.MovePicked(Cad::CAD_VERTEX, id_v, CVector2D(15, 0), CVector2D(16, 0), -1.0));
    IdlePass(analysis);
    EXPECT_TRUE(analysis.MovePicked(Cad::CAD_VERTEX, id_v, CVector2D(16, 0), CVector2D(15, 0), -1.0));
    IdlePass(analysis);
    EXPECT_TRUE(std::isnan(analysis.Frequency()));
    EXPECT_EQ(analysis.drawers.Size(), 3u);
    // The reset brings the pitch back.
    analysis.BuildInitialModel();
    EXPECT_TRUE(std::isfinite(analysis.Frequency()));
    EXPECT_GT(analysis.Frequency(), 0.0);
  }
}

TEST_F(AnalysisTest, OutlineEditsThatRebuild) {
  // A rectangle that crosses the bar's outline is refused: nothing changes.
  const unsigned id_bar = *analysis.loop_ids.begin();
  const double frequency = analysis.Frequency();
  EXPECT_EQ(analysis.AddRectangleLoop(id_bar, CVector2D(-5, -5), CVector2D(50, 5)), 0u);
  EXPECT_EQ(analysis.loop_ids.size(), 1u);
  EXPECT_EQ(analysis.Frequency(), frequency);
  EXPECT_EQ(analysis.JoinVerticesWithLine(VertexAt(analysis, CVector2D(15, 0)), 999), 0u);

  // A cut across the bar at y = 0 is a new edge: the bar is meshed again.
  const unsigned id_edge =
      analysis.JoinVerticesWithLine(VertexAt(analysis, CVector2D(15, 0)), VertexAt(analysis, CVector2D(-15, 0)));
  EXPECT_NE(id_edge, 0u);
  EXPECT_TRUE(analysis.cad.HasElement(Cad::CAD_EDGE, id_edge));
  EXPECT_NE(analysis.Frequency(), frequency);
}

// The settled pitch of the engine's own pipeline on a given 2D mesh, built from
// scratch: the reference for the incremental updates on that mesh.
double SettledOnMesh(const Msh::CMesher2D_Edit& mesh) {
  Solid::CSolidEigenPipeline engine;
  engine.mesher = mesh;
  engine.mesh3d.Clear();
  engine.mesh3d.Extrude(engine.mesher, CAnalysisResponsive_SolidEigen3DExt::kExtrusionHeight,
                        CAnalysisResponsive_SolidEigen3DExt::kLayerLength);
  engine.BuildFields();
  engine.BuildPattern();
  engine.n_iter = 3;
  engine.SetValueLinearSystem();
  engine.FactorPreconditioner();
  engine.SolveEigenStep();
  engine.n_iter = 2;
  for (int call = 0; call < 30; ++call) engine.SolveEigenStep();
  return engine.frequency;
}

// Drags as the shell does them: small MovePicked steps with idle passes between,
// then idle passes until the pitch settles. While the button is held the mesh only
// follows, and the pitch is that of the followed mesh (checked against the engine
// run from scratch on it); the release remeshes, and the pitch is then that of a
// fresh analysis of the dragged outline.
TEST(AnalysisIncrementalTest, DragsGiveTheRebuildsPitch) {
  TestSupport::CSilenceStdout quiet;
  struct Case {
    const char* what;
    Cad::CadElemKind kind;
    CVector2D p0, p1;  // the vertex, or the edge's ends; unused for the loop
    CVector2D from, to;
    bool changes_shape;
    bool flips;  // the mesh flips edges on the way (connectivity updates)
  };
  const Case cases[] = {
      {"vertex (15, 0) to (25, 0)", Cad::CAD_VERTEX, {15, 0}, {}, {15, 0}, {25, 0}, true, false},
      {"vertex (15, 0) in to (-9, 60)", Cad::CAD_VERTEX, {15, 0}, {}, {15, 0}, {-9, 60}, true, true},
      {"edge (15, -50)-(15, 0) out by 8", Cad::CAD_EDGE, {15, -50}, {15, 0}, {15, -25}, {23, -25}, true, false},
      {"loop by (12, -30)", Cad::CAD_LOOP, {}, {}, {0, 0}, {12, -30}, false, false},
  };
  CAnalysisResponsive_SolidEigen3DExt initial;
  initial.BuildInitialModel();
  ASSERT_GT(AnalysisDriver::SettleFrequency(initial), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAnalysisResponsive_SolidEigen3DExt dragged;
    dragged.BuildInitialModel();
    unsigned id = 0;
    if (c.kind == Cad::CAD_VERTEX) id = VertexAt(dragged, c.p0);
    if (c.kind == Cad::CAD_EDGE) id = EdgeBetween(dragged, c.p0, c.p1);
    if (c.kind == Cad::CAD_LOOP) id = *dragged.loop_ids.begin();
    ASSERT_NE(id, 0u);
    int flips = 0;
    ASSERT_TRUE(AnalysisDriver::Drag(dragged, c.kind, id, c.from, c.to, 40, &flips));
    if (c.flips) {
      EXPECT_GT(flips, 0);
    }
    // The followed outline, its mesh and the solid extruded from it are sound.
    EXPECT_TRUE(TestSupport::Valid(dragged.cad.CheckConsistency()));
    EXPECT_TRUE(TestSupport::Valid(dragged.mesher.CheckInvariants()));
    EXPECT_TRUE(TestSupport::Valid(dragged.pipeline.mesh3d.CheckInvariants()));
    ASSERT_GT(AnalysisDriver::SettleFrequency(dragged), 0);
    const double followed = SettledOnMesh(dragged.mesher);
    EXPECT_LT(std::fabs(Cents(dragged.Frequency(), followed)), 0.1)
        << dragged.Frequency() << " Hz incremental, " << followed << " Hz from scratch on the same mesh";

    dragged.RequestRemesh();
    ASSERT_GT(AnalysisDriver::SettleFrequency(dragged), 0);
    CAnalysisResponsive_SolidEigen3DExt rebuilt;
    rebuilt.BuildInitialModel();
    ASSERT_TRUE(AnalysisDriver::SetOutline(rebuilt, AnalysisDriver::OutlinePoints(dragged)));
    ASSERT_GT(AnalysisDriver::SettleFrequency(rebuilt), 0);
    EXPECT_LT(std::fabs(Cents(dragged.Frequency(), rebuilt.Frequency())), 1.0)
        << dragged.Frequency() << " Hz dragged and released, " << rebuilt.Frequency() << " Hz rebuilt";
    if (c.changes_shape) {
      EXPECT_GT(std::fabs(Cents(rebuilt.Frequency(), initial.Frequency())), 1.0)
          << rebuilt.Frequency() << " Hz against the initial " << initial.Frequency() << " Hz";
    }
  }
}

// The accuracy mode on its own mesh (element length 8, one layer, the exact
// sparse Cholesky factor).
TEST(AnalysisAccuracyModeTest, SwitchingRebuildsAndDragsFollow) {
  TestSupport::CSilenceStdout quiet;
  const Solid::CPipelineSettings accuracy = Solid::AccuracySettings();
  CAnalysisResponsive_SolidEigen3DExt a;
  a.BuildInitialModel();
  ASSERT_GT(AnalysisDriver::SettleFrequency(a), 0);
  const double linear = a.Frequency();
  EXPECT_FALSE(a.IsAccuracyMode());

  a.SetAccuracyMode(true, accuracy);
  ASSERT_TRUE(a.IsAccuracyMode());
  EXPECT_EQ(accuracy.elem_length, a.elem_length);
  EXPECT_EQ(&a.pipeline.prec_cholesky_projected, &a.pipeline.Preconditioner());
  EXPECT_NE(0u, a.pipeline.world.GetField(a.pipeline.id_field_mode).GetNodeBlock(Fem::Field::EDGE).value_node_ary);
  EXPECT_EQ(3u, a.drawers.Drawers().size());
  ASSERT_GT(AnalysisDriver::SettleFrequency(a), 0);
  const double accurate = a.Frequency();
  EXPECT_LT(Cents(accurate, linear), -1000.0) << accurate << " Hz against the linear elements' " << linear;
  a.SetAccuracyMode(true, accuracy);  // the mode it is in: nothing is rebuilt
  EXPECT_EQ(accurate, a.Frequency());

  // A drag in accuracy mode and its release give the pitch of a rebuild.
  ASSERT_TRUE(
      AnalysisDriver::Drag(a, Cad::CAD_VERTEX, VertexAt(a, CVector2D(15, 0)), CVector2D(15, 0), CVector2D(25, 0), 10));
  ASSERT_GT(AnalysisDriver::SettleFrequency(a), 0);
  a.RequestRemesh();
  ASSERT_GT(AnalysisDriver::SettleFrequency(a), 0);
  CAnalysisResponsive_SolidEigen3DExt rebuilt;
  rebuilt.BuildInitialModel();
  rebuilt.SetAccuracyMode(true, accuracy);
  ASSERT_TRUE(AnalysisDriver::SetOutline(rebuilt, AnalysisDriver::OutlinePoints(a)));
  ASSERT_GT(AnalysisDriver::SettleFrequency(rebuilt), 0);
  EXPECT_LT(std::fabs(Cents(a.Frequency(), rebuilt.Frequency())), 1.0) << a.Frequency() << " " << rebuilt.Frequency();

  // Back to linear elements: the reset bar has its linear pitch again.
  a.SetAccuracyMode(false);
  a.BuildInitialModel();
  EXPECT_EQ(CAnalysisResponsive_SolidEigen3DExt::kElementLength, a.elem_length);
  EXPECT_EQ(&a.pipeline.prec_cholesky_projected, &a.pipeline.Preconditioner());
  EXPECT_EQ(0u, a.pipeline.world.GetField(a.pipeline.id_field_mode).GetNodeBlock(Fem::Field::EDGE).value_node_ary);
  ASSERT_GT(AnalysisDriver::SettleFrequency(a), 0);
  EXPECT_NEAR(a.Frequency() / linear, 1.0, 1e-6);
}

// While the button is held the factor goes stale between refactorisations;
// projected off the rigid modes it still preconditions every solve of the
// drag to the loose ratio well within the limit, and the pitch moves with the
// outline.
TEST(AnalysisAccuracyModeTest, EverySolveOfADragConverges) {
  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt a;
  a.BuildInitialModel();
  a.SetAccuracyMode(true);
  ASSERT_GT(AnalysisDriver::SettleFrequency(a), 0);
  double last = a.Frequency();
  const unsigned id_v = VertexAt(a, CVector2D(15, 0));
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(AnalysisDriver::Drag(a, Cad::CAD_VERTEX, id_v, CVector2D(14 + k, 0), CVector2D(15 + k, 0), 1));
    ASSERT_EQ(Solid::EIGEN_STEP_DONE, a.pipeline.LastStep().outcome);
    ASSERT_FALSE(a.pipeline.LastStep().iteration.solves.empty());
    for (const LsSol::CPcgReport& solve : a.pipeline.LastStep().iteration.solves) {
      EXPECT_EQ(LsSol::PCG_CONVERGED, solve.outcome)
          << solve.iterations << " iterations, ratio " << solve.residual_ratio;
    }
    EXPECT_GT(a.Frequency(), last);  // a wider bar sounds higher
    last = a.Frequency();
  }
}

}  // namespace

namespace {

// Idle passes until the analysis rests; the passes run, -1 when it does not
// within max_passes.
int PassesToRest(CAnalysisResponsive_SolidEigen3DExt& a, int max_passes = 60) {
  for (int pass = 1; pass <= max_passes; ++pass) {
    IdlePass(a);
    if (a.IsAtRest()) return pass;
  }
  return -1;
}

// The window rests once the pitch settles: later idle passes iterate no more
// and print nothing, until an edit, a reset or a mode switch. The tone's pitch
// is silent from a rebuild until an estimate settles, then the settled value,
// held while a drag moves the estimate. Both modes, and the linear elements
// with the ILU(2) chosen too: the ILU settles on its tight quiet-pass solves,
// the Cholesky factor on its exact ones.
TEST(AnalysisRestTest, SettlesRestsAndWakesOnEdits) {
  enum { kLinear, kLinearIlu, kAccuracy };
  for (const int mode : {kLinear, kLinearIlu, kAccuracy}) {
    const bool accuracy = mode == kAccuracy;
    SCOPED_TRACE(accuracy ? "accuracy mode" : mode == kLinearIlu ? "linear elements, ILU(2)" : "linear elements");
    TestSupport::CSilenceStdout quiet;
    CAnalysisResponsive_SolidEigen3DExt a;
    a.BuildInitialModel();
    if (mode == kLinearIlu) a.SetPreconditionerChoice(Solid::PRECONDITIONER_ILU);
    a.SetAccurateSettle(false);  // the drag mesh's own rest (the graded settle: AnalysisAccurateSettleTest)
    if (accuracy) a.SetAccuracyMode(true);
    EXPECT_FALSE(a.IsAtRest());
    EXPECT_EQ(Solid::PITCH_SETTLING, a.Settling().State());
    EXPECT_TRUE(std::isnan(a.Settling().Sounded())) << "the first estimate of a new mesh is sounded";
    ASSERT_GT(PassesToRest(a), 0);
    ASSERT_TRUE(a.Settling().IsSettled());
    const double settled = a.Frequency();
    EXPECT_EQ(settled, a.Settling().Sounded());
    // The settled value against a long run of the same system's iteration.
    Solid::CSolidEigenPipeline reference(a.pipeline.settings);
    ASSERT_TRUE(reference.BuildFromOutline(Cad::InitialBarOutline()));
    reference.n_iter = 40;
    reference.settings.iteration = reference.settings.settle_iteration;
    reference.SolveEigenStep();
    EXPECT_LT(std::fabs(settled / reference.frequency - 1.0), 1e-7) << settled << " vs " << reference.frequency;
    // The overtones of the settled bar, by the block iteration, came before the rest.
    ASSERT_EQ(2u, a.Overtones().size()) << a.OvertoneSolve().Error();
    EXPECT_LT(settled, a.Overtones()[0]);
    EXPECT_LT(a.Overtones()[0], a.Overtones()[1]);

    // At rest: no iteration, no line.
    std::ostringstream lines;
    std::streambuf* saved = std::cout.rdbuf(lines.rdbuf());
    for (int pass = 0; pass < 5; ++pass) IdlePass(a);
    std::cout.rdbuf(saved);
    EXPECT_EQ("", lines.str());
    EXPECT_EQ(settled, a.Frequency());

    // An edit wakes it; the held pitch is the old one until the new one settles.
    const unsigned id_v = VertexAt(a, CVector2D(15, 0));
    ASSERT_TRUE(a.MovePicked(Cad::CAD_VERTEX, id_v, CVector2D(15, 0), CVector2D(17, 0), -1.0));
    EXPECT_FALSE(a.IsAtRest());
    IdlePass(a);
    EXPECT_EQ(Solid::PITCH_SETTLING, a.Settling().State());
    EXPECT_EQ(settled, a.Settling().Sounded());
    ASSERT_GT(PassesToRest(a), 0);
    EXPECT_GT(a.Frequency(), settled);  // wider sounds higher
    EXPECT_TRUE(a.Overtones().empty()) << "overtones of the bar before the edit, or of a mesh that only followed it";
    EXPECT_EQ(a.Frequency(), a.Settling().Sounded());

    // The release remeshes: silent again until the outline's own pitch settles.
    a.RequestRemesh();
    EXPECT_FALSE(a.IsAtRest());
    IdlePass(a);
    EXPECT_TRUE(std::isnan(a.Settling().Sounded()));
    ASSERT_GT(PassesToRest(a), 0);
    EXPECT_EQ(2u, a.Overtones().size());
    // The reset wakes it too.
    a.BuildInitialModel();
    EXPECT_FALSE(a.IsAtRest());
    ASSERT_GT(PassesToRest(a), 0);
    EXPECT_LT(std::fabs(a.Frequency() / settled - 1.0), 1e-7);
  }
}

}  // namespace

namespace {

// Marked vertices and parts of the outline's drawer.
int MarkedCount(const CAnalysisResponsive_SolidEigen3DExt& a) {
  int n = 0;
  for (const Cad::View::CDrawVertex& v : a.cad_drawer->Vertices()) n += v.is_selected ? 1 : 0;
  for (const auto& part : a.cad_drawer->Parts()) n += part->is_selected ? 1 : 0;
  return n;
}

// The mark of a picked element lasts from its press to its release: the
// release's rebuild and a reset (which once kept a vertex yellow) bring no
// mark back; the element stays picked for the readout until the reset.
TEST(AnalysisPickMarkTest, FromPressToRelease) {
  TestSupport::CSilenceStdout quiet;
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset while held" : "drag and release");
    CAnalysisResponsive_SolidEigen3DExt a;
    a.BuildInitialModel();
    const unsigned id_v = VertexAt(a, CVector2D(15, 0));
    Com::View::CPickedObject hit;
    for (const Cad::View::CDrawVertex& v : a.cad_drawer->Vertices())
      if (v.id_cad == id_v) hit.names[1] = v.id_mesh;
    a.SetPickedObject({hit});
    ASSERT_EQ(1, MarkedCount(a));
    ASSERT_TRUE(AnalysisDriver::Drag(a, Cad::CAD_VERTEX, id_v, CVector2D(15, 0), CVector2D(20, 0), 4));
    EXPECT_EQ(1, MarkedCount(a)) << "the dragged vertex is marked while it moves";
    if (reset) {
      a.BuildInitialModel();
      EXPECT_FALSE(a.IsPickCurrent());
    } else {
      a.RequestRemesh();
      a.ReleasePicked();
      IdlePass(a);  // the release's rebuild makes a new drawer
      EXPECT_TRUE(a.IsPickCurrent());
    }
    EXPECT_FALSE(a.IsPickMarked());
    EXPECT_EQ(0, MarkedCount(a));
  }
}

}  // namespace

namespace {

// Every bar of the family comes to rest with a settled pitch in both modes:
// the quiet passes' tight solves converge on awkward shapes too (a thin neck,
// near-collinear sides), else the window would never rest nor sound.
TEST(AnalysisRestTest, EveryFamilyBarSettles) {
  TestSupport::CSilenceStdout quiet;
  for (const bool accuracy : {false, true}) {
    CAnalysisResponsive_SolidEigen3DExt a;
    a.BuildInitialModel();
    a.SetAccurateSettle(false);  // the drag mesh's quiet passes
    if (accuracy) a.SetAccuracyMode(true);
    for (const TestSupport::CTestOutline& bar : TestSupport::OutlineFamily()) {
      if (!bar.holes.empty()) continue;  // the window edits one loop
      SCOPED_TRACE(bar.name + (accuracy ? " in accuracy mode" : ""));
      ASSERT_TRUE(AnalysisDriver::SetOutline(a, bar.outer));
      EXPECT_GT(PassesToRest(a, 200), 0);
      EXPECT_TRUE(a.Settling().IsSettled());
      EXPECT_TRUE(std::isfinite(a.Settling().Sounded()));
    }
  }
}

}  // namespace

// The profile mode: its own shape beside the plan's, its solid (10-node,
// across the width), the profile's modes once settled, and a vertex moved
// with its mirror image as one edit: both or neither.
TEST_F(AnalysisTest, ProfileModeKeepsEachShapeAndMovesMirrorPairsWhole) {
  analysis.SetProfileMode(true);
  ASSERT_TRUE(analysis.IsProfileMode());
  const std::vector<CVector2D> initial = Cad::InitialProfileOutline();
  ASSERT_EQ(AnalysisDriver::OutlinePoints(analysis).size(), initial.size());
  const Solid::CPipelineSettings settings = analysis.ModeSettings();
  EXPECT_EQ(settings.element_order, 2);
  EXPECT_EQ(settings.mass, Solid::MASS_CONSISTENT);
  EXPECT_EQ(settings.height, Cad::kInitialProfileWidth);

  const unsigned left = VertexAt(analysis, CVector2D(-40, 0)), right = VertexAt(analysis, CVector2D(40, 0));
  ASSERT_NE(left, 0u);
  ASSERT_NE(right, 0u);
  EXPECT_TRUE(analysis.MoveVertexPair(left, CVector2D(-40, 6), right, CVector2D(40, 6)));
  EXPECT_EQ(analysis.cad.VertexPosition(left).y, 6.0);
  EXPECT_EQ(analysis.cad.VertexPosition(right).y, 6.0);
  // The drag is followed on the coarser drag mesh, from a rebuild.
  IdlePass(analysis);
  EXPECT_TRUE(analysis.IsProfileDragging());
  EXPECT_EQ(analysis.elem_length, Solid::ProfileDragSettings(Cad::kInitialProfileWidth).elem_length);
  ASSERT_GT(AnalysisDriver::SettleFrequency(analysis), 0);
  EXPECT_FALSE(analysis.ProfileModes().IsDone());  // no partials of the drag mesh
  // Refused by the CAD, either one: neither moves, nothing changes.
  const unsigned end_left = VertexAt(analysis, CVector2D(-160, 0)), end_right = VertexAt(analysis, CVector2D(160, 0));
  const Snapshot before = Take(analysis);
  EXPECT_FALSE(analysis.MoveVertexPair(end_left, CVector2D(-160, 5), end_right, CVector2D(160, 25)));
  ExpectSame(before, Take(analysis));
  EXPECT_FALSE(analysis.MoveVertexPair(end_left, CVector2D(-160, 25), end_right, CVector2D(160, 5)));
  ExpectSame(before, Take(analysis));
  // Once the pitch has settled on the profile's own mesh, its modes: three
  // partials, the first the pitch.
  // The release: the profile mesh again, and its partials.
  analysis.RequestRemesh();
  for (int pass = 0; pass < 400 && !analysis.IsAtRest(); ++pass) IdlePass(analysis);
  EXPECT_FALSE(analysis.IsProfileDragging());
  EXPECT_EQ(analysis.elem_length, Solid::ProfileSettings(Cad::kInitialProfileWidth).elem_length);
  ASSERT_TRUE(analysis.ProfileModes().IsDone()) << analysis.ProfileModes().Error();
  const Solid::CProfilePartials partials =
      Solid::FindProfilePartials(analysis.ProfileModes().Frequencies(), analysis.ProfileModes().Types(), {1, 4, 10});
  ASSERT_TRUE(partials.IsComplete());
  EXPECT_NEAR(partials.partials[0].frequency, analysis.Frequency(), 1e-6 * analysis.Frequency());
  // The partials were solved on the mesh the window shows: any of them can be drawn vibrating.
  EXPECT_FALSE(analysis.IsShownModeDrawn());
  analysis.SetShownMode(partials.partials[2].mode);
  EXPECT_TRUE(analysis.IsShownModeDrawn());
  analysis.SetShownMode(0);

  // Each mode keeps its shape.
  const std::vector<CVector2D> cut = AnalysisDriver::OutlinePoints(analysis);
  analysis.SetProfileMode(false);
  EXPECT_EQ(AnalysisDriver::OutlinePoints(analysis).size(), Cad::InitialBarOutline().size());
  EXPECT_EQ(analysis.ModeSettings().height, CAnalysisResponsive_SolidEigen3DExt::kExtrusionHeight);
  analysis.SetProfileMode(true);
  const std::vector<CVector2D> back = AnalysisDriver::OutlinePoints(analysis);
  ASSERT_EQ(back.size(), cut.size());
  for (size_t i = 0; i < cut.size(); ++i) EXPECT_EQ(back[i].y, cut[i].y) << i;
  // The reset returns the profile to its initial shape.
  analysis.BuildInitialModel();
  EXPECT_EQ(AnalysisDriver::OutlinePoints(analysis)[4].y, 0.0);
}

namespace {

// Idle passes until the analysis rests (the accurate solve's worker done
// included), at most max_seconds of wall-clock time; false when it did not.
bool RestsWithin(CAnalysisResponsive_SolidEigen3DExt& a, double max_seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < max_seconds) {
    IdlePass(a);
    if (a.IsAtRest()) return true;
  }
  return false;
}

// The accuracy mode settles on what `tarnwick-solve --order 2` solves: the
// window's partials, kinds and error bars equal the tool's for the same
// outline (the initial bar; a dragged and released outline, whose drag began
// while the worker ran on the shape before and so cancelled it; the aluminium
// bar in millimetres), and each error bar covers the true error against the
// converged references. Until then nothing is settled: no settled pitch, no
// tone, no rest.
TEST(AnalysisAccurateSettleTest, SettlesOnTheToolsGradedSolve) {
  struct CCase {
    const char* name;
    int reference;  // index in TestSupport::ReferenceBars(); -1: none (a dragged outline)
  };
  const std::vector<TestSupport::CReferenceBar> references = TestSupport::ReferenceBars();
  for (const CCase& c : {CCase{"initial bar", 0}, CCase{"dragged", -1}, CCase{"aluminium", 1}}) {
    SCOPED_TRACE(c.name);
    const TestSupport::CReferenceBar& bar = references[c.reference < 0 ? 0 : c.reference];
    TestSupport::CSilenceStdout quiet;
    CAnalysisResponsive_SolidEigen3DExt a;
    const Solid::CPipelineSettings material = TestSupport::WithMaterialOf(bar, Solid::CPipelineSettings());
    a.SetAssemblyMaterial(material.lame_lambda, material.lame_mu, material.density);
    ASSERT_TRUE(AnalysisDriver::SetOutline(a, bar.outline));
    a.SetAccuracyMode(true);
    // The drag mesh settles first; the worker starts from there.
    for (int pass = 0; pass < 60 && a.AccurateModes().stage == Solid::ACCURATE_NONE; ++pass) IdlePass(a);
    ASSERT_NE(Solid::ACCURATE_NONE, a.AccurateModes().stage);
    EXPECT_FALSE(a.IsAtRest());
    EXPECT_TRUE(std::isnan(a.SettledPitch())) << "the drag mesh's pitch shown as settled";
    EXPECT_TRUE(std::isnan(a.SoundedPitch()));
    if (c.reference < 0) {
      const unsigned id_v = VertexAt(a, CVector2D(15, 0));
      ASSERT_TRUE(AnalysisDriver::Drag(a, Cad::CAD_VERTEX, id_v, CVector2D(15, 0), CVector2D(19, 3), 4));
      EXPECT_EQ(Solid::ACCURATE_NONE, a.AccurateModes().stage) << "the drag did not cancel the solve";
      a.RequestRemesh();
    }
    // The tool on the same outline, in its units, beside the window's worker.
    std::vector<std::string> args = {"--order", "2"};
    if (c.reference == 1) args.insert(args.end(), {"--unit", "mm", "--material", "aluminium"});
    Solve::SolveOptions options;
    std::string error;
    ASSERT_TRUE(Solve::ParseSolveOptions(args, options, error)) << error;
    options.element_length = Solve::OrderTwoSettings(options).elem_length;
    Solve::LoadedBar loaded;
    loaded.outline = AnalysisDriver::OutlinePoints(a);
    Solve::BarSolution tool;
    std::future<bool> tool_solved = std::async(std::launch::async, [&] {
      return Solve::SolveBar(options, loaded, std::chrono::steady_clock::now(), false, tool, error);
    });
    ASSERT_TRUE(RestsWithin(a, 240.0));
    const Solid::CAccurateModes& modes = a.AccurateModes();
    ASSERT_EQ(Solid::ACCURATE_SETTLED, modes.stage) << modes.error;
    ASSERT_EQ(3u, modes.frequencies.size());
    EXPECT_EQ(modes.frequencies[0], a.SettledPitch());
    EXPECT_EQ(modes.frequencies[0], a.SoundedPitch());
    EXPECT_EQ((std::vector<std::string>{"bending 1", "bending 2", "torsion 1"}), modes.types);

    ASSERT_TRUE(tool_solved.get()) << error;
    ASSERT_EQ(3u, tool.result.eigenvalues.size());
    ASSERT_EQ(3u, tool.error_cents.size());
    ASSERT_EQ(3u, modes.error_cents.size());
    for (std::size_t k = 0; k < 3; ++k) {
      const double window_lambda = std::pow(modes.frequencies[k] / Solid::kFrequencyFactor, 2);
      EXPECT_NEAR(window_lambda / tool.result.eigenvalues[k], 1.0, 1e-8) << "mode " << k + 1;
      EXPECT_NEAR(modes.error_cents[k], tool.error_cents[k], 1e-6) << "mode " << k + 1;
      if (c.reference < 0) continue;
      const double hz = Tuning::FrequencyOfEigenvalue(window_lambda, bar.units);
      const double cents = TestSupport::CentsAbove(hz, bar.reference_hz[k]);
      EXPECT_LE(std::fabs(cents), modes.error_cents[k]) << "mode " << k + 1 << ": " << hz << " Hz";
    }
  }
}

}  // namespace
