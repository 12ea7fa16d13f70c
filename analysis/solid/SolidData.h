#ifndef TARNWICK_ANALYSIS_SOLID_SOLIDDATA_H
#define TARNWICK_ANALYSIS_SOLID_SOLIDDATA_H

#include <string>
#include <vector>

// The solid and its matrices in the plain form reports and export files are
// written from, independent of the block matrices the solver works on. Degree
// of freedom 3n + c is component c (x, y, z) of node n.

namespace Solid {

// The tetrahedral mesh: #nodes by 3 coordinates and #tets by 4 node indices
// (0-based), row after row.
struct SolidMesh {
  std::vector<double> coords;
  std::vector<long> tets;
  long NodeCount() const { return static_cast<long>(coords.size() / 3); }
  long TetCount() const { return static_cast<long>(tets.size() / 4); }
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

// A displacement per node (#nodes by 3) under a name.
struct ModeShape {
  std::string name;
  std::vector<double> displacement;
};

}  // namespace Solid

#endif
