// The mesh of an outline depends only on its shape: a copy moved by an amount
// that keeps every coordinate exact, or scaled by a power of two together with the
// element length, gets the same triangles on the same points (same connectivity,
// points moved or scaled to rounding), and so the same pitch; a mirrored copy
// (x -> -x, the points in reverse order) gets the mirrored mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cad/CadObj2D.h"
#include "cad/InitialBar.h"
#include "msh/Mesher2D.h"
#include "tests/support/MeshFingerprint.h"
#include "tests/support/OutlinePitch.h"
#include "tests/support/RandomPolygon.h"
#include "tests/support/SilenceStdout.h"

using Com::CVector2D;

namespace {

struct Outline {
  const char* name;
  std::vector<CVector2D> points;
  double elen;
  // Whether moved copies are compared too. The finished points are rounded back
  // from the meshing frame to model coordinates; where that turns a sliver over
  // (some random outlines), the mesher meshes in model coordinates instead, which
  // scales exactly but does not move exactly. Those get the scalings only.
  bool moves_too;
};

// x -> -x with the points in reverse order, so that the outline keeps its
// orientation.
std::vector<CVector2D> Mirrored(const std::vector<CVector2D>& in) {
  std::vector<CVector2D> out;
  for (auto it = in.rbegin(); it != in.rend(); ++it) out.push_back(CVector2D(-it->x, it->y));
  return out;
}

std::vector<CVector2D> Transformed(const std::vector<CVector2D>& in, double scale, const CVector2D& shift) {
  std::vector<CVector2D> out;
  for (const CVector2D& p : in) out.push_back(CVector2D(scale * p.x + shift.x, scale * p.y + shift.y));
  return out;
}

// True when every point of the copy undoes exactly to the original: the move kept
// the coordinates exact.
bool IsExactCopy(const std::vector<CVector2D>& in, const std::vector<CVector2D>& out, double scale,
                 const CVector2D& shift) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    if ((out[i].x - shift.x) / scale != in[i].x || (out[i].y - shift.y) / scale != in[i].y) return false;
  }
  return true;
}

bool Mesh(const std::vector<CVector2D>& outline, double elen, Msh::CMesher2D& mesh) {
  Cad::CCadObj2D cad;
  const unsigned id_loop = cad.AddPolygonLoop(outline, 0);
  return id_loop != 0 && mesh.MeshByLength(cad, elen, {id_loop}) && mesh.TriArrays().size() == 1;
}

// A few of the random outlines, their points rounded to 2^-10 of their size so
// that the moves below stay exact.
std::vector<Outline> Fixtures() {
  std::vector<Outline> fixtures = {
      {"initial bar", Cad::InitialBarOutline(), 10.0, true},
      {"waisted bar",
       {{-15, -100}, {15, -100}, {15, -30}, {8, 0}, {15, 30}, {15, 100}, {-15, 100}, {-15, 30}, {-8, 0}, {-15, -30}},
       10.0,
       true},
      {"trapezoid", {{-20, -90}, {20, -90}, {10, 90}, {-10, 90}}, 7.5, true},
  };
  TestSupport::CRandomPolygons polygons(77u);
  for (int i = 0; i < 12; ++i) {
    double size = 0.0;
    std::vector<CVector2D> pts = polygons.Next(size, 24);
    const double unit = std::ldexp(1.0, std::ilogb(size) - 10);
    for (CVector2D& p : pts) p = CVector2D(std::round(p.x / unit) * unit, std::round(p.y / unit) * unit);
    if (!TestSupport::IsExactlySimple(pts)) continue;
    fixtures.push_back({"random", pts, size / 9.0, false});
  }
  return fixtures;
}

TEST(MeshInvariance, MovedAndScaledCopiesMeshAlike) {
  TestSupport::CSilenceStdout quiet;
  struct Move {
    double scale;
    CVector2D shift;
  };
  const Move moves[] = {{1, {5, 20}},  {1, {0.25, -0.5}}, {1, {1024, -0.375}},           {1, {-3000, 700}},
                        {2, {0, 0}},   {0.125, {0, 0}},   {std::ldexp(1.0, 30), {0, 0}}, {std::ldexp(1.0, -30), {0, 0}},
                        {4, {-64, 32}}};
  int compared = 0;
  for (const Outline& outline : Fixtures()) {
    Msh::CMesher2D reference;
    if (!Mesh(outline.points, outline.elen, reference)) continue;  // the CAD's refusals are tested elsewhere
    const TestSupport::CMeshFingerprint want = TestSupport::FingerprintOf(reference);
    for (const Move& move : moves) {
      SCOPED_TRACE(testing::Message() << outline.name << " scaled by " << move.scale << " moved by (" << move.shift.x
                                      << ", " << move.shift.y << ")");
      const std::vector<CVector2D> copy = Transformed(outline.points, move.scale, move.shift);
      if (!IsExactCopy(outline.points, copy, move.scale, move.shift)) continue;
      if ((move.shift.x != 0.0 || move.shift.y != 0.0) && !outline.moves_too) continue;
      Msh::CMesher2D mesh;
      ASSERT_TRUE(Mesh(copy, outline.elen * move.scale, mesh));
      EXPECT_EQ(mesh.CheckInvariants(), "");
      const TestSupport::CMeshFingerprint got = TestSupport::FingerprintOf(mesh);
      EXPECT_EQ(got.points, want.points);
      EXPECT_EQ(got.triangles, want.triangles);
      EXPECT_EQ(got.topology, want.topology);
      // The points themselves: the moved reference to rounding.
      ASSERT_EQ(mesh.Points().size(), reference.Points().size());
      double worst = 0.0, size = 0.0;
      for (std::size_t i = 0; i < mesh.Points().size(); ++i) {
        const CVector2D& p = reference.Points()[i];
        const CVector2D q((mesh.Points()[i].x - move.shift.x) / move.scale,
                          (mesh.Points()[i].y - move.shift.y) / move.scale);
        worst = std::max(worst, std::max(std::fabs(p.x - q.x), std::fabs(p.y - q.y)));
        size = std::max(size, std::max(std::fabs(p.x), std::fabs(p.y)));
      }
      EXPECT_LE(worst, 1e-12 * (size + std::fabs(move.shift.x) + std::fabs(move.shift.y)) / move.scale + 1e-300);
      ++compared;
    }
  }
  EXPECT_GT(compared, 50);
}

