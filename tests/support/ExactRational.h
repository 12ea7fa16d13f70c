#ifndef TARNWICK_TESTS_SUPPORT_EXACTRATIONAL_H
#define TARNWICK_TESTS_SUPPORT_EXACTRATIONAL_H

// Reference signs of the geometric predicates in exact rational arithmetic (GMP),
// for tests only: every double is a rational, so these are the true answers the
// program's predicates must reproduce.

#include "com/Vector2D.h"

namespace TestSupport {

// Sign (-1, 0, 1) of (b - a) x (c - a).
int RationalOrient(const Com::CVector2D& a, const Com::CVector2D& b, const Com::CVector2D& c);
// Sign of the in-circle determinant of d against a, b, c (positive inside for a
// counter-clockwise a, b, c).
int RationalInCircle(const Com::CVector2D& a, const Com::CVector2D& b, const Com::CVector2D& c,
                     const Com::CVector2D& d);
// True when the closed segments a0-a1 and b0-b1 share a point.
bool RationalSegmentsMeet(const Com::CVector2D& a0, const Com::CVector2D& a1, const Com::CVector2D& b0,
                          const Com::CVector2D& b1);

}  // namespace TestSupport

#endif
