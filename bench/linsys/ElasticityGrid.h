#ifndef TARNWICK_BENCH_LINSYS_ELASTICITYGRID_H
#define TARNWICK_BENCH_LINSYS_ELASTICITYGRID_H

#include "linsys/LinearSystem.h"

namespace LsSolBench {

// Linear elasticity (P1 tetrahedra, the program's material: lambda 864.2,
// mu 370.4) on an n x n x n grid of nodes with unit spacing, each cube split
// into six tetrahedra around its main diagonal: dense 3 x 3 blocks, 14
// neighbours per interior node, the shape the program assembles. The bottom
// layer of nodes (k = 0) is held by springs of stiffness lambda + 2 mu on the
// diagonal so the matrix is SPD. Builds one segment into ls.
void BuildElasticityGrid(int n, LsSol::CLinearSystem& ls);

}  // namespace LsSolBench

#endif
