#ifndef TARNWICK_TUNING_OUTLINECHECK_H
#define TARNWICK_TUNING_OUTLINECHECK_H

#include <cstddef>
#include <string>
#include <vector>

#include "cad/CadObj2D.h"
#include "tuning/OutlineReader.h"

// What an outline must satisfy before it is meshed: the CAD model must take it as
// a loop, and it is handed on counter-clockwise. Also the size checks that keep a
// request from asking for a mesh no machine can hold or solve in its time.

namespace Tuning {

// Most points an outline may have: the CAD model gives each point a vertex and
// each side an edge, and hands out ids of each kind only up to this.
constexpr std::size_t kMaxOutlinePoints = Cad::CCadObj2D::kMaxElementId;

// Size of the outline: the larger side of its bounding box (infinite when that
// overflows, 0 when all points are equal). Area and length tests are relative
// to it.
double OutlineSize(const std::vector<OutlinePoint>& points);

// Checks points (in file order, at least 3): at most kMaxOutlinePoints, then the
// CAD model, which refuses a self-crossing polygon, then refuses one without area
// (all points on one line to 1e-12 of the square of the outline's size, which the
// model takes) or whose area overflows, and reverses the order if the outline runs
// clockwise. False, points untouched, with error "SOURCE:LINE: ..." naming the
// point count, a point that repeats another ("point 4 repeats point 3"), the sides
// that cross, or the first point when there is nothing more to say. Points are
// named by their number (their place in the vector when it is 0).
bool CheckOutline(std::vector<OutlinePoint>& points, const std::string& source, std::string& error);

// Signed area of the closed polygon (positive counter-clockwise), summed about the
// first point to keep large offsets from cancelling.
double OutlineArea(const std::vector<OutlinePoint>& points);

// Largest mesh a solve is allowed to ask for.
constexpr double kMaxTetrahedra = 1.0e6;

// Rough count of tetrahedra for the outline at these lengths (element length of
// the triangles, thickness and layer length of the extrusion, all positive): from
// the area and the perimeter, three tetrahedra per prism. Infinite when the
// lengths are out of proportion.
double EstimateTetrahedra(const std::vector<OutlinePoint>& points, double element_length, double thickness,
                          double layer_length);

// Least time in seconds a solve of the modes of a mesh of `tetrahedra` elements
// of the order (1: linear, 2: 10-node) takes on a fast machine: what a request
// asking for more than its time limit is refused by. Measured for the sparse
// Cholesky factor and the block iteration, and taken well below the measure so
// that nothing that could finish is refused.
double EstimateSolveSeconds(double tetrahedra, int element_order);

}  // namespace Tuning

#endif
