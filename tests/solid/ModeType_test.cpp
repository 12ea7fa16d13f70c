#include "analysis/solid/ModeType.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "cad/InitialBar.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"

namespace {

using Solid::CModeType;
using Solid::EModeKind;

constexpr double kPi = 3.14159265358979323846;

// The outline turned by angle (radians) about the origin, then moved by (dx, dy).
std::vector<Com::CVector2D> Placed(const std::vector<Com::CVector2D>& outline, double angle, double dx, double dy) {
  std::vector<Com::CVector2D> placed;
  for (const Com::CVector2D& p : outline)
    placed.emplace_back(std::cos(angle) * p.x - std::sin(angle) * p.y + dx,
                        std::sin(angle) * p.x + std::cos(angle) * p.y + dy);
  return placed;
}

Solid::ModeSolveResult SolveAccuracyModes(const std::vector<Com::CVector2D>& outline, int modes) {
  Solid::CModeSolveSettings settings;
  settings.pipeline = Solid::AccuracySettings();
  settings.modes = modes;
  Solid::ModeSolveResult result;
  std::string error;
  TestSupport::CSilenceStdout quiet;
  EXPECT_TRUE(Solid::SolveModes(outline, settings, result, error, false)) << error;
  return result;
}

std::vector<std::string> Labels(const std::vector<CModeType>& types) {
  std::vector<std::string> labels;
  for (const CModeType& type : types) labels.push_back(type.label);
  return labels;
}

// Nodal lines across a free-free bar of the n-th mode of each kind.
int FreeFreeNodalLines(EModeKind kind, int n) {
  return kind == Solid::MODE_BENDING || kind == Solid::MODE_INPLANE_BENDING ? n + 1 : n;
}

// The first six modes of the initial bar in accuracy mode (294.10, 811.63,
// 1103.11, 1593.81, 2046.22, 2246.38 Hz): the beam's bending frequencies
// stand 1 : 2.76 : 5.42 as a free-free beam's (1 : 2.76 : 5.40), in-plane
// bending is bending 1 times about the width over the thickness, torsion 2
// about twice torsion 1.
const std::vector<std::string> kInitialBarTypes = {"bending 1", "bending 2",          "torsion 1",
                                                   "bending 3", "in-plane bending 1", "torsion 2"};

TEST(ModeType, InitialBarsFirstSixModes) {
  const Solid::ModeSolveResult bar = SolveAccuracyModes(Cad::InitialBarOutline(), 6);
  ASSERT_EQ(bar.shapes.size(), 6u);
  const std::vector<CModeType> types = Solid::ClassifyModes(bar.mesh, bar.shapes);
  EXPECT_EQ(Labels(types), kInitialBarTypes);
  for (std::size_t i = 0; i < types.size(); ++i) {
    SCOPED_TRACE(types[i].label + " at " + std::to_string(TestSupport::FrequencyOf(bar.eigenvalues[i])) + " Hz");
    EXPECT_EQ(types[i].nodal_lines, FreeFreeNodalLines(types[i].kind, types[i].index));
    EXPECT_GT(types[i].confidence, 0.95);
    // Independently of the section fit: out-of-plane modes move mostly along
    // z, in-plane bending across the width (x for this bar, long along y).
    std::array<double, 3> square{};
    for (std::size_t k = 0; k < bar.shapes[i].displacement.size(); ++k)
      square[k % 3] += bar.shapes[i].displacement[k] * bar.shapes[i].displacement[k];
    const int largest = square[2] > square[0] ? (square[2] > square[1] ? 2 : 1) : (square[0] > square[1] ? 0 : 1);
    EXPECT_EQ(largest, types[i].kind == Solid::MODE_INPLANE_BENDING ? 0 : 2);
  }

  // The same shapes scaled and turned over are the same modes, to rounding.
  for (std::size_t i = 0; i < bar.shapes.size(); ++i) {
    std::vector<double> flipped = bar.shapes[i].displacement;
    for (double& d : flipped) d *= -3.5e7;
    const CModeType type = Solid::ClassifyModeShape(bar.mesh, flipped);
    EXPECT_EQ(type.kind, types[i].kind) << i;
    EXPECT_EQ(type.nodal_lines, types[i].nodal_lines) << i;
    EXPECT_NEAR(type.confidence, types[i].confidence, 1e-9) << i;
  }
}

// The long axis comes from the outline's area, not from x or y: the bar turned
// (its mesh is then made afresh, so the modes differ a little) and moved far
// from the origin reads the same.
TEST(ModeType, TurnedAndMovedBarReadsTheSame) {
  const struct { double degrees, dx, dy; } placements[] = {{90.0, 0.0, 0.0}, {30.0, 0.0, 0.0}, {30.0, 1250.0, -740.0}};
  for (const auto& placement : placements) {
    SCOPED_TRACE(std::to_string(placement.degrees) + " degrees, moved by " + std::to_string(placement.dx));
    const Solid::ModeSolveResult bar = SolveAccuracyModes(
        Placed(Cad::InitialBarOutline(), placement.degrees * kPi / 180.0, placement.dx, placement.dy), 6);
    const std::vector<CModeType> types = Solid::ClassifyModes(bar.mesh, bar.shapes);
    EXPECT_EQ(Labels(types), kInitialBarTypes);
    for (const CModeType& type : types) EXPECT_GT(type.confidence, 0.95) << type.label;
  }
}

// A box long along its first axis, as 6 tetrahedra per cell, turned by angle
// in the plane and moved; displacement(s, w, z) gives each node's motion in
// the box's frame (along, across, up) from its place (s, w from the middle,
// z from mid-thickness).
using FrameField = std::function<std::array<double, 3>(double s, double w, double z)>;

struct CBox {
  Solid::SolidMesh mesh;
  std::vector<std::array<double, 3>> place;  // (s, w, z) of each node
  double angle = 0.0;
};

CBox MakeBox(double length, double width, double thickness, double angle, double dx, double dy) {
  const int cells[3] = {20, 4, 2};
  CBox box;
  box.angle = angle;
  const auto node_id = [&](int i, int j, int k) { return (k * (cells[1] + 1) + j) * (cells[0] + 1) + i; };
  for (int k = 0; k <= cells[2]; ++k)
    for (int j = 0; j <= cells[1]; ++j)
      for (int i = 0; i <= cells[0]; ++i) {
        const double s = length * (static_cast<double>(i) / cells[0] - 0.5);
        const double w = width * (static_cast<double>(j) / cells[1] - 0.5);
        const double z = thickness * (static_cast<double>(k) / cells[2] - 0.5);
        box.place.push_back({s, w, z});
        box.mesh.coords.insert(box.mesh.coords.end(),
                               {std::cos(angle) * s - std::sin(angle) * w + dx,
                                std::sin(angle) * s + std::cos(angle) * w + dy, z + 0.5 * thickness});
      }
  // The cube's six tetrahedra around its diagonal from corner 0 to corner 7.
  const int kTets[6][4] = {{0, 1, 3, 7}, {0, 1, 5, 7}, {0, 2, 3, 7}, {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 6, 7}};
  for (int k = 0; k < cells[2]; ++k)
    for (int j = 0; j < cells[1]; ++j)
      for (int i = 0; i < cells[0]; ++i)
        for (const auto& tet : kTets)
          for (int corner : tet)
            box.mesh.tets.push_back(node_id(i + (corner & 1), j + ((corner >> 1) & 1), k + ((corner >> 2) & 1)));
  return box;
}

std::vector<double> Displacement(const CBox& box, const FrameField& field) {
  std::vector<double> u;
  for (const auto& p : box.place) {
    const std::array<double, 3> f = field(p[0], p[1], p[2]);
    u.insert(u.end(), {std::cos(box.angle) * f[0] - std::sin(box.angle) * f[1],
                       std::sin(box.angle) * f[0] + std::cos(box.angle) * f[1], f[2]});
  }
  return u;
}

// Shapes made by hand on a 200 x 30 x 4 box: the rigid rotations and a
// stretch are each all of one kind, with the nodal lines of their sign
// changes; a shape the sections do not move rigidly, or one half bending and
// half torsion, is no kind. The box lies along x, turned by 30 and 90
// degrees, moved, and the shapes are scaled from 1e-9 to 1e9.
TEST(ModeType, ShapesMadeByHand) {
  const double pi_over_length = kPi / 200.0;
  const struct {
    const char* name;
    FrameField field;
    EModeKind kind;
    int nodal_lines;
  } cases[] = {
      {"rotation about the long axis",
       [](double, double w, double z) {
         return std::array<double, 3>{0, -z, w};
       },
       Solid::MODE_TORSION, 0},
      {"rotation about the width axis",
       [](double s, double, double z) {
         return std::array<double, 3>{z, 0, -s};
       },
       Solid::MODE_BENDING, 1},
      {"rotation in the plane",
       [](double s, double w, double) {
         return std::array<double, 3>{-w, s, 0};
       },
       Solid::MODE_INPLANE_BENDING, 1},
      {"stretch along the bar",
       [](double s, double, double) {
         return std::array<double, 3>{s, 0, 0};
       },
       Solid::MODE_LONGITUDINAL, 1},
      {"push along the bar",
       [](double, double, double) {
         return std::array<double, 3>{1, 0, 0};
       },
       Solid::MODE_LONGITUDINAL, 0},
      {"twist changing sign three times",
       [=](double s, double w, double z) {
         const double theta = std::sin(3.0 * pi_over_length * s);
         return std::array<double, 3>{0, -theta * z, theta * w};
       },
       Solid::MODE_TORSION, 3},
      {"bow across the width (a plate mode)",
       [](double, double w, double) {
         return std::array<double, 3>{0, 0, w * w - 75.0};
       },
       Solid::MODE_UNCLASSIFIED, 0},
      {"half bending, half torsion",
       [](double s, double w, double) {
         return std::array<double, 3>{0, 0, s / 100.0 + w / 15.0 * 0.86};
       },
       Solid::MODE_UNCLASSIFIED, 0},
      {"no motion",
       [](double, double, double) {
         return std::array<double, 3>{0, 0, 0};
       },
       Solid::MODE_UNCLASSIFIED, 0},
  };
  const struct { double degrees, dx, dy; } placements[] = {{0.0, 0.0, 0.0}, {30.0, 0.0, 0.0}, {90.0, -310.0, 5000.0}};
  for (const auto& placement : placements) {
    const CBox box = MakeBox(200.0, 30.0, 4.0, placement.degrees * kPi / 180.0, placement.dx, placement.dy);
    for (const auto& c : cases)
      for (double scale : {1e-9, -1.0, 1e9}) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(placement.degrees) + " degrees, scale " +
                     std::to_string(scale));
        std::vector<double> u = Displacement(box, c.field);
        for (double& d : u) d *= scale;
        const CModeType type = Solid::ClassifyModeShape(box.mesh, u);
        EXPECT_EQ(type.kind, c.kind);
        EXPECT_EQ(type.nodal_lines, c.nodal_lines);
        if (c.kind == Solid::MODE_UNCLASSIFIED) {
          EXPECT_LT(type.confidence, Solid::kModeKindMinShare);
        } else {
          EXPECT_GT(type.confidence, 0.999);
          EXPECT_LT(type.confidence, 1.0 + 1e-12);
        }
      }
  }

  // A mesh of no volume, and a square plate, have no long axis to read a
  // shape along (the square's would follow rounding).
  CBox flat = MakeBox(200.0, 30.0, 4.0, 0.0, 0.0, 0.0);
  for (std::size_t k = 2; k < flat.mesh.coords.size(); k += 3) flat.mesh.coords[k] = 1.0;
  const struct {
    const char* name;
    CBox box;
    EModeKind kind;
  } axes[] = {{"flat", flat, Solid::MODE_UNCLASSIFIED},
              {"square", MakeBox(100.0, 100.0, 4.0, 0.3, 0.0, 0.0), Solid::MODE_UNCLASSIFIED},
              {"sides 1 : 1.25, moments 1 : 1.56", MakeBox(125.0, 100.0, 4.0, 0.3, 0.0, 0.0), Solid::MODE_TORSION}};
  for (const auto& c : axes) {
    SCOPED_TRACE(c.name);
    const CModeType type = Solid::ClassifyModeShape(c.box.mesh, Displacement(c.box, [](double, double w, double z) {
                                                      return std::array<double, 3>{0, -z, w};
                                                    }));
    EXPECT_EQ(type.kind, c.kind);
    if (c.kind == Solid::MODE_UNCLASSIFIED) {
      EXPECT_EQ(type.label, "unclassified");
      EXPECT_EQ(type.confidence, 0.0);
    }
  }
}

}  // namespace
