#ifndef TARNWICK_TESTS_LINSYS_LINSYSTESTUTIL_H
#define TARNWICK_TESTS_LINSYS_LINSYSTESTUTIL_H

// Test doubles and vector access for the linsys tests; the grid systems they
// solve come from tests/support/GridSystem.h.
#include <vector>

#include "linsys/LinearSystem.h"
#include "linsys/Preconditioner.h"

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
void WriteVector(LsSol::CLinearSystem& ls, int iv, const std::vector<double>& values, int iseg = 0);

}  // namespace LsSolTest

#endif
