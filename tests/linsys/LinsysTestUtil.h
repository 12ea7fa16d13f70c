#ifndef TARNWICK_TESTS_LINSYS_LINSYSTESTUTIL_H
#define TARNWICK_TESTS_LINSYS_LINSYSTESTUTIL_H

// Test doubles and vector access for the linsys tests; the grid systems they
// solve come from tests/support/GridMatrix.h.
#include <vector>

#include "linsys/LinearSystem.h"
#include "linsys/Preconditioner.h"

namespace MatVec {
class CMatDia_BlkCrs;
}

namespace LsSolTest {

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
// Vector iv over all segments, segment after segment, and the reverse.
std::vector<double> ReadAll(LsSol::CLinearSystem& ls, int iv);
void WriteAll(LsSol::CLinearSystem& ls, int iv, const std::vector<double>& values);

// Copies the square block matrix m (3 x 3 blocks) into the empty system out,
// node old -> new_of_old[old], the renumbered nodes cut into consecutive
// segments of the given sizes; blocks between segments go to the coupling
// matrices (only those that hold a block are created).
void SplitIntoSegments(const MatVec::CMatDia_BlkCrs& m, const std::vector<int>& new_of_old,
                       const std::vector<int>& sizes, LsSol::CLinearSystem& out);

}  // namespace LsSolTest

#endif
