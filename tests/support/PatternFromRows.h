#ifndef TARNWICK_TESTS_SUPPORT_PATTERNFROMROWS_H
#define TARNWICK_TESTS_SUPPORT_PATTERNFROMROWS_H

#include <vector>

#include "matvec/CrsPattern.h"

namespace TestSupport {

// Pattern from one list of block columns per block row, taken as given (no
// sorting, no checks), so that tests can also hand over faulty patterns.
MatVec::CCrsPattern MakePattern(const std::vector<std::vector<unsigned>>& rows);

}  // namespace TestSupport

#endif
