#ifndef TARNWICK_TESTS_MSH_HANDMESH_H
#define TARNWICK_TESTS_MSH_HANDMESH_H

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"

namespace MshTest {

// A 2D mesh written by hand: points[0 ... nvertex-1] are the CAD vertices 1 ...
// nvertex of one counter-clockwise loop (CAD loop 1), and each boundary edge
// (vertex i to i+1) is one bar (CAD edge i + 1). Triangles are given by their
// counter-clockwise corners; links, bars and include lists are derived as the
// mesher would make them (ids: vertices 1 ... n, bars n+1 ... 2n, triangles 2n+1).
Msh::CMesher2D MakeHandMesh(const std::vector<Com::CVector2D>& points, int nvertex,
                            const std::vector<std::array<int, 3>>& triangles);

// The extruded-solid walk: every tetrahedron positive; every face shared by two
// tetrahedra linked both ways, with the neighbour's relation the inverse and the
// nodes agreeing; every other face covered by exactly one surface triangle facing
// outwards; every surface triangle on such a face.
::testing::AssertionResult CheckTetMesh(const Msh::CMesh3D& mesh);

}  // namespace MshTest

#endif