// A mirrored copy, also scaled, gets the mirror image of the mesh: the same
// points in the same numbering, mirrored to rounding, and the same triangles with
// each one's corners in mirrored (again counter-clockwise) order. The fixtures,
// and a few hundred of the random-outline generator's polygons as they come (the
// mirroring itself is exact).
TEST(MeshInvariance, MirroredCopiesMeshAsMirrorImages) {
  TestSupport::CSilenceStdout quiet;
  std::vector<Outline> outlines = Fixtures();
  TestSupport::CRandomPolygons polygons(4242u);
  for (int i = 0; i < 300; ++i) {
    double size = 0.0;
    std::vector<CVector2D> pts = polygons.Next(size);
    outlines.push_back({"generated", pts, size / (i % 2 == 0 ? 4.0 : 15.0), false});
  }
  int compared = 0, mirrored_in_mesher = 0;
  for (const Outline& outline : outlines) {
    Msh::CMesher2D reference;
    if (!Mesh(outline.points, outline.elen, reference)) continue;
    double size = 0.0;
    for (const CVector2D& p : outline.points) size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
    for (double scale : {1.0, 0.25}) {
      SCOPED_TRACE(testing::Message() << outline.name << " " << compared << " mirrored, scaled by " << scale);
      Msh::CMesher2D mesh;
      ASSERT_TRUE(Mesh(Transformed(Mirrored(outline.points), scale, {0, 0}), outline.elen * scale, mesh));
      EXPECT_EQ(mesh.CheckInvariants(), "");
      // One of each pair is meshed as the mirror image of the other.
      EXPECT_NE(mesh.IsMirrorImage(), reference.IsMirrorImage());
      if (mesh.IsMirrorImage()) ++mirrored_in_mesher;
      ASSERT_EQ(mesh.Points().size(), reference.Points().size());
      double worst = 0.0;
      for (std::size_t i = 0; i < mesh.Points().size(); ++i) {
        const CVector2D& p = reference.Points()[i];
        const CVector2D& q = mesh.Points()[i];
        worst = std::max({worst, std::fabs(p.x + q.x / scale), std::fabs(p.y - q.y / scale)});
      }
      EXPECT_LE(worst, 1e-12 * size);
      ASSERT_EQ(mesh.TriArrays().size(), 1u);
      const std::vector<Msh::MeshTri> unmirrored = Msh::WithCornersSwapped(mesh.TriArrays()[0].tris);
      const std::vector<Msh::MeshTri>& want = reference.TriArrays()[0].tris;
      ASSERT_EQ(unmirrored.size(), want.size());
      bool same = true;
      for (std::size_t t = 0; t < want.size(); ++t) {
        for (int i = 0; i < 3; ++i) same = same && unmirrored[t].pnt[i] == want[t].pnt[i];
      }
      EXPECT_TRUE(same);
      ++compared;
    }
  }
  EXPECT_GT(compared, 600);
  EXPECT_GT(mirrored_in_mesher, 0);
  EXPECT_LT(mirrored_in_mesher, compared);
}

// The pitch follows the mesh: the program's bar moved, and scaled with all its
// lengths (its pitch then scales inversely), within 1e-9.
TEST(MeshInvariance, MovedAndScaledBarKeepsItsPitch) {
  Solid::CPipelineSettings settings;
  settings.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
  const TestSupport::COutlinePitch bar = TestSupport::SettledPitch(Cad::InitialBarOutline(), settings);
  ASSERT_EQ(bar.why, "");
  const TestSupport::COutlinePitch moved =
      TestSupport::SettledPitch(Transformed(Cad::InitialBarOutline(), 1.0, {1024, -0.375}), settings);
  EXPECT_NEAR(moved.frequency, bar.frequency, 1e-9 * bar.frequency);
  Solid::CPipelineSettings doubled = settings;
  doubled.elem_length *= 2;
  doubled.height *= 2;
  doubled.layer_length *= 2;
  const TestSupport::COutlinePitch scaled =
      TestSupport::SettledPitch(Transformed(Cad::InitialBarOutline(), 2.0, {0, 0}), doubled);
  EXPECT_NEAR(2.0 * scaled.frequency, bar.frequency, 1e-9 * bar.frequency);
}

// Mirrored outlines keep their pitch through the extrusion and the solve: the
// program's bar (which the mirroring only renumbers), a waisted bar and the
// trapezoid.
TEST(MeshInvariance, MirroredOutlinesKeepTheirPitch) {
  Solid::CPipelineSettings settings;
  settings.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
  for (const Outline& outline : Fixtures()) {
    if (std::string(outline.name) == "random") continue;
    SCOPED_TRACE(outline.name);
    const TestSupport::COutlinePitch pitch = TestSupport::SettledPitch(outline.points, settings);
    ASSERT_EQ(pitch.why, "");
    const TestSupport::COutlinePitch mirrored = TestSupport::SettledPitch(Mirrored(outline.points), settings);
    ASSERT_EQ(mirrored.why, "");
    EXPECT_NEAR(mirrored.frequency, pitch.frequency, 1e-9 * pitch.frequency);
  }
}

}  // namespace
