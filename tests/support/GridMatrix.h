#ifndef TARNWICK_TESTS_SUPPORT_GRIDMATRIX_H
#define TARNWICK_TESTS_SUPPORT_GRIDMATRIX_H

#include <vector>

#include "linsys/LinearSystem.h"
#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"

// Block matrices of the shape the program assembles, for tests and
// benchmarks: three unknowns per node, 3x3 blocks, the nodes of an
// nx x ny x nz grid numbered i + nx*(j + ny*k), each coupled with its grid
// neighbours.
namespace TestSupport {

// Grid dimensions in nodes; shift is used by the Laplacian of
// AssembleGridLaplacian and ApplyGridLaplacian only.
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

// ---- a stand-alone matrix on an n x n x n grid ----

enum class BlockKind {
  // Vector Laplacian: coupling blocks -I, diagonal blocks (degree + shift)*I;
  // only the block diagonals are nonzero.
  kVectorLaplacian,
  // Elasticity-like: coupling blocks -(I + d d^T + 0.5 u u^T) with d the unit
  // direction to the neighbour and u = (1,1,1)/sqrt(3), diagonal blocks the
  // negated sum plus shift*I; every block entry is nonzero. Symmetric
  // positive definite for shift > 0.
  kElasticityLike,
};

// The assembled matrix (pattern, values and diagonal blocks set directly).
MatVec::CMatDia_BlkCrs MakeGridMatrix(int n, Stencil stencil, BlockKind kind, double shift = 0.1);

// ---- the Laplacian with fixed outer neighbours, in a linear system ----

// The vector Laplacian of the grid: 7-point stencil, 6 on the diagonal and -1
// per grid neighbour (the missing neighbours of boundary nodes acting as fixed
// ones), the same for each component, minus grid.shift on the diagonal. SPD
// for shift below its smallest eigenvalue. Adds one segment with the grid's
// pattern to ls and assembles the matrix through 2-node element matrices
// (Merge) plus a 1-node diagonal correction, between BeginAssembly and
// EndAssembly, so the residual and update are zero.
void AssembleGridLaplacian(const CGrid& grid, LsSol::CLinearSystem& ls);

// y = A x for that Laplacian, computed straight from the stencil (independent
// of the matrix code); x and y have 3 * NodeCount() entries.
std::vector<double> ApplyGridLaplacian(const CGrid& grid, const std::vector<double>& x);

}  // namespace TestSupport

#endif
