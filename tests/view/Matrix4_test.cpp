/*
 * Checks the 4 x 4 inverse by multiplying it back, and checks that a refused inversion returns
 * false and writes nothing.
 */
#include "view/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Com::View::Invert4;
using Com::View::Multiply4;

TEST(Matrix4, InverseTimesMatrixIsIdentity) {
  // Column-major; a zero in the first pivot position forces a row exchange.
  const double m[16] = {0, 2, 1, 0, 3, 1, 0, 0, 1, 0, 4, 0, 5, -2, 7, 1};
  double inv[16], product[16];
  ASSERT_TRUE(Invert4(m, inv));
  Multiply4(m, inv, product);
  // Entries 0, 5, 10 and 15 are the diagonal.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0 : 0.0, 1e-14) << i;
}

TEST(Matrix4, SingularOrNonFiniteIsRefusedAndOutputUntouched) {
  // The second column is twice the first.
  const double singular[16] = {1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double with_nan[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  with_nan[5] = std::numeric_limits<double>::quiet_NaN();
  double inv[16];
  // Preset so that a partial write shows up below.
  for (double& v : inv) v = 42.0;
  EXPECT_FALSE(Invert4(singular, inv));
  EXPECT_FALSE(Invert4(with_nan, inv));
  for (double v : inv) EXPECT_EQ(v, 42.0);
}

}  // namespace
