#ifndef TARNWICK_TESTS_SUPPORT_GRIDMATRIX_H
#define TARNWICK_TESTS_SUPPORT_GRIDMATRIX_H

#include <vector>

#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"

// Block matrices of the shape the program assembles, for tests and
// benchmarks: three unknowns per node, 3x3 blocks, the nodes of an
// nx x ny x nz grid numbered i + nx*(j + ny*k), each coupled with its grid
// neighbours.
namespace TestSupport {

// Grid dimensions in nodes; shift is used by the Laplacian of
// AssembleGridLaplacian (GridSystem.h) and ApplyGridLaplacian only.
struct CGrid {
  int nx, ny, nz;
  double shift = 0.0;
  int NodeCount() const { return nx * ny * nz; }
};

enum class Stencil {
  kFace7,   // the 6 face neighbours (7-point coupling)
  kCube27,  // all 26 neighbours of the 3x3x3 cube (27-point coupling)
};

// The grid neighbours of a node (the node itself not listed), ascending.
std::vector<unsigned> GridNeighbours(const CGrid& grid, int node, Stencil stencil = Stencil::kFace7);

// Pattern of the grid, one row per node as GridNeighbours lists it.
MatVec::CCrsPattern GridPattern(const CGrid& grid, Stencil stencil = Stencil::kFace7);

// ---- the vector Laplacian on an n x n x n grid ----

// Coupling blocks -I, diagonal blocks (degree + shift) I, only the block
// diagonals nonzero; the pattern, values and diagonal blocks set directly.
MatVec::CMatDia_BlkCrs MakeGridMatrix(int n, Stencil stencil, double shift = 0.1);

// y = A x for the Laplacian that AssembleGridLaplacian (GridSystem.h) builds:
// 6 on the diagonal and -1 per grid neighbour, the same for each component,
// minus grid.shift on the diagonal, computed straight from the stencil
// (independent of the matrix code); x and y have 3 * NodeCount() entries.
std::vector<double> ApplyGridLaplacian(const CGrid& grid, const std::vector<double>& x);

}  // namespace TestSupport

#endif
