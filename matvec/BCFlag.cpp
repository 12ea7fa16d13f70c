#include "matvec/BCFlag.h"

#include <cassert>
#include <cstddef>

namespace MatVec {

CBCFlag::CBCFlag(int nblk_in, int len_in) : len(len_in), nblk(nblk_in) {
  assert(nblk_in >= 0 && len_in >= 0);
  flags.assign(static_cast<std::size_t>(nblk_in) * len_in, 0);
}

CBCFlag::CBCFlag(int nblk_in, const std::vector<int>& lengths) : len(-1), nblk(nblk_in) {
  assert(nblk_in >= 0 && lengths.size() >= static_cast<std::size_t>(nblk_in));
  start.resize(nblk_in + 1);
  start[0] = 0;
  for (int i = 0; i < nblk_in; ++i) {
    assert(lengths[i] >= 0);
    start[i + 1] = start[i] + lengths[i];
  }
  flags.assign(start[nblk_in], 0);
}

CBCFlag::~CBCFlag() = default;

int CBCFlag::Flag(int iblk, int icomp) const {
  assert(iblk >= 0 && iblk < nblk && icomp >= 0 && icomp < BlockLen(iblk));
  return flags[BlockStart(iblk) + icomp];
}

void CBCFlag::SetFlag(int iblk, int icomp, int value) {
  assert(iblk >= 0 && iblk < nblk && icomp >= 0 && icomp < BlockLen(iblk));
  flags[BlockStart(iblk) + icomp] = value;
}

}  // namespace MatVec
