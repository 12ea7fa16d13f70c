/*
 * Copies one segment's vector out of or into a linear system, through the reference that Vector
 * returns.
 */
#include "tests/linsys/LinsysTestUtil.h"

#include <cassert>

#include "matvec/Vector_Blk.h"

namespace LsSolTest {

std::vector<double> ReadVector(LsSol::CLinearSystem& ls, int iv, int iseg) {
  const MatVec::CVector_Blk& v = ls.Vector(iv, iseg);
  return std::vector<double>(v.Data(), v.Data() + v.Size());
}

void WriteVector(LsSol::CLinearSystem& ls, int iv, const std::vector<double>& values, int iseg) {
  MatVec::CVector_Blk& v = ls.Vector(iv, iseg);
  // The loop below counts to v.Size(), so a shorter list would be read past its end.
  assert(static_cast<int>(values.size()) == v.Size());
  for (int k = 0; k < v.Size(); ++k) v[k] = values[k];
}
}  // namespace LsSolTest
