#ifndef TARNWICK_TESTS_LINSYS_GRIDSYSTEM_H
#define TARNWICK_TESTS_LINSYS_GRIDSYSTEM_H

#include <vector>

#include "linsys/LinearSystem.h"
#include "linsys/Preconditioner.h"

namespace LsSolTest {

// The vector Laplacian of an nx x ny x nz grid of nodes with three unknowns
// per node: 7-point stencil (6 on the diagonal, -1 per grid neighbour, the
// missing neighbours of boundary nodes acting as fixed ones), the same for
// each component, minus `shift` on the diagonal. SPD for shift < its smallest
// eigenvalue. Node (i, j, k) is node i + nx*(j + ny*k).
struct CGrid {
  int nx, ny, nz;
  double shift = 0.0;
  int NodeCount() const { return nx * ny * nz; }
};

// Adds one segment with the grid's pattern and assembles the matrix through
// 2-node element matrices (Merge) plus a 1-node diagonal correction; ends with
// BeginAssembly/assembly/EndAssembly, so the residual and update are zero.
void AssembleGridLaplacian(const CGrid& grid, LsSol::CLinearSystem& ls);

// y = A x computed straight from the stencil (independent of the matrix code);
// x and y have 3 * NodeCount() entries.
std::vector<double> ApplyGridLaplacian(const CGrid& grid, const std::vector<double>& x);

// The preconditioner that does nothing (M = I): the trivial test double.
class CPreconditioner_Identity : public LsSol::CPreconditioner {
 public:
  bool SetupPattern(const LsSol::CLinearSystem&) override { return true; }
  bool SetValue(const LsSol::CLinearSystem&) override { return true; }
  bool ApplyPreconditioner(LsSol::CLinearSystem&, int) override { return true; }
};

// Entries of segment 0 of vector iv as a flat list, and the reverse.
std::vector<double> ReadVector(LsSol::CLinearSystem& ls, int iv, int iseg = 0);
void WriteVector(LsSol::CLinearSystem& ls, int iv, const std::vector<double>& values,
                 int iseg = 0);

}  // namespace LsSolTest

#endif
