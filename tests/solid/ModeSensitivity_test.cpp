// The sensitivities of the modes to outline vertices against central
// differences of whole solves (the vertex moved by +-h, the mesh following it
// on the same topology, re-solved tightly), for a plan outline and a side
// profile, both element orders and both masses, a single vertex and a
// symmetric pair; and the pieces the tool relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/solid/ModeSensitivity.h"
#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "cad/Cad2D.h"
#include "cad/InitialBar.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Solid::COutlineMove;
using Solid::CPipelineSettings;
using Solid::CSolidEigenPipeline;

constexpr int kModes = 3;

// Tight solves with the exact factor, as the tool's.
Solid::CModeSolveSettings TightSettings(CPipelineSettings pipeline) {
  Solid::CModeSolveSettings settings;
  pipeline.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
  pipeline.exact_iteration = {1e-10, 100};
  settings.pipeline = pipeline;
  settings.modes = kModes;
  return settings;
}

// A side profile: 400 long, 20 high, points every 50 along the bottom edge,
// counter-clockwise.
std::vector<Com::CVector2D> ProfileOutline() {
  std::vector<Com::CVector2D> outline;
  for (int x = -200; x <= 200; x += 50) outline.push_back({static_cast<double>(x), 0.0});
  outline.push_back({200.0, 20.0});
  outline.push_back({-200.0, 20.0});
  return outline;
}

// Coarse meshes: a few seconds for all cases together.
CPipelineSettings PlanLinear() {
  CPipelineSettings s;
  return s;  // the program's own: element length 10, height 4, layers of 2
}
CPipelineSettings PlanQuadraticLumped() {
  CPipelineSettings s = Solid::AccuracySettings();
  s.elem_length = 15.0;
  return s;
}
CPipelineSettings ProfileLinear() {
  CPipelineSettings s;
  s.elem_length = 10.0;
  s.height = 50.0;
  s.layer_length = 12.5;
  return s;
}
CPipelineSettings ProfileQuadraticConsistent() {
  CPipelineSettings s = Solid::ConsistentMassSettings();
  s.elem_length = 20.0;
  s.height = 50.0;
  s.layer_length = 25.0;
  return s;
}

unsigned VertexAt(const CSolidEigenPipeline& p, const Com::CVector2D& at) {
  for (unsigned id : p.cad.ElementIds(Cad::CAD_VERTEX)) {
    const Com::CVector2D& v = p.cad.VertexPosition(id);
    if (v.x == at.x && v.y == at.y) return id;
  }
  return 0;
}

// The eigenvalues after the outline moved by s along move (the mesh following
// it without flips), then the pipeline put back as it was.
std::vector<double> MovedEigenvalues(CSolidEigenPipeline& p, const Solid::CModeSolveSettings& settings,
                                     const COutlineMove& move, double s) {
  const Msh::CMesher2D_Edit saved_mesher = p.mesher;
  std::vector<Com::CVector2D> saved;
  for (unsigned id : move.vertex_ids) saved.push_back(p.cad.VertexPosition(id));
  Msh::FollowFlag flags = Msh::FOLLOW_NONE;
  EXPECT_TRUE(Solid::ApplyOutlineMove(p.cad, p.mesher, move, s, flags));
  EXPECT_EQ(flags & Msh::FOLLOW_FLIPPED, 0) << "the topology must stay";
  EXPECT_TRUE(p.UpdateMeshCoords());
  Solid::ModeSolveResult result;
  std::string error;
  EXPECT_TRUE(Solid::SolvePipelineModes(p, settings, result, error, false)) << error;
  for (std::size_t k = saved.size(); k-- > 0;) p.cad.PlaceVertex(move.vertex_ids[k], saved[k]);
  p.mesher = saved_mesher;
  EXPECT_TRUE(p.UpdateMeshCoords());
  return result.eigenvalues;
}

struct SensitivityCase {
  const char* name;
  std::vector<Com::CVector2D> outline;
  CPipelineSettings pipeline;
  std::vector<Com::CVector2D> vertices;  // that move together
  std::vector<Com::CVector2D> directions;
  double h;  // of the differences of whole solves
};

