// pitch_table: a table of outlines with the fingerprint of each one's 2D mesh
// and its settled pitch, every number printed exactly (%a) so that two builds
// can be compared bit for bit (scripts/compare_builds.sh) and moved, scaled and
// mirrored copies of one outline can be compared by eye (and the bar with
// its straight sides' points merged with the four-corner rectangle). Columns:
//   name points triangles topology-hash coordinate-hash pitch(%a) pitch(%.12g)
// The pitch of a copy scaled by s is printed times s, so that equal columns
// mean an invariant pitch. A mirrored copy has a topology hash of its own: its
// triangles list their corners in mirrored order. Exit status 1 when an outline gives no mesh or no pitch.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cad/InitialBar.h"
#include "tests/support/MeshFingerprint.h"
#include "tests/support/OutlinePitch.h"
#include "tuning/OutlineClean.h"

using Com::CVector2D;

namespace {

struct Row {
  std::string name;
  std::vector<CVector2D> outline;
  double scale;  // of the lengths, against the program's bar settings
};

// x -> -x with the points in reverse order (the orientation kept).
std::vector<CVector2D> Mirrored(const std::vector<CVector2D>& in) {
  std::vector<CVector2D> out;
  for (auto it = in.rbegin(); it != in.rend(); ++it) out.push_back(CVector2D(-it->x, it->y));
  return out;
}

// The outline as tarnwick-solve --merge-straight-sides cleans it: points on
// straight sides merged, so that only the corners reach the mesher.
std::vector<CVector2D> StraightSidesMerged(const std::vector<CVector2D>& in) {
  std::vector<Tuning::OutlinePoint> points;
  for (const CVector2D& p : in) points.push_back({p, 0});
  std::vector<std::string> notes;
  Tuning::CleanOutline(points, "table", notes, true);
  std::vector<CVector2D> out;
  for (const Tuning::OutlinePoint& p : points) out.push_back(p.position);
  return out;
}

std::vector<CVector2D> Moved(const std::vector<CVector2D>& in, double sx, double sy, double dx, double dy) {
  std::vector<CVector2D> out;
  for (const CVector2D& p : in) out.push_back(CVector2D(sx * p.x + dx, sy * p.y + dy));
  return out;
}

}  // namespace

int main() {
  const std::vector<CVector2D> bar = Cad::InitialBarOutline();
  const std::vector<CVector2D> rect4 = {{-15, -100}, {15, -100}, {15, 100}, {-15, 100}};
  const std::vector<CVector2D> waisted = {{-15, -100}, {15, -100}, {15, -30}, {8, 0},  {15, 30},
                                          {15, 100},   {-15, 100}, {-15, 30}, {-8, 0}, {-15, -30}};
  const std::vector<CVector2D> trapezoid = {{-20, -90}, {20, -90}, {10, 90}, {-10, 90}};
  std::vector<CVector2D> star;
  for (int i = 0; i < 14; ++i) {
    const double r = (i % 2 == 0) ? 60.0 : 35.0 + 3.0 * (i % 5);
    const double a = 6.283185307179586 * i / 14.0;
    // On a grid of 1/1024, so that the moved copy below is exact.
    star.push_back(
        CVector2D(std::round(1024 * r * std::cos(a)) / 1024, std::round(1024 * 1.7 * r * std::sin(a)) / 1024));
  }
  const std::vector<Row> rows = {
      {"bar", bar, 1.0},
      {"bar+(5,20)", Moved(bar, 1, 1, 5, 20), 1.0},
      {"bar+(1024,-0.375)", Moved(bar, 1, 1, 1024, -0.375), 1.0},
      {"bar*2", Moved(bar, 2, 2, 0, 0), 2.0},
      {"bar/8", Moved(bar, 0.125, 0.125, 0, 0), 0.125},
      {"bar-mirrored", Mirrored(bar), 1.0},
      {"rect4", rect4, 1.0},
      {"bar-merged", StraightSidesMerged(bar), 1.0},
      {"waisted", waisted, 1.0},
      {"trapezoid", trapezoid, 1.0},
      {"star14", star, 1.0},
      {"star14+(-3e3,7e2)", Moved(star, 1, 1, -3000, 700), 1.0},
      {"star14-mirrored", Mirrored(star), 1.0},
      {"waisted-mirrored", Mirrored(waisted), 1.0},
  };
  int status = 0;
  for (const Row& row : rows) {
    Solid::CPipelineSettings settings;
    settings.elem_length *= row.scale;
    settings.height *= row.scale;
    settings.layer_length *= row.scale;
    settings.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
    const TestSupport::COutlinePitch pitch = TestSupport::SettledPitch(row.outline, settings);
    Msh::CMesher2D mesh;
    Cad::CCadObj2D cad;
    const unsigned id_loop = cad.AddPolygonLoop(row.outline, 0);
    if (id_loop != 0) mesh.MeshByLength(cad, settings.elem_length, {id_loop});
    const TestSupport::CMeshFingerprint f = TestSupport::FingerprintOf(mesh);
    const double scaled_pitch = pitch.frequency * row.scale;
    std::printf("%-20s %5zu %5zu %016llx %016llx %a %.12g%s%s\n", row.name.c_str(), f.points, f.triangles,
                static_cast<unsigned long long>(f.topology), static_cast<unsigned long long>(f.coordinates),
                scaled_pitch, scaled_pitch, pitch.why.empty() ? "" : " ", pitch.why.c_str());
    if (!pitch.why.empty() || f.triangles == 0) status = 1;
  }
  return status;
}
