/*
 * Checks the small vector types with exact comparisons: signed triangle area, distance, length and
 * arithmetic in 2D, and default values and copying in 3D.
 */
#include <gtest/gtest.h>

#include "com/Vector2D.h"
#include "com/Vector3D.h"

using Com::CVector2D;

TEST(Vector2D, TriAreaSignAndDegenerateCases) {
  const CVector2D o(0, 0), ex(1, 0), ey(0, 1);
  // Counter-clockwise order gives a positive area; swapping the last two points flips the sign.
  EXPECT_EQ(Com::TriArea(o, ex, ey), 0.5);
  EXPECT_EQ(Com::TriArea(o, ey, ex), -0.5);
  EXPECT_EQ(Com::TriArea(o, CVector2D(1, 1), CVector2D(2, 2)), 0.0);
  EXPECT_EQ(Com::TriArea(ex, ex, ey), 0.0);
  // Operand order: differences from a first, so the value is exactly antisymmetric
  // in b and c even for awkward coordinates.
  const CVector2D a(0.1, 0.7), b(1e8 + 0.3, -2.9), c(-3.3, 1e-9);
  EXPECT_EQ(Com::TriArea(a, b, c), -Com::TriArea(a, c, b));
  const CVector2D p(123.456, 789.012);
  EXPECT_EQ(Com::TriArea(p, p, p), 0.0);
}

TEST(Vector2D, DistanceLengthAndArithmetic) {
  EXPECT_EQ(Com::SquareDistance(CVector2D(0, 0), CVector2D(3, 4)), 25.0);
  EXPECT_EQ(Com::SquareDistance(CVector2D(2, 5), CVector2D(2, 5)), 0.0);
  EXPECT_EQ(Com::Length(CVector2D(3, 4)), 5.0);
  CVector2D v(1, 2);
  v += CVector2D(3, 4);
  EXPECT_EQ(v.x, 4.0);
  EXPECT_EQ(v.y, 6.0);
  v -= CVector2D(1, 1);
  // v went from (1, 2) to (4, 6) and then (3, 5), hence a zero difference.
  const CVector2D d = v - CVector2D(3, 5), s = v + CVector2D(1, 1);
  EXPECT_EQ(d.x, 0.0);
  EXPECT_EQ(d.y, 0.0);
  EXPECT_EQ(s.x, 4.0);
  EXPECT_EQ(s.y, 6.0);
}

TEST(Vector3D, DefaultIsZeroAndCopies) {
  // new[] without an initialiser runs the default constructor, so the zeros must come from the
  // class itself.
  Com::CVector3D* arr = new Com::CVector3D[3];
  EXPECT_EQ(arr[2].x, 0.0);
  EXPECT_EQ(arr[2].y, 0.0);
  EXPECT_EQ(arr[2].z, 0.0);
  delete[] arr;
  Com::CVector3D a(1, 2, 3);
  Com::CVector3D b = a;
  a.z = 7;
  EXPECT_EQ(b.z, 3.0);
}