// Null moves of the outline until the mesh's relaxation has come to rest (its
// points move by less than 1e-9 of the element length); false when a move
// fails or it does not come to rest. The first follow of any move relaxes the
// interior points from where the mesher put them: a step in the frequencies
// that belongs to no derivative (with linear tetrahedra it moves these
// differences by up to 0.8 % from the derivative on the mesh as meshed). From
// a mesh at rest the follow is smooth in the move.
bool SettleMesh(CSolidEigenPipeline& p, const COutlineMove& move) {
  for (int n = 0; n < 500; ++n) {
    const std::vector<Com::CVector2D> before = p.mesher.Points();
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    if (!Solid::ApplyOutlineMove(p.cad, p.mesher, move, 0.0, flags)) return false;
    double moved = 0.0;
    for (std::size_t i = 0; i < before.size(); ++i) moved = std::fmax(moved, Length(p.mesher.Points()[i] - before[i]));
    if (moved < 1e-9 * p.settings.elem_length) return p.UpdateMeshCoords();
  }
  return false;
}

TEST(ModeSensitivity, DerivativesMatchDifferencesOfWholeSolves) {
  const Com::CVector2D up(0.0, 1.0);
  const Com::CVector2D in_from_right(-1.0, 0.0);
  const std::vector<SensitivityCase> cases = {
      {"plan, linear, side vertex", Cad::InitialBarOutline(), PlanLinear(), {{15, 0}}, {in_from_right}, 0.05},
      {"plan, 10-node lumped, side vertex",
       Cad::InitialBarOutline(),
       PlanQuadraticLumped(),
       {{15, -50}},
       {in_from_right},
       0.05},
      {"profile, linear, bottom vertex", ProfileOutline(), ProfileLinear(), {{-50, 0}}, {up}, 0.05},
      {"profile, 10-node consistent, bottom vertex",
       ProfileOutline(),
       ProfileQuadraticConsistent(),
       {{-100, 0}},
       {up},
       0.05},
      {"profile, linear, symmetric pair", ProfileOutline(), ProfileLinear(), {{-100, 0}, {100, 0}}, {up, up}, 0.05},
  };
  for (const SensitivityCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::CSilenceStdout quiet;
    const Solid::CModeSolveSettings settings = TightSettings(c.pipeline);
    CSolidEigenPipeline p(settings.pipeline);
    std::string error;
    ASSERT_TRUE(Solid::BuildBarFields(p, c.outline, error)) << error;
    COutlineMove move;
    for (const Com::CVector2D& v : c.vertices) move.vertex_ids.push_back(VertexAt(p, v));
    move.directions = c.directions;
    ASSERT_TRUE(SettleMesh(p, move));
    Solid::ModeSolveResult base;
    std::vector<std::vector<double>> vectors;
    ASSERT_TRUE(Solid::SolvePipelineModes(p, settings, base, error, false, &vectors)) << error;

    std::vector<Com::CVector3D> velocity;
    ASSERT_TRUE(Solid::FollowVelocity(p, move, 1e-4 * settings.pipeline.elem_length, velocity));
    std::vector<double> derivatives;
    ASSERT_TRUE(Solid::EigenvalueDerivatives(p, base.eigenvalues, vectors, velocity, derivatives));
    ASSERT_EQ(derivatives.size(), static_cast<std::size_t>(kModes));

    const std::vector<double> plus = MovedEigenvalues(p, settings, move, c.h);
    const std::vector<double> minus = MovedEigenvalues(p, settings, move, -c.h);
    ASSERT_EQ(plus.size(), static_cast<std::size_t>(kModes));
    ASSERT_EQ(minus.size(), static_cast<std::size_t>(kModes));
    for (int k = 0; k < kModes; ++k) {
      const double difference = (plus[k] - minus[k]) / (2.0 * c.h);
      std::fprintf(stderr, "%s mode %d: lambda %.6g  derivative %.8g  difference %.8g  rel %.3g  cents/unit %.4g\n",
                   c.name, k + 1, base.eigenvalues[k], derivatives[k], difference, derivatives[k] / difference - 1.0,
                   Solid::CentsPerUnit(base.eigenvalues[k], derivatives[k]));
      // Within 1 % is asked; on a mesh at rest they agree within 1e-5, so a
      // tenth of it still leaves a wide margin and catches smaller faults.
      EXPECT_NEAR(derivatives[k], difference, 1e-3 * std::fabs(difference)) << "mode " << k + 1;
    }
  }
}

}  // namespace

