// The cut map of the initial side profile: its numbers are the mode
// sensitivities taken directly, a symmetric pair moves its partials as its two
// vertices together, cutting at the middle lowers f1, and the pipeline the
// map is taken on is left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/solid/CutMap.h"
#include "analysis/solid/ModeSensitivity.h"
#include "analysis/solid/ProfilePartials.h"
#include "cad/BarProfile.h"
#include "tests/support/SilenceStdout.h"
#include "tuning/SolveUnits.h"

namespace {

using Solid::CCutSite;

// The initial profile solved as the window solves a settled profile (its own
// pipeline), the pipeline the window would hold for the same outline, and
// the 1-based modes of f1, f2, f3 for the marimba's 1 : 4 : 10.
struct InitialProfile {
  std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  Solid::CModeSolveSettings settings;
  Solid::ModeSolveResult modes;
  std::vector<int> partial_modes;
  Solid::CSolidEigenPipeline pipeline;
  bool is_ready = false;

  InitialProfile() : pipeline(Solid::ProfileSettings(Cad::kInitialProfileWidth)) {
    settings.pipeline = Solid::ProfileSettings(Cad::kInitialProfileWidth);
    settings.modes = Solid::kProfileFirstModes;
    TestSupport::CSilenceStdout quiet;
    std::string error;
    std::vector<Solid::CModeType> types;
    if (!Solid::SolveProfileModes(outline, settings, modes, types, error)) return;
    std::vector<double> hz;
    for (double lambda : modes.eigenvalues) hz.push_back(Tuning::FrequencyOfEigenvalue(lambda, Tuning::Units()));
    for (const Solid::CPartial& partial : Solid::FindProfilePartials(hz, types, {1.0, 4.0, 10.0}).partials)
      partial_modes.push_back(partial.mode);
    Solid::ModeSolveResult own;
    is_ready = partial_modes.size() == 3 && Solid::BuildBarFields(pipeline, outline, error) &&
               Solid::SolvePipelineModes(pipeline, settings, own, error, false);
  }
};

InitialProfile& Initial() {
  static InitialProfile profile;
  return profile;
}

TEST(CutMapTest, PlacesOfTheUnderside) {
  const std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  const std::vector<std::vector<int>> single = {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}};
  const std::vector<std::vector<int>> pairs = {{1, 9}, {2, 8}, {3, 7}, {4, 6}, {5}};
  EXPECT_EQ(Solid::CutMapPlaces(outline, false), single);
  EXPECT_EQ(Solid::CutMapPlaces(outline, true), pairs);
  // Made unsymmetric: the vertex at x = -120 has no mirror and stands alone.
  std::vector<Com::CVector2D> moved = outline;
  moved[3].x = -125.0;
  const std::vector<std::vector<int>> mixed = {{1, 9}, {2, 8}, {3}, {4, 6}, {5}, {7}};
  EXPECT_EQ(Solid::CutMapPlaces(moved, true), mixed);
  EXPECT_TRUE(Solid::CutMapPlaces({{0, 0}, {1, 0}, {0, 1}}, true).empty());
}

