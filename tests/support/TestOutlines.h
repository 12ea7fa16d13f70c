#ifndef TARNWICK_TESTS_SUPPORT_TESTOUTLINES_H
#define TARNWICK_TESTS_SUPPORT_TESTOUTLINES_H

// A family of bar outlines for checking the CAD, mesh and solid layers over
// more than the initial bar: shapes a bar maker draws (waisted, tapered), and
// shapes that strain the geometry (a neck far thinner than an element, a vertex
// almost on the line of its neighbours, a hole).
#include <string>
#include <vector>

#include "cad/CadObj2D.h"
#include "com/Vector2D.h"

namespace TestSupport {

// One outline of the family, in the program's model units (the initial bar is
// 30 x 200). Polygons are closed (the last point joins the first) and run
// counter-clockwise.
struct CTestOutline {
  std::string name;                                // for the test's trace
  std::vector<Com::CVector2D> outer;               // the bar's outline, >= 3 points
  std::vector<std::vector<Com::CVector2D>> holes;  // inside outer, apart from each other
};

// The initial bar (Cad::InitialBarOutline).
CTestOutline InitialBar();
// The points of data/waisted_bar.txt: the initial bar with its long sides
// pulled in to 24 at the middle.
CTestOutline WaistedBar();
// A 200 long bar tapering from 40 wide at one end to 20 at the other, four
// vertices only.
CTestOutline Trapezoid();
// The initial bar pinched to 2 wide at the middle: a neck a fifth of the
// program's element length (10).
CTestOutline ThinNeck();
// The initial bar with the inner vertices of its long sides moved off the
// lines of their neighbours by amounts from 1e-9 down to one or two units in
// the last place of 15, in and out: turns far below any tolerance relative to
// the bar's size, where a floating-point orientation test is in doubt.
CTestOutline NearCollinear();
// The initial bar with a 10 x 40 rectangular hole at its centre.
CTestOutline BarWithHole();

// All of the above, in that order.
std::vector<CTestOutline> OutlineFamily();

// Two outlines whose features a uniform mesh does not resolve, for the graded
// mesh (not in the family):
// a bar 120 x 30 with a notch 10 wide and 6 deep in the middle of its lower
// side, re-entrant at the notch's floor, (-5, -9) and (5, -9);
CTestOutline NotchedBar();
// a bar 120 x 30 pinched to a neck 8 wide and 20 long, tapering to it over 10
// on each side: re-entrant where the tapers meet the neck, (+-10, +-4).
CTestOutline NeckedBar();

// Adds the outline to an empty model: outer as a loop of the outside, each
// hole as a polygon inside it (which makes a loop of the hole's own, not part
// of the bar). The id of the bar's loop (outer less its holes), or 0 when the
// model refuses a polygon.
unsigned AddOutline(const CTestOutline& outline, Cad::CCadObj2D& cad);

// Signed area of a closed polygon by the shoelace formula, about its first
// point: a reference independent of the CAD's own area.
double PolygonArea(const std::vector<Com::CVector2D>& polygon);
// The bar's area: outer less its holes.
double OutlineArea(const CTestOutline& outline);

}  // namespace TestSupport

#endif
