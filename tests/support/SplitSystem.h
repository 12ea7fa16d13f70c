#ifndef TARNWICK_TESTS_SUPPORT_SPLITSYSTEM_H
#define TARNWICK_TESTS_SUPPORT_SPLITSYSTEM_H

#include <vector>

#include "linsys/LinearSystem.h"
#include "matvec/MatDia_BlkCrs.h"

// One block matrix cut into a linear system of several segments, and vector
// access across segments, for tests of solvers and preconditioners.
namespace TestSupport {

// Vector iv over all segments, segment after segment, and the reverse.
std::vector<double> ReadAll(LsSol::CLinearSystem& ls, int iv);
void WriteAll(LsSol::CLinearSystem& ls, int iv, const std::vector<double>& values);

// Copies the square block matrix m (3 x 3 blocks) into the empty system out,
// node old -> new_of_old[old], the renumbered nodes cut into consecutive
// segments of the given sizes; blocks between segments go to the coupling
// matrices (only those that hold a block are created).
void SplitIntoSegments(const MatVec::CMatDia_BlkCrs& m, const std::vector<int>& new_of_old,
                       const std::vector<int>& sizes, LsSol::CLinearSystem& out);

}  // namespace TestSupport

#endif
