// Warm starts of a profile's mode solve: modes kept from one mesh carried onto
// the nearby shape's mesh, against the cold solve of that shape.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/ModeTransfer.h"
#include "analysis/solid/ProfilePartials.h"
#include "cad/BarProfile.h"
#include "tests/support/SilenceStdout.h"

namespace {

// The profile's solve of outline from start (null: the cold start), its modes'
// physical vectors into vectors.
Solid::ModeSolveResult SolveFrom(const std::vector<Com::CVector2D>& outline, const Solid::CModeStart* start,
                                 std::vector<std::vector<double>>* vectors = nullptr) {
  Solid::CModeSolveSettings settings = Solid::ProfileSolveSettings(Solid::ProfileSettings(Cad::kInitialProfileWidth));
  settings.start = start;
  Solid::CSolidEigenPipeline pipeline(settings.pipeline);
  Solid::ModeSolveResult result;
  std::vector<Solid::CModeType> types;
  std::string error;
  TestSupport::CSilenceStdout quiet;
  EXPECT_TRUE(Solid::BuildBarFields(pipeline, outline, error)) << error;
  EXPECT_TRUE(Solid::SolveProfilePipelineModes(pipeline, settings, 3, result, types, error, vectors)) << error;
  return result;
}

// The initial profile with an arch of `depth` under its middle three bottom
// vertices (another mesh topology than the flat bar's).
std::vector<Com::CVector2D> Arch(double depth) {
  std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  for (int i = 4; i <= 6; ++i) outline[i].y = i == 5 ? depth : 0.6 * depth;
  return outline;
}

TEST(ModeTransfer, WarmStartOnAChangedProfileGivesTheColdModesInFewerSteps) {
  std::vector<std::vector<double>> vectors;
  const Solid::ModeSolveResult flat = SolveFrom(Cad::InitialProfileOutline(), nullptr, &vectors);
  const Solid::CModeStart kept = Solid::ModeStartOf(flat.mesh, vectors);
  ASSERT_FALSE(kept.IsEmpty());
  const Solid::ModeSolveResult cold = SolveFrom(Arch(3.0), nullptr);
  const Solid::ModeSolveResult warm = SolveFrom(Arch(3.0), &kept);
  ASSERT_NE(cold.mesh.NodeCount(), flat.mesh.NodeCount());  // not the same mesh
  EXPECT_FALSE(cold.warm_started);
  EXPECT_TRUE(warm.warm_started);
  ASSERT_EQ(warm.eigenvalues.size(), cold.eigenvalues.size());
  // The settle rule's tolerance, ModeIterationSettings::relative_change.
  for (std::size_t k = 0; k < cold.eigenvalues.size(); ++k)
    EXPECT_NEAR(warm.eigenvalues[k], cold.eigenvalues[k], 1e-9 * cold.eigenvalues[k]) << "mode " << k + 1;
  EXPECT_LT(warm.block_steps, cold.block_steps);
  EXPECT_LT(warm.steps, cold.steps);
}

TEST(ModeTransfer, StartsThatCannotBeCarriedLeaveTheColdSolve) {
  std::vector<std::vector<double>> vectors;
  const Solid::ModeSolveResult flat = SolveFrom(Cad::InitialProfileOutline(), nullptr, &vectors);
  // Vectors of another mesh than the one named: nothing kept.
  Solid::SolidMesh other = flat.mesh;
  other.coords.resize(other.coords.size() - 3);
  EXPECT_TRUE(Solid::ModeStartOf(other, vectors).IsEmpty());
  EXPECT_TRUE(Solid::ModeStartOf(flat.mesh, {}).IsEmpty());
  EXPECT_TRUE(Solid::TransferModeStart(Solid::CModeStart(), flat.mesh).empty());
  // An empty start, and one whose vectors are not on its points (the edge
  // nodes' points left out): the cold solve, bit for bit.
  const Solid::ModeSolveResult cold = SolveFrom(Arch(3.0), nullptr);
  Solid::CModeStart corners_only;
  corners_only.points = flat.mesh.coords;
  corners_only.vectors = vectors;
  EXPECT_TRUE(Solid::TransferModeStart(corners_only, cold.mesh).empty());
  const Solid::CModeStart empty;
  for (const Solid::CModeStart* start : std::vector<const Solid::CModeStart*>{&empty, &corners_only}) {
    const Solid::ModeSolveResult result = SolveFrom(Arch(3.0), start);
    EXPECT_FALSE(result.warm_started);
    EXPECT_EQ(result.eigenvalues, cold.eigenvalues);
    EXPECT_EQ(result.block_steps, cold.block_steps);
  }
}

TEST(ModeTransfer, EachNodeTakesItsNearestKeptNode) {
  Solid::CModeStart start;
  start.points = {0, 0, 0, 10, 0, 0, 0, 10, 0};
  start.vectors = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  Solid::SolidMesh mesh;
  mesh.coords = {9, 1, 0, 1, 8, 0.5, -3, -3, 2};
  mesh.edge_coords = {5.5, 0.1, 0};  // nearer (10, 0, 0) than the origin
  const std::vector<std::vector<double>> moved = Solid::TransferModeStart(start, mesh);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], (std::vector<double>{4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
