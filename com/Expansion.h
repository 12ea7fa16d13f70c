#ifndef TARNWICK_COM_EXPANSION_H
#define TARNWICK_COM_EXPANSION_H

// Exact arithmetic on expansions: a real number held as a sum of doubles whose
// binary digits do not overlap, listed from the smallest in magnitude to the
// largest, with no zero components (the empty list is 0). Sums and products are
// exact as long as no component overflows or underflows; the sign of a number is
// the sign of its largest component. The exact predicates (Predicates.h) are
// built on these; nothing else should need them.
//
// The error-free transformations rely on correctly rounded double arithmetic
// with round-to-nearest and no contraction into fused multiply-adds: compile
// with -ffp-contract=off.

#include <vector>

namespace Com {
namespace Exact {

using Expansion = std::vector<double>;

// x + y == a + b exactly, x = fl(a + b).
void TwoSum(double a, double b, double& x, double& y);
// x + y == a * b exactly, x = fl(a * b) (|a|, |b| below 2^996).
void TwoProduct(double a, double b, double& x, double& y);

// a - b as an expansion of at most two components.
Expansion Difference(double a, double b);
// e + f, e * f and -e, exact, compressed to few components.
Expansion Sum(const Expansion& e, const Expansion& f);
Expansion Product(const Expansion& e, const Expansion& f);
Expansion Negated(const Expansion& e);
// e with every component multiplied by 2^k (exact unless a component leaves the
// normal range).
Expansion ScaledByPowerOfTwo(const Expansion& e, int k);
// -1, 0 or 1.
int SignOf(const Expansion& e);
// The nearest double to the sum, up to a rounding or two (for tests and messages).
double Approximate(const Expansion& e);

}  // namespace Exact
}  // namespace Com

#endif