// The pieces leave the pipeline as they found it: the velocity's trial moves
// and the derivatives' displaced assemblies are undone bit for bit (the same
// solve gives the same eigenvalues), and a move the CAD refuses for its second
// vertex puts the first one back and leaves the mesh.
TEST(ModeSensitivity, LeavesThePipelineAsItWas) {
  TestSupport::CSilenceStdout quiet;
  const Solid::CModeSolveSettings settings = TightSettings(PlanLinear());
  CSolidEigenPipeline p(settings.pipeline);
  std::string error;
  ASSERT_TRUE(Solid::BuildBarFields(p, Cad::InitialBarOutline(), error)) << error;
  Solid::ModeSolveResult base;
  std::vector<std::vector<double>> vectors;
  ASSERT_TRUE(Solid::SolvePipelineModes(p, settings, base, error, false, &vectors)) << error;
  const unsigned right = VertexAt(p, {15, 0});
  const unsigned left = VertexAt(p, {-15, 0});
  ASSERT_NE(right, 0u);
  ASSERT_NE(left, 0u);
  const std::vector<Com::CVector2D> points2d = p.mesher.Points();
  const std::vector<Com::CVector3D> points3d = p.mesh3d.points;
  const auto unchanged = [&]() {
    EXPECT_EQ(p.cad.VertexPosition(right).x, 15.0);
    EXPECT_EQ(p.cad.VertexPosition(left).x, -15.0);
    ASSERT_EQ(p.mesher.Points().size(), points2d.size());
    for (std::size_t i = 0; i < points2d.size(); ++i) {
      EXPECT_EQ(p.mesher.Points()[i].x, points2d[i].x);
      EXPECT_EQ(p.mesher.Points()[i].y, points2d[i].y);
    }
    ASSERT_EQ(p.mesh3d.points.size(), points3d.size());
    for (std::size_t i = 0; i < points3d.size(); ++i) {
      EXPECT_EQ(p.mesh3d.points[i].x, points3d[i].x);
      EXPECT_EQ(p.mesh3d.points[i].y, points3d[i].y);
    }
  };

  const COutlineMove pair{{right, left}, {{-1.0, 0.0}, {1.0, 0.0}}};
  std::vector<Com::CVector3D> velocity;
  ASSERT_TRUE(Solid::FollowVelocity(p, pair, 1e-3, velocity));
  unchanged();
  std::vector<double> derivatives;
  ASSERT_TRUE(Solid::EigenvalueDerivatives(p, base.eigenvalues, vectors, velocity, derivatives));
  Solid::ModeSolveResult again;
  ASSERT_TRUE(Solid::SolvePipelineModes(p, settings, again, error, false)) << error;
  EXPECT_EQ(again.eigenvalues, base.eigenvalues);

  // The second vertex would cross the outline's other side.
  const COutlineMove refused{{right, left}, {{-1.0, 0.0}, {40.0, 0.0}}};
  Msh::FollowFlag flags = Msh::FOLLOW_MOVED;
  EXPECT_FALSE(Solid::ApplyOutlineMove(p.cad, p.mesher, refused, 1.0, flags));
  EXPECT_EQ(flags, Msh::FOLLOW_NONE);
  unchanged();
  EXPECT_FALSE(Solid::FollowVelocity(p, refused, 1.0, velocity));
  EXPECT_TRUE(velocity.empty());
  unchanged();

  // Vectors that do not fit the system give nothing.
  EXPECT_FALSE(Solid::EigenvalueDerivatives(p, {base.eigenvalues[0]}, {std::vector<double>(5, 1.0)},
                                            std::vector<Com::CVector3D>(points3d.size()), derivatives));
  EXPECT_TRUE(derivatives.empty());
}

// The inward normal of a counter-clockwise outline: the side's normal on a
// straight side, the bisector at a corner; and the cents of a relative change.
TEST(ModeSensitivity, InwardNormalsAndCents) {
  const std::vector<Com::CVector2D> square = {{0, 0}, {2, 0}, {2, 2}, {1, 2}, {0, 2}};
  const std::vector<Com::CVector2D> normals = Solid::InwardNormals(square);
  const double r = std::sqrt(0.5);
  const Com::CVector2D expected[] = {{r, r}, {-r, r}, {-r, -r}, {0, -1}, {r, -r}};
  ASSERT_EQ(normals.size(), square.size());
  for (std::size_t i = 0; i < square.size(); ++i) {
    EXPECT_NEAR(normals[i].x, expected[i].x, 1e-15) << i;
    EXPECT_NEAR(normals[i].y, expected[i].y, 1e-15) << i;
  }
  EXPECT_FALSE(std::signbit(normals[3].x)) << "a zero component prints as 0, not -0";
  // lambda up by 2 % per unit: f up by about 1 %, 1200 log2(1.01) ~ 17.2 cents.
  EXPECT_NEAR(Solid::CentsPerUnit(4.0, 0.08), 1200.0 / std::log(2.0) * 0.01, 1e-12);
}