TEST(CutMapTest, NumbersAreTheDirectSensitivities) {
  InitialProfile& p = Initial();
  ASSERT_TRUE(p.is_ready);
  // The sensitivities along the inward normals, which on the flat underside point straight up.
  Solid::COutlineSensitivities direct;
  Solid::CModeSolveSettings settings = p.settings;
  settings.modes = static_cast<int>(p.modes.eigenvalues.size());
  std::string error;
  {
    TestSupport::CSilenceStdout quiet;
    ASSERT_TRUE(Solid::OutlineSensitivities(p.outline, settings, direct, error)) << error;
  }
  std::vector<CCutSite> map;
  ASSERT_TRUE(Solid::ComputeCutMap(p.pipeline, p.outline, false, p.modes, p.partial_modes, map));
  ASSERT_EQ(map.size(), 9u);
  double largest = 0.0;
  for (const CCutSite& site : map)
    for (double c : site.cents) largest = std::fmax(largest, std::fabs(c));
  ASSERT_GT(largest, 0.0);
  for (const CCutSite& site : map) {
    const std::size_t v = static_cast<std::size_t>(site.vertices[0]);
    ASSERT_EQ(direct.normals[v].x, 0.0);
    ASSERT_EQ(direct.normals[v].y, 1.0);
    for (std::size_t k = 0; k < 3; ++k) {
      const double expected =
          Solid::kCutMapDepth * direct.cents_per_unit[v][static_cast<std::size_t>(p.partial_modes[k] - 1)];
      EXPECT_NEAR(site.cents[k], expected, 1e-6 * largest) << "vertex " << v << " f" << k + 1;
    }
  }

  // A symmetric pair moves the partials as its two vertices do together; the
  // middle vertex alone, as without symmetry.
  std::vector<CCutSite> pairs;
  ASSERT_TRUE(Solid::ComputeCutMap(p.pipeline, p.outline, true, p.modes, p.partial_modes, pairs));
  ASSERT_EQ(pairs.size(), 5u);
  for (const CCutSite& site : pairs) {
    for (std::size_t k = 0; k < 3; ++k) {
      double sum = 0.0;
      for (int v : site.vertices) sum += map[static_cast<std::size_t>(v - 1)].cents[k];
      EXPECT_NEAR(site.cents[k], sum, 0.01 * largest) << "place of vertex " << site.vertices[0] << " f" << k + 1;
    }
  }
  // Cutting at the middle thins the bar where f1 bends it most: f1 falls.
  EXPECT_EQ(pairs.back().vertices, std::vector<int>{5});
  EXPECT_LT(pairs.back().cents[0], -0.1 * largest);
}

TEST(CutMapTest, LeavesThePipelineAsItWas) {
  InitialProfile& p = Initial();
  ASSERT_TRUE(p.is_ready);
  const std::vector<Com::CVector3D> points = p.pipeline.mesh3d.points;
  const std::vector<Com::CVector2D> mesh_points = p.pipeline.mesher.Points();
  std::vector<Com::CVector2D> vertices;
  for (unsigned id : p.pipeline.cad.ElementIds(Cad::CAD_VERTEX)) vertices.push_back(p.pipeline.cad.VertexPosition(id));
  const double frequency = p.pipeline.frequency;
  std::vector<CCutSite> map;
  ASSERT_TRUE(Solid::ComputeCutMap(p.pipeline, p.outline, true, p.modes, p.partial_modes, map));
  std::vector<Com::CVector2D> after;
  for (unsigned id : p.pipeline.cad.ElementIds(Cad::CAD_VERTEX)) after.push_back(p.pipeline.cad.VertexPosition(id));
  ASSERT_EQ(after.size(), vertices.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].x, vertices[i].x);
    EXPECT_EQ(after[i].y, vertices[i].y);
  }
  const std::vector<Com::CVector2D> mesh_after = p.pipeline.mesher.Points();
  ASSERT_EQ(mesh_after.size(), mesh_points.size());
  for (std::size_t i = 0; i < mesh_after.size(); ++i) {
    EXPECT_EQ(mesh_after[i].x, mesh_points[i].x);
    EXPECT_EQ(mesh_after[i].y, mesh_points[i].y);
  }
  ASSERT_EQ(p.pipeline.mesh3d.points.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(p.pipeline.mesh3d.points[i].x, points[i].x);
    EXPECT_EQ(p.pipeline.mesh3d.points[i].y, points[i].y);
    EXPECT_EQ(p.pipeline.mesh3d.points[i].z, points[i].z);
  }
  EXPECT_EQ(p.pipeline.frequency, frequency);
}

TEST(CutMapTest, RefusesModesOfAnotherMeshOrMissingModes) {
  InitialProfile& p = Initial();
  ASSERT_TRUE(p.is_ready);
  std::vector<CCutSite> map = {CCutSite()};
  // A mode beyond those solved.
  EXPECT_FALSE(Solid::ComputeCutMap(p.pipeline, p.outline, true, p.modes, {1, 99}, map));
  EXPECT_TRUE(map.empty());
  // Modes whose nodes are not the pipeline's.
  Solid::ModeSolveResult other = p.modes;
  other.mesh.coords[0] += 1.0;
  map = {CCutSite()};
  EXPECT_FALSE(Solid::ComputeCutMap(p.pipeline, p.outline, true, other, p.partial_modes, map));
  EXPECT_TRUE(map.empty());
}

}  // namespace
