#ifndef TARNWICK_TUNING_OUTLINECHECK_H
#define TARNWICK_TUNING_OUTLINECHECK_H

#include <string>
#include <vector>

#include "tuning/OutlineReader.h"

// What an outline must satisfy before it is meshed: the CAD model must take it as
// a loop, and it is handed on counter-clockwise. Also the size check that keeps a
// request from asking for a mesh no machine can hold.

namespace Tuning {

// Checks points (in file order, at least 3) against the CAD model, which refuses
// a self-crossing polygon, then refuses one without area (all points on one line,
// which the model takes) or whose area overflows, and reverses the order if the
// outline runs clockwise. False, points untouched, with error "SOURCE:LINE: ..."
// naming the sides that cross (or the first point when there is no pair).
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

}  // namespace Tuning

#endif
