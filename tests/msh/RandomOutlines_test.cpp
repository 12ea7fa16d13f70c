// The mesher on thousands of seeded random simple polygons: every one is taken
// by the CAD model (a refusal as "crosses itself" is a fault: each polygon is
// confirmed simple in rational arithmetic) and meshed at several element lengths (scaled to its size)
// into a valid mesh with no inverted triangle; a sample is solved.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "cad/CadObj2D.h"
#include "msh/Mesher2D.h"
#include "tests/support/OutlinePitch.h"
#include "tests/support/RandomPolygon.h"
#include "tests/support/SilenceStdout.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kPolygons = 1000;  // the sanitizer build runs ten times slower
#else
constexpr int kPolygons = 10000;
#endif
// Every this many polygons one is solved through the pipeline at a coarse length.
constexpr int kSolveEvery = 50;
// The solve's faults are listed, and fail the test when this is set. A mesh
// the pipeline refuses with its reason about the outline (two points far
// closer than the element length) is no fault; those are counted apart.
constexpr bool kSolveFaultsFail = true;

TEST(RandomOutlines, EveryOneMeshesWithoutInvertedTriangles) {
  TestSupport::CSilenceStdout quiet;  // the mesher's fixed failure lines
  TestSupport::CRandomPolygons polygons(20260101u);
  const auto start = std::chrono::steady_clock::now();
  int meshes = 0, solved = 0, unsolved = 0, mesh_refused = 0, cad_refused = 0, no_triangles = 0, invalid = 0;
  std::string first_refused, first_fault, first_mesh_refused;
  std::map<std::string, int> solve_faults;
  std::map<std::string, std::string> first_solve_fault;
  for (int i = 0; i < kPolygons; ++i) {
    double size = 0.0;
    const std::vector<Com::CVector2D> outline = polygons.Next(size);
    SCOPED_TRACE(testing::Message() << "polygon " << i << " of " << outline.size() << " points, size " << size);
    Cad::CCadObj2D cad;
    const unsigned id_loop = cad.AddPolygonLoop(outline, 0);
    ASSERT_EQ(cad.CheckConsistency(), "");
    if (id_loop == 0) {
      ++cad_refused;
      if (first_refused.empty()) first_refused = "polygon " + std::to_string(i);
      continue;
    }
    for (double parts : {4.0, 15.0}) {
      const double elen = size / parts;
      Msh::CMesher2D mesh;
      ASSERT_TRUE(mesh.MeshByLength(cad, elen, {id_loop}));
      ++meshes;
      const std::string why = mesh.CheckInvariants();
      if (mesh.TriArrays().size() != 1) ++no_triangles;
      if (!why.empty()) ++invalid;
      if ((mesh.TriArrays().size() != 1 || !why.empty()) && first_fault.empty()) {
        first_fault = "polygon " + std::to_string(i) + " at length " + std::to_string(elen) + ": " +
                      (why.empty() ? "no triangles" : why);
      }
    }
    if (i % kSolveEvery == 0) {
      Solid::CPipelineSettings settings;
      settings.elem_length = size / 4.0;
      settings.height = size / 20.0;
      settings.layer_length = size / 20.0;
      const TestSupport::COutlinePitch pitch = TestSupport::SettledPitch(outline, settings, 5);
      if (pitch.why.empty()) {
        ++solved;
      } else if (!pitch.refusal.empty()) {
        ++mesh_refused;
        if (first_mesh_refused.empty()) first_mesh_refused = "polygon " + std::to_string(i) + ": " + pitch.refusal;
      } else {
        ++solve_faults[pitch.why];
        ++unsolved;
        if (first_solve_fault.count(pitch.why) == 0) {
          first_solve_fault[pitch.why] = "polygon " + std::to_string(i) + ", size " + std::to_string(size);
        }
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("meshes", meshes);
  RecordProperty("cad_refused", cad_refused);
  RecordProperty("no_triangles", no_triangles);
  RecordProperty("invalid", invalid);
  std::fprintf(stderr,
               "random outlines: %d polygons, %d meshes, %d refused by the CAD (%s), %d without triangles, "
               "%d invalid (%s), %d of %d solved, %.1f s\n",
               kPolygons, meshes, cad_refused, first_refused.c_str(), no_triangles, invalid, first_fault.c_str(),
               solved, solved + unsolved + mesh_refused, seconds);
  EXPECT_EQ(no_triangles, 0) << first_fault;
  EXPECT_EQ(invalid, 0) << first_fault;
  EXPECT_EQ(cad_refused, 0) << "exactly simple, refused by the CAD: " << first_refused;
  RecordProperty("solved", solved);
  RecordProperty("mesh_refused", mesh_refused);
  std::fprintf(stderr, "random outlines: %d meshes refused with a reason (first: %s)\n", mesh_refused,
               first_mesh_refused.c_str());
  RecordProperty("seconds", std::to_string(seconds));
  for (const auto& fault : solve_faults) {
    RecordProperty("solve_fault " + fault.first, fault.second);
    const std::string& first = first_solve_fault[fault.first];
    std::fprintf(stderr, "random outlines: %d solves: %s (first: %s)\n", fault.second, fault.first.c_str(),
                 first.c_str());
    if (kSolveFaultsFail) ADD_FAILURE() << fault.second << " solves: " << fault.first << " (" << first << ")";
  }
}

}  // namespace
