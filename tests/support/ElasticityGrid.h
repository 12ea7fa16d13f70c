#ifndef TARNWICK_TESTS_SUPPORT_ELASTICITYGRID_H
#define TARNWICK_TESTS_SUPPORT_ELASTICITYGRID_H

#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"

namespace TestSupport {

// Linear elasticity (P1 tetrahedra, the program's material: lambda 864.2,
// mu 370.4) on an n x n x n grid of nodes with unit spacing, node i + n*(j +
// n*k), each cube split into six tetrahedra around its main diagonal: dense
// 3 x 3 blocks, 14 neighbours per interior node, the shape the program
// assembles. The bottom layer of nodes (k = 0) is held by springs of stiffness
// lambda + 2 mu on the diagonal so the matrix is symmetric positive definite.
// The one elasticity grid of the tests and benchmarks (GridSystem.h assembles it
// into a linear system).

// Node-to-node pattern of the grid's tetrahedra (a node's own number not listed).
MatVec::CCrsPattern ElasticityGridPattern(int n);
// Adds the element matrices and the springs into m, which holds
// ElasticityGridPattern(n) and zeroed values (n^3 blocks of length 3).
void MergeElasticityGrid(int n, MatVec::CMatDia_BlkCrs& m);
// The assembled matrix.
MatVec::CMatDia_BlkCrs MakeElasticityGridMatrix(int n);

}  // namespace TestSupport

#endif
