#ifndef TARNWICK_ANALYSIS_SOLID_SOLIDDATA_H
#define TARNWICK_ANALYSIS_SOLID_SOLIDDATA_H

#include <string>
#include <vector>

// The solid and its matrices in the plain form reports and export files are
// written from, independent of the block matrices the solver works on. Degree
// of freedom 3n + c is component c (x, y, z) of node n.

namespace Solid {

// The tetrahedral mesh: #nodes by 3 coordinates and #tets by 4 node indices
// (0-based), row after row: the corner nodes. Ten-node tetrahedra also have
// their mid-edge nodes, numbered apart from the corners: #edge nodes by 3
// coordinates and, per tetrahedron, the 6 edge nodes (0-based among the edge
// nodes) on its edges 01 02 03 12 13 23 of the corners in tets. Both lists are
// empty for linear tetrahedra.
struct SolidMesh {
  std::vector<double> coords;
  std::vector<long> tets;
  std::vector<double> edge_coords;
  std::vector<long> tet_edges;
  long NodeCount() const { return static_cast<long>(coords.size() / 3); }
  long TetCount() const { return static_cast<long>(tets.size() / 4); }
  long EdgeNodeCount() const { return static_cast<long>(edge_coords.size() / 3); }
  bool HasEdgeNodes() const { return !tet_edges.empty(); }
};

// One entry (row, column, value) of a sparse matrix, 0-based.
struct MatrixEntry {
  long row;
  long col;
  double value;
};

// The stiffness (unshifted, any entries of a symmetric matrix: the lower triangle
// or both) and the lumped mass (its diagonal), both of order `size`.
struct SolidMatrices {
  long size = 0;
  std::vector<MatrixEntry> stiffness;
  std::vector<double> mass_diagonal;
};

// A displacement per corner node (#nodes by 3) and, for ten-node tetrahedra,
// per edge node (#edge nodes by 3, else empty) under a name.
struct ModeShape {
  std::string name;
  std::vector<double> displacement;
  std::vector<double> edge_displacement;
};

}  // namespace Solid

#endif
