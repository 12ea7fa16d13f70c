#ifndef TARNWICK_MATVEC_CRSPATTERN_H
#define TARNWICK_MATVEC_CRSPATTERN_H

#include <vector>

namespace MatVec {

// Block sparsity pattern in compressed-row form, handed to AddPattern.
// Block row r couples with the block columns array[index[r]] .. array[index[r+1]-1],
// in ascending order. For a square (diagonal-segment) matrix the row itself is
// never listed: its block is the separate diagonal block.
struct CCrsPattern {
  unsigned size = 0;            // number of block rows described
  std::vector<unsigned> index;  // size+1 row starts into array; index[0] = 0
  std::vector<unsigned> array;  // block column indices, row after row
};

}  // namespace MatVec

#endif
