#ifndef TARNWICK_TESTS_MSH_HANDMESH_H
#define TARNWICK_TESTS_MSH_HANDMESH_H

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"
#include "tests/msh/OpenMesher.h"
#include "tests/support/Valid.h"

namespace MshTest {

// A 2D mesh written by hand: points[0 ... nvertex-1] are the CAD vertices 1 ...
// nvertex of one counter-clockwise loop (CAD loop 1), and each boundary edge
// (vertex i to i+1) is one bar (CAD edge i + 1). Triangles are given by their
// counter-clockwise corners; links, bars and include lists are derived as the
// mesher would make them (ids: vertices 1 ... n, bars n+1 ... 2n, triangles 2n+1).
COpenMesher MakeHandMesh(const std::vector<Com::CVector2D>& points, int nvertex,
                         const std::vector<std::array<int, 3>>& triangles);

// The solid of an extrusion of one triangle array: exactly one tetrahedron array,
// and the solid checker (CMesh3D::CheckInvariants) finds nothing broken.
inline ::testing::AssertionResult SolidValid(const Msh::CMesh3D& mesh) {
  if (mesh.tet_arrays.size() != 1) return ::testing::AssertionFailure() << "expected one tetrahedron array";
  return TestSupport::Valid(mesh.CheckInvariants());
}

}  // namespace MshTest

#endif
