/*
 * Steps a linear congruential state once per call; seed 0 yields 0 first.
 */
#include "fem/field/Random15.h"

namespace Fem {
namespace Field {

int CRandom15::Next() {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7fffu);
}

}  // namespace Field
}  // namespace Fem
