/*
 * Fills a linear system with either grid matrix in one sequence: add a segment of three unknowns
 * per node, register its pattern, then merge contributions between BeginAssembly and EndAssembly.
 */
#include "tests/support/GridSystem.h"

#include <vector>

#include "matvec/MatDia_BlkCrs.h"

namespace TestSupport {

void AssembleGridLaplacian(const CGrid& grid, LsSol::CLinearSystem& ls) {
  const int n = grid.NodeCount();
  const int iseg = ls.AddSegment(n, 3);
  ls.AddDiagonalPattern(iseg, GridPattern(grid));
  ls.BeginAssembly();
  MatVec::CMatDia_BlkCrs& m = *ls.DiagonalMatrixPtr(iseg);
  // One 2-node "element" per grid edge: [I -I; -I I].
  double edge[4 * 9] = {};
  for (int c = 0; c < 3; ++c) {
    // Block b of the 2 x 2 blocks starts at b * 9, and 4 * c steps along its diagonal.
    edge[0 * 9 + 4 * c] = 1.0;
    edge[1 * 9 + 4 * c] = -1.0;
    edge[2 * 9 + 4 * c] = -1.0;
    edge[3 * 9 + 4 * c] = 1.0;
  }
  for (int node = 0; node < n; ++node) {
    const std::vector<unsigned> nbrs = GridNeighbours(grid, node);
    for (unsigned other : nbrs) {
      // Each edge appears in the lists of both its ends; merging it only from the lower-numbered
      // one keeps it from counting twice.
      if (other < static_cast<unsigned>(node)) continue;
      const unsigned nodes[2] = {static_cast<unsigned>(node), other};
      m.Merge(2, nodes, 2, nodes, 9, edge);
    }
    // The missing neighbours of a boundary node are fixed ones: diagonal 6.
    double dia[9] = {};
    // The edges add 1 to the diagonal per neighbour, so this tops it up to 6 - shift: a corner
    // with 3 neighbours gets 3 more.
    const double extra = 6.0 - static_cast<double>(nbrs.size()) - grid.shift;
    for (int c = 0; c < 3; ++c) dia[4 * c] = extra;
    const unsigned one[1] = {static_cast<unsigned>(node)};
    m.Merge(1, one, 1, one, 9, dia);
  }
  ls.EndAssembly();
}
void AssembleElasticityGrid(int n, LsSol::CLinearSystem& ls) {
  const int iseg = ls.AddSegment(n * n * n, 3);
  ls.AddDiagonalPattern(iseg, ElasticityGridPattern(n));
  ls.BeginAssembly();
  MergeElasticityGrid(n, *ls.DiagonalMatrixPtr(iseg));
  ls.EndAssembly();
}

}  // namespace TestSupport
