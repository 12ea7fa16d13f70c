#ifndef TARNWICK_TESTS_SUPPORT_GRIDSYSTEM_H
#define TARNWICK_TESTS_SUPPORT_GRIDSYSTEM_H

#include "linsys/LinearSystem.h"
#include "tests/support/ElasticityGrid.h"
#include "tests/support/GridMatrix.h"

// The grid matrices of GridMatrix.h and ElasticityGrid.h assembled into a
// linear system, for the solver tests and benchmarks.
namespace TestSupport {

// The vector Laplacian of the grid: 7-point stencil, 6 on the diagonal and -1
// per grid neighbour (the missing neighbours of boundary nodes acting as fixed
// ones), the same for each component, minus grid.shift on the diagonal. SPD
// for shift below its smallest eigenvalue. Adds one segment with the grid's
// pattern to ls and assembles the matrix through 2-node element matrices
// (Merge) plus a 1-node diagonal correction, between BeginAssembly and
// EndAssembly, so the residual and update are zero. ApplyGridLaplacian is its
// independent product.
void AssembleGridLaplacian(const CGrid& grid, LsSol::CLinearSystem& ls);

// The elasticity grid of ElasticityGrid.h on n x n x n nodes as one segment of
// ls, assembled between BeginAssembly and EndAssembly.
void AssembleElasticityGrid(int n, LsSol::CLinearSystem& ls);

}  // namespace TestSupport

#endif
