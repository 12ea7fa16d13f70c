#ifndef TARNWICK_TESTS_MSH_MESHINVARIANTS_H
#define TARNWICK_TESTS_MSH_MESHINVARIANTS_H

#include <gtest/gtest.h>

#include <vector>

#include "msh/Mesher2D.h"
#include "msh/Triangulation.h"

namespace MshTest {

// The walk every 2D mesh test runs after each operation: id tables agree with the
// records; every triangle is counter-clockwise; every ADJ_TRI link is symmetric
// with the same relation and matching shared nodes; no ADJ_FIXED or ADJ_NONE edge is
// left; a triangle edge on a bar and the bar's tri/tri_edge point at each other on
// the side the orientation says; bar chains run from their start vertex point to
// their end vertex point; every point belongs to some element.
::testing::AssertionResult CheckMesh2D(const Msh::CMesher2D& mesh);

// The working-array form: counter-clockwise triangles (area > 0), symmetric
// ADJ_TRI / ADJ_FIXED links, and element pointers naming a triangle corner that
// holds the point.
::testing::AssertionResult CheckWorkTriangulation(const std::vector<Msh::WorkPoint>& pts,
                                                  const std::vector<Msh::MeshTri>& tris);

}  // namespace MshTest

#endif
