#include "tests/support/TestOutlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/solid/SolidEigenPipeline.h"
#include "cad/CadObj2D.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D_Edit.h"
#include "tests/support/BarFixture.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/Valid.h"
#include "tuning/OutlineReader.h"

namespace {

using Com::CVector2D;
using TestSupport::CTestOutline;
using TestSupport::Valid;

// The program's element length, thickness and layer length.
constexpr double kElementLength = 10.0;
constexpr double kThickness = 4.0;
constexpr double kLayerLength = 2.0;

// Rounding in a sum of a few hundred element areas or volumes.
constexpr double kMeasureTolerance = 1e-10;

double TriangleMeshArea(const Msh::CMesher2D& mesher, unsigned id_loop) {
  const std::vector<CVector2D>& pts = mesher.Points();
  double area = 0.0;
  for (const Msh::MeshTriArray& array : mesher.TriArrays()) {
    if (array.id_cad != static_cast<int>(id_loop)) continue;
    for (const Msh::MeshTri& t : array.tris) area += Com::TriArea(pts[t.pnt[0]], pts[t.pnt[1]], pts[t.pnt[2]]);
  }
  return area;
}

double TetMeshVolume(const Msh::CMesh3D& mesh) {
  double volume = 0.0;
  for (const auto& array : mesh.tet_arrays) {
    for (const Msh::MeshTet& tet : array.elems) {
      const Com::CVector3D& o = mesh.points[tet.pnt[0]];
      double e[3][3];
      for (int k = 0; k < 3; ++k) {
        const Com::CVector3D& p = mesh.points[tet.pnt[k + 1]];
        e[k][0] = p.x - o.x;
        e[k][1] = p.y - o.y;
        e[k][2] = p.z - o.z;
      }
      // det[e0; e1; e2] / 6
      volume += (e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                 e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
                6.0;
    }
  }
  return volume;
}

CVector2D Centroid(const std::vector<CVector2D>& polygon) {
  CVector2D sum;
  for (const CVector2D& p : polygon) sum = sum + p;
  return CVector2D(sum.x / polygon.size(), sum.y / polygon.size());
}

// The outline in a pipeline: BuildFromOutline for one polygon; with holes the
// same steps on a model the fixture builds, since BuildFromOutline takes one loop.
bool BuildPipeline(const CTestOutline& outline, Solid::CSolidEigenPipeline& p) {
  TestSupport::CSilenceStdout quiet;
  if (outline.holes.empty()) return p.BuildFromOutline(outline.outer);
  p.cad.Clear();
  const unsigned id_bar = TestSupport::AddOutline(outline, p.cad);
  if (id_bar == 0) return false;
  p.loop_ids = {id_bar};
  p.RebuildAll();
  return true;
}

// The fixture's waisted bar is the example file the tool's documentation runs.
TEST(OutlineFamily, WaistedBarIsTheDataFile) {
  std::vector<Tuning::OutlinePoint> points;
  std::string error;
  ASSERT_TRUE(Tuning::ReadOutlineFile(std::string(TARNWICK_DATA_DIR) + "/waisted_bar.txt", points, error)) << error;
  const std::vector<CVector2D> outer = TestSupport::WaistedBar().outer;
  ASSERT_EQ(points.size(), outer.size());
  for (size_t i = 0; i < outer.size(); ++i) {
    EXPECT_EQ(points[i].position.x, outer[i].x) << i;
    EXPECT_EQ(points[i].position.y, outer[i].y) << i;
  }
}

// The model takes every outline as a valid region whose area is the polygon's
// (less its holes), and a hole's inside is not part of the bar.
TEST(OutlineFamily, CadModelIsValid) {
  for (const CTestOutline& outline : TestSupport::OutlineFamily()) {
    SCOPED_TRACE(outline.name);
    Cad::CCadObj2D cad;
    const unsigned id_bar = TestSupport::AddOutline(outline, cad);
    ASSERT_NE(id_bar, 0u);
    EXPECT_TRUE(Valid(cad.CheckConsistency()));
    EXPECT_EQ(cad.ValidateLoop(id_bar), Cad::LOOP_VALID);
    const double area = TestSupport::OutlineArea(outline);
    EXPECT_NEAR(cad.LoopArea(id_bar), area, kMeasureTolerance * area);
    for (const std::vector<CVector2D>& hole : outline.holes) {
      EXPECT_FALSE(cad.IsPointInLoop(id_bar, Centroid(hole)));
    }
  }
}

// The 2D mesh at the program's element length passes its checker and covers
// the bar exactly; the solid extruded from it passes its checker and fills the
// bar's volume.
TEST(OutlineFamily, MeshesPassTheCheckers) {
  for (const CTestOutline& outline : TestSupport::OutlineFamily()) {
    SCOPED_TRACE(outline.name);
    Cad::CCadObj2D cad;
    const unsigned id_bar = TestSupport::AddOutline(outline, cad);
    ASSERT_NE(id_bar, 0u);
    Msh::CMesher2D_Edit mesher;
    Msh::CMesh3D_Extrude solid;
    {
      TestSupport::CSilenceStdout quiet;
      ASSERT_TRUE(mesher.MeshByLength(cad, kElementLength, {id_bar}));
    }
    ASSERT_TRUE(Valid(mesher.CheckInvariants()));
    ASSERT_NE(mesher.FindIdByCad(id_bar, Cad::CAD_LOOP), 0u);
    const double area = TestSupport::OutlineArea(outline);
    EXPECT_NEAR(TriangleMeshArea(mesher, id_bar), area, kMeasureTolerance * area);
    {
      TestSupport::CSilenceStdout quiet;
      ASSERT_TRUE(solid.Extrude(mesher, kThickness, kLayerLength));
    }
    EXPECT_TRUE(Valid(solid.CheckInvariants()));
    EXPECT_NEAR(TetMeshVolume(solid), area * kThickness, kMeasureTolerance * area * kThickness);
  }
}

// Each outline through the whole pipeline at the program's linear elements:
// meshes that pass their checkers, and with the exact factor until the pitch
// settles, a finite, positive pitch, equal to the known one where there is one.
// With the program's own settings (ILU(2), ratio 0.001, two steps per idle
// pass) the pitch comes within the tolerance of those settings of it.
TEST(OutlineFamily, PipelineGivesAPitch) {
  struct KnownPitch {
    const char* name;
    double hz;
  };
  // The lowest elastic mode of the discrete problem: the dense generalized
  // solver's value for the initial bar, tarnwick-solve's for the waisted bar.
  const KnownPitch known[] = {
      {"initial bar", 660.8271441990111},
      {"waisted bar", 680.97015489371472},
  };
  Solid::CPipelineSettings exact;
  exact.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
  for (const CTestOutline& outline : TestSupport::OutlineFamily()) {
    SCOPED_TRACE(outline.name);
    TestSupport::CSilenceStdout quiet;  // the field world's lines as pipelines come and go
    Solid::CSolidEigenPipeline p(exact);
    ASSERT_TRUE(BuildPipeline(outline, p));
    EXPECT_TRUE(Valid(p.mesher.CheckInvariants()));
    EXPECT_TRUE(Valid(p.mesh3d.CheckInvariants()));
    ASSERT_NE(p.id_field_mode, 0u);
    ASSERT_GT(TestSupport::SettleFrequency(p, 1e-11), 0);
    ASSERT_TRUE(std::isfinite(p.frequency));
    EXPECT_GT(p.frequency, 0.0);
    for (const KnownPitch& k : known) {
      if (outline.name == k.name) {
        EXPECT_NEAR(p.frequency / k.hz, 1.0, 1e-8);
      }
    }

    // The program's choice (the factor) and the ILU(2) at the program's loose ratio.
    for (const Solid::EPreconditionerChoice choice : {Solid::PRECONDITIONER_AUTO, Solid::PRECONDITIONER_ILU}) {
      Solid::CPipelineSettings settings;
      settings.preconditioner = choice;
      Solid::CSolidEigenPipeline program(settings);
      ASSERT_TRUE(BuildPipeline(outline, program));
      ASSERT_EQ(program.UsesCholesky(), choice != Solid::PRECONDITIONER_ILU);
      program.n_iter = 2;
      for (int call = 2; call <= 30; ++call) ASSERT_EQ(program.SolveEigenStep(), Solid::EIGEN_STEP_DONE) << call;
      EXPECT_NEAR(program.frequency / p.frequency, 1.0, 1e-4);
    }
  }
}

}  // namespace
