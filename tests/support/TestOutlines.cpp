/*
 * Supplies fixed bar polygons, loads them into a CAD model and computes their area from the
 * vertices alone. Tests loop over OutlineFamily, while the notched and necked bars are fetched
 * singly. An outline goes through AddOutline into the model, and OutlineArea then gives the value
 * the model's and the meshes' areas are compared with.
 */
#include "tests/support/TestOutlines.h"

#include <cmath>

#include "cad/InitialBar.h"

namespace TestSupport {

// PipelineGivesAPitch finds its known pitch by this name, so renaming it here alone silently drops
// that comparison.
CTestOutline InitialBar() { return {"initial bar", Cad::InitialBarOutline(), {}}; }

CTestOutline WaistedBar() {
  return {
      "waisted bar",
      {{-15, -100}, {15, -100}, {15, -50}, {12, 0}, {15, 50}, {15, 100}, {-15, 100}, {-15, 50}, {-12, 0}, {-15, -50}},
      {}};
}

CTestOutline Trapezoid() { return {"trapezoid", {{-20, -100}, {20, -100}, {10, 100}, {-10, 100}}, {}}; }

CTestOutline ThinNeck() {
  return {"thin neck",
          {{-15, -100}, {15, -100}, {15, -50}, {1, 0}, {15, 50}, {15, 100}, {-15, 100}, {-15, 50}, {-1, 0}, {-15, -50}},
          {}};
}

CTestOutline NearCollinear() {
  const double ulp = std::nextafter(15.0, 16.0) - 15.0;  // spacing of the doubles at 15
  CTestOutline outline{"near-collinear vertices", Cad::InitialBarOutline(), {}};
  // The shifts go by index and so depend on the vertex order of Cad::InitialBarOutline.
  std::vector<Com::CVector2D>& p = outline.outer;
  p[2].x += 1e-9;       // (15, -50): out
  p[3].x -= ulp;        // (15, 0): in
  p[4].x += 2.0 * ulp;  // (15, 50): out
  p[7].x += 1e-12;      // (-15, 50): in
  p[8].x -= ulp;        // (-15, 0): out
  return outline;
}

CTestOutline BarWithHole() {
  return {"bar with a hole", Cad::InitialBarOutline(), {{{-5, -20}, {5, -20}, {5, 20}, {-5, 20}}}};
}

CTestOutline NotchedBar() {
  return {"notched bar", {{-60, -15}, {-5, -15}, {-5, -9}, {5, -9}, {5, -15}, {60, -15}, {60, 15}, {-60, 15}}, {}};
}

CTestOutline NeckedBar() {
  return {"necked bar",
          {{-60, -15},
           {-20, -15},
           {-10, -4},
           {10, -4},
           {20, -15},
           {60, -15},
           {60, 15},
           {20, 15},
           {10, 4},
           {-10, 4},
           {-20, 15},
           {-60, 15}},
          {}};
}

std::vector<CTestOutline> OutlineFamily() {
  return {InitialBar(), WaistedBar(), Trapezoid(), ThinNeck(), NearCollinear(), BarWithHole()};
}

unsigned AddOutline(const CTestOutline& outline, Cad::CCadObj2D& cad) {
  const unsigned id_bar = cad.AddPolygonLoop(outline.outer, 0);
  if (id_bar == 0) return 0;
  for (const std::vector<Com::CVector2D>& hole : outline.holes) {
    // A refused hole returns 0 without removing the polygons already added.
    if (cad.AddPolygonLoop(hole, id_bar) == 0) return 0;
  }
  return id_bar;
}

double PolygonArea(const std::vector<Com::CVector2D>& polygon) {
  double twice_area = 0.0;
  // Fans triangles out from point 0; clockwise polygons come out negative. For the trapezoid the
  // cross products are 40 * 200 - 0 * 30 = 8000 and 30 * 200 - 200 * 10 = 4000, so the area is
  // 6000. Writing i + 1 < size, not i < size - 1, keeps an empty polygon from wrapping the
  // unsigned size.
  for (size_t i = 1; i + 1 < polygon.size(); ++i) {
    const Com::CVector2D a = polygon[i] - polygon[0];
    const Com::CVector2D b = polygon[i + 1] - polygon[0];
    twice_area += a.x * b.y - a.y * b.x;
  }
  return 0.5 * twice_area;
}

double OutlineArea(const CTestOutline& outline) {
  double area = PolygonArea(outline.outer);
  // Holes must run counter-clockwise too, or their negative area would be added.
  for (const std::vector<Com::CVector2D>& hole : outline.holes) area -= PolygonArea(hole);
  return area;
}

}  // namespace TestSupport
