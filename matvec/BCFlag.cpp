/*
 * Keeps boundary-condition flags in one flat array, indexed by BlockStart(iblk) + icomp. A
 * non-negative len means uniform blocks, while -1 makes the lookups use the prefix sums in start.
 */
#include "matvec/BCFlag.h"

#include <cstddef>

#include "com/Assert.h"

namespace MatVec {

CBCFlag::CBCFlag(int nblk_in, int len_in) : len(len_in), nblk(nblk_in) {
  TARNWICK_ASSERT_CMP(nblk_in, >=, 0);
  TARNWICK_ASSERT_CMP(len_in, >=, 0);
  flags.assign(static_cast<std::size_t>(nblk_in) * len_in, 0);
}

CBCFlag::CBCFlag(int nblk_in, const std::vector<int>& lengths) : len(-1), nblk(nblk_in) {
  TARNWICK_ASSERT_CMP(nblk_in, >=, 0);
  TARNWICK_ASSERT_CMP(lengths.size(), >=, static_cast<std::size_t>(nblk_in));
  start.resize(nblk_in + 1);
  start[0] = 0;
  // Lengths 3, 0, 2 give start = 0, 3, 3, 5: block 1 is empty, and the last entry is the size of
  // flags.
  for (int i = 0; i < nblk_in; ++i) {
    TARNWICK_ASSERT_CMP(lengths[i], >=, 0);
    start[i + 1] = start[i] + lengths[i];
  }
  flags.assign(start[nblk_in], 0);
}

CBCFlag::~CBCFlag() = default;

int CBCFlag::Flag(int iblk, int icomp) const {
  TARNWICK_ASSERT_CMP(iblk, >=, 0);
  TARNWICK_ASSERT_CMP(iblk, <, nblk);
  TARNWICK_ASSERT_CMP(icomp, >=, 0);
  // The flat index would not reveal this: with len 3, component 3 of block 0 lands on component 0
  // of block 1.
  TARNWICK_ASSERT_CMP(icomp, <, BlockLen(iblk));
  return flags[BlockStart(iblk) + icomp];
}

void CBCFlag::SetFlag(int iblk, int icomp, int value) {
  TARNWICK_ASSERT_CMP(iblk, >=, 0);
  TARNWICK_ASSERT_CMP(iblk, <, nblk);
  TARNWICK_ASSERT_CMP(icomp, >=, 0);
  TARNWICK_ASSERT_CMP(icomp, <, BlockLen(iblk));
  flags[BlockStart(iblk) + icomp] = value;
}

bool CBCFlag::AnyFixed() const {
  for (int f : flags) {
    if (f != 0) return true;
  }
  return false;
}

}  // namespace MatVec
