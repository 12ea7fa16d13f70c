#ifndef TARNWICK_FEM_FIELD_RANDOM15_H
#define TARNWICK_FEM_FIELD_RANDOM15_H

#include <cstdint>

namespace Fem {
namespace Field {

// A small pseudo-random generator of our own with 15-bit results, so that
// random field values are the same on every platform (the C library's rand()
// returns 31-bit values on some systems). Linear congruential: state =
// state * 1103515245 + 12345 (mod 2^32), result = bits 16-30 of the state.
class CRandom15 {
 public:
  explicit CRandom15(std::uint32_t seed = 0) : state(seed) {}
  void Seed(std::uint32_t seed) { state = seed; }
  // The next value, in 0 ... kMax.
  int Next();
  static constexpr int kMax = 32767;

 private:
  std::uint32_t state;  // arithmetic wraps modulo 2^32
};

}  // namespace Field
}  // namespace Fem

#endif
