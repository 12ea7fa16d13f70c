#ifndef TARNWICK_COM_PREDICATES_H
#define TARNWICK_COM_PREDICATES_H

// Exact geometric predicates: every sign decision of the CAD model and the mesher
// goes through these, so that the same points always take the same branches,
// whatever their position, scale or the compiler's choice of instructions.
//
// Each predicate first evaluates its determinant in floating point and accepts the
// sign when the result is larger than a proven bound on the rounding error; only
// when the filter cannot decide is the determinant evaluated exactly, as a sum of
// non-overlapping doubles (expansion arithmetic). The results are exact for every
// finite input whose coordinate differences, once scaled to about 1 by a power of
// two, do not underflow in degree-four products (coordinates of one outline that
// differ by less than a factor of 2^200 in magnitude always qualify). Inputs must
// be finite; a non-finite coordinate is a programming error (asserted).
//
// This file must be compiled without floating-point contraction
// (-ffp-contract=off): a fused multiply-add would break the error terms.

#include "com/Vector2D.h"

namespace Com {

// The sign of a determinant.
enum Sign : int {
  SIGN_NEGATIVE = -1,
  SIGN_ZERO = 0,
  SIGN_POSITIVE = 1,
};

// ORIENTATION

// Exact sign of (b - a) x (c - a): positive when a -> b -> c runs
// counter-clockwise (y up), negative clockwise, zero when the points are collinear
// (or two coincide).
Sign Orient2d(const CVector2D& a, const CVector2D& b, const CVector2D& c);

// True when the rounded orientation determinant of a, b, c is positive by more
// than the bound on its rounding error: a -> b -> c runs counter-clockwise and a
// triangle on them has an area that floating point resolves. False for a
// triangle whose points are collinear up to rounding (an element of no area for
// the finite elements), even when the exact sign is positive.
bool IsClearlyCounterClockwise(const CVector2D& a, const CVector2D& b, const CVector2D& c);

// IN-CIRCLE

// Exact sign of the in-circle determinant of d against a, b, c: for a, b, c
// counter-clockwise, positive when d lies strictly inside their circumcircle, zero
// on it, negative outside. A clockwise a, b, c negates the sign; collinear a, b, c
// give the side of d against their line instead.
Sign InCircle(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d);

// The sign of InCircle when the points are clearly off one circle: the
// determinant exceeds margin times the sum of its terms' magnitudes; SIGN_ZERO
// when it does not (nearly cocircular, or no circle). For rules that treat
// nearly cocircular points their own way. margin must be at least 1e-14 (above
// the rounding bound, so that a sign returned is exact).
Sign InCircleWithMargin(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d, double margin);

// InCircle with exact ties broken by a fixed symbolic rule, so that four
// cocircular points always give the same answer whatever the order they are
// asked in. The rule: every point's lifted value |p|^2 is raised by an
// infinitesimal that is larger for a point earlier in (x, y) order (LexLess),
// which lifts the earliest of the four off the common circle. So for a
// counter-clockwise a, b, c and d on their circle the result is never zero: the
// earliest point among a, b, c, d decides, and a Delaunay flip test using this
// sign picks the diagonal that avoids that point. Zero only when the points are
// not four distinct points or a, b, c are collinear (no circle).
Sign InCircleSymbolic(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d);

// SEGMENTS

// How two closed segments meet, decided exactly.
enum SegmentContact : int {
  SEGMENTS_TOUCH = -1,  // they share a point, but an end of one lies on the other: no proper crossing
  SEGMENTS_APART = 0,   // no common point
  SEGMENTS_CROSS = 1,   // the interiors cross at one point, or collinear segments overlap
};
// The contact of segments a0-a1 and b0-b1. A segment may be a single point (its
// ends equal): it then touches the other where it lies on it.
SegmentContact ClassifySegments(const CVector2D& a0, const CVector2D& a1, const CVector2D& b0, const CVector2D& b1);

// True when p lies on the closed segment a-b (exactly).
bool IsOnSegment(const CVector2D& p, const CVector2D& a, const CVector2D& b);

// The fixed order of points the symbolic rules use: x first, then y.
inline bool LexLess(const CVector2D& a, const CVector2D& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

}  // namespace Com

#endif
