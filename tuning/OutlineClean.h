#ifndef TARNWICK_TUNING_OUTLINECLEAN_H
#define TARNWICK_TUNING_OUTLINECLEAN_H

#include <string>
#include <vector>

#include "tuning/OutlineReader.h"

// The input cleaning of outline files, as drawing programs write them: the
// closing point repeated at the end, points given twice or a rounding error
// apart, and straight sides divided into many points. Each is merged away
// before the outline is checked and meshed, so that the mesh only sees the
// polygon's corners.

namespace Tuning {

// Points within this fraction of the outline's size (OutlineSize) of the point
// before them, or of the straight line between their neighbours, are merged.
// 1e-6 is far below any shape that matters for a bar and above the rounding of
// coordinates written with 7 or more significant digits.
constexpr double kOutlineMergeTolerance = 1e-6;

// Removes, from points in text order (at least 3, finite), a last point equal to
// the first (the closing point, without a note), then every point that repeats
// the one before it or lies within kOutlineMergeTolerance of it (the first of a
// run is kept), then every point whose removal moves none of the points between
// its neighbours further than that from the straight side that replaces them
// (only with merge_straight_sides: the window meshes the points of its own
// straight sides, so an outline it saved keeps them to mesh the same).
// At least 3 points are kept. Appends one note "SOURCE:LINE: what was merged"
// per merged point (at most kMaxMergeNotes, then one that counts the rest).
void CleanOutline(std::vector<OutlinePoint>& points, const std::string& source, std::vector<std::string>& notes,
                  bool merge_straight_sides = true);

constexpr std::size_t kMaxMergeNotes = 10;

}  // namespace Tuning

#endif
