#ifndef TARNWICK_BENCH_LINSYS_VECTORLAPLACIAN_H
#define TARNWICK_BENCH_LINSYS_VECTORLAPLACIAN_H

#include <Eigen/SparseCore>

#include "linsys/LinearSystem.h"

namespace LsSolBench {

// The vector Laplacian of an n x n x n grid of nodes, three unknowns per node,
// 3 x 3 blocks: 7-point stencil, 6 on the diagonal and -1 per grid neighbour
// (missing neighbours of boundary nodes act as fixed ones), so it is SPD.
// Node (i, j, k) is i + n (j + n k). Builds one segment into ls (pattern,
// BeginAssembly, values, EndAssembly).
void BuildVectorLaplacian(int n, LsSol::CLinearSystem& ls);

// The same matrix as a scalar sparse matrix, read back from ls's block matrix
// so both solvers see exactly the same entries.
Eigen::SparseMatrix<double> ToEigen(const LsSol::CLinearSystem& ls);

}  // namespace LsSolBench

#endif
