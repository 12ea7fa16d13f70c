#ifndef TARNWICK_BENCH_MATVEC_GRIDLAPLACIAN_H
#define TARNWICK_BENCH_MATVEC_GRIDLAPLACIAN_H

#include <vector>

#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"

// Block matrices of the shape the program assembles, for benchmarks: three
// unknowns per node, 3x3 blocks, nodes of an n x n x n grid numbered
// x + n*(y + n*z), each coupled with its grid neighbours.
namespace MatVecBench {

enum class Stencil {
  kFace7,     // the 6 face neighbours (7-point coupling)
  kCube27,    // all 26 neighbours of the 3x3x3 cube (27-point coupling)
};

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

// Pattern of the grid (the row itself not listed), rows ascending.
MatVec::CCrsPattern GridPattern(int n, Stencil stencil);

// The assembled matrix (pattern, values and diagonal blocks set).
MatVec::CMatDia_BlkCrs MakeGridMatrix(int n, Stencil stencil, BlockKind kind, double shift = 0.1);

// One scalar entry of a block matrix.
struct ScalarEntry {
  int row;
  int col;
  double value;
};

// Every scalar entry of the stored and diagonal blocks of a fixed-length
// matrix, for building a scalar reference matrix; exact zeros are left out
// when skip_zeros is set.
std::vector<ScalarEntry> ScalarEntries(const MatVec::CMatDia_BlkCrs& m, bool skip_zeros);

}  // namespace MatVecBench

#endif
