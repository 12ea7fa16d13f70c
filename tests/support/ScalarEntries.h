#ifndef TARNWICK_TESTS_SUPPORT_SCALARENTRIES_H
#define TARNWICK_TESTS_SUPPORT_SCALARENTRIES_H

#include <vector>

#include "matvec/MatDia_BlkCrs.h"

namespace TestSupport {

// One scalar entry of a block matrix.
struct ScalarEntry {
  int row;
  int col;
  double value;
};

// Every scalar entry of the diagonal and stored blocks of a fixed-length
// matrix, block row after block row (diagonal block first), for building a
// scalar reference matrix; exact zeros are left out when skip_zeros is set.
std::vector<ScalarEntry> ScalarEntries(const MatVec::CMatDia_BlkCrs& m, bool skip_zeros);

}  // namespace TestSupport

#endif
