#include "com/Expansion.h"

#include <cmath>

namespace Com {
namespace Exact {

namespace {

// 2^27 + 1: multiplying by it splits a double into two halves of 26 bits each.
constexpr double kSplitter = 134217729.0;

// x + y == a + b exactly when |a| >= |b| (or a == 0).
void FastTwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double b_virtual = x - a;
  y = b - b_virtual;
}

// a == hi + lo, each half with at most 26 significant bits.
void Split(double a, double& hi, double& lo) {
  const double c = kSplitter * a;
  const double a_big = c - a;
  hi = c - a_big;
  lo = a - hi;
}

// e + b for a single double b: each component is added in turn, the rounding
// error of every step kept as a new component.
Expansion GrowExpansion(const Expansion& e, double b) {
  Expansion h;
  h.reserve(e.size() + 1);
  double q = b;
  for (double component : e) {
    double q_new, err;
    TwoSum(q, component, q_new, err);
    if (err != 0.0) h.push_back(err);
    q = q_new;
  }
  if (q != 0.0) h.push_back(q);
  return h;
}

// e * b for a single double b.
Expansion ScaleExpansion(const Expansion& e, double b) {
  Expansion h;
  if (e.empty() || b == 0.0) return h;
  h.reserve(2 * e.size());
  double q, err;
  TwoProduct(e[0], b, q, err);
  if (err != 0.0) h.push_back(err);
  for (std::size_t i = 1; i < e.size(); ++i) {
    double product_hi, product_lo, sum;
    TwoProduct(e[i], b, product_hi, product_lo);
    TwoSum(q, product_lo, sum, err);
    if (err != 0.0) h.push_back(err);
    FastTwoSum(product_hi, sum, q, err);
    if (err != 0.0) h.push_back(err);
  }
  if (q != 0.0) h.push_back(q);
  return h;
}

// The same number in as few components as a pass down and a pass up give: the
// exact values of the predicates need only a handful, while the raw sums and
// products would grow without bound.
Expansion Compress(const Expansion& e) {
  if (e.size() < 2) return e;
  const int n = static_cast<int>(e.size());
  Expansion g(e.size());
  int bottom = n - 1;
  double q = e[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    double q_new, small;
    FastTwoSum(q, e[i], q_new, small);
    if (small != 0.0) {
      g[bottom--] = q_new;
      q = small;
    } else {
      q = q_new;
    }
  }
  Expansion h;
  h.reserve(n - bottom);
  for (int i = bottom + 1; i < n; ++i) {
    double q_new, small;
    FastTwoSum(g[i], q, q_new, small);
    if (small != 0.0) h.push_back(small);
    q = q_new;
  }
  if (q != 0.0) h.push_back(q);
  return h;
}

}  // namespace

void TwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double b_virtual = x - a;
  const double a_virtual = x - b_virtual;
  const double b_roundoff = b - b_virtual;
  const double a_roundoff = a - a_virtual;
  y = a_roundoff + b_roundoff;
}

void TwoProduct(double a, double b, double& x, double& y) {
  x = a * b;
  double a_hi, a_lo, b_hi, b_lo;
  Split(a, a_hi, a_lo);
  Split(b, b_hi, b_lo);
  const double err1 = x - a_hi * b_hi;
  const double err2 = err1 - a_lo * b_hi;
  const double err3 = err2 - a_hi * b_lo;
  y = a_lo * b_lo - err3;
}

Expansion Difference(double a, double b) {
  double x, y;
  TwoSum(a, -b, x, y);
  Expansion e;
  if (y != 0.0) e.push_back(y);
  if (x != 0.0) e.push_back(x);
  return e;
}

Expansion Sum(const Expansion& e, const Expansion& f) {
  Expansion h = e;
  for (double component : f) h = GrowExpansion(h, component);
  return Compress(h);
}

Expansion Product(const Expansion& e, const Expansion& f) {
  Expansion h;
  for (double component : f) h = Sum(h, ScaleExpansion(e, component));
  return h;
}

Expansion Negated(const Expansion& e) {
  Expansion h = e;
  for (double& component : h) component = -component;
  return h;
}

Expansion ScaledByPowerOfTwo(const Expansion& e, int k) {
  Expansion h = e;
  for (double& component : h) component = std::ldexp(component, k);
  return h;
}

int SignOf(const Expansion& e) {
  if (e.empty()) return 0;
  return e.back() > 0.0 ? 1 : -1;
}

double Approximate(const Expansion& e) {
  double sum = 0.0;
  for (double component : e) sum += component;
  return sum;
}

}  // namespace Exact
}  // namespace Com
