#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analysis/solid/ElementTetP2.h"
#include "fem/field/ElemAry.h"

namespace {

using Fem::Eqn::CTetP2Matrices;
using Fem::Eqn::kTetP2CornerCount;
using Fem::Eqn::kTetP2EdgeCorners;
using Fem::Eqn::kTetP2EdgeCount;
using Fem::Eqn::kTetP2NodeCount;

// The program's material: E 1000, nu 0.35, rho 1.
constexpr double kLambda = 864.1975308641973;
constexpr double kMu = 370.3703703703703;
constexpr double kRho = 1.0;
constexpr int kDofCount = 3 * kTetP2NodeCount;

struct Tet {
  const char* name;
  double corners[4][3];
};

// Positively oriented, none regular: a skewed one near the origin, one shaped
// like the extruded bar's elements (10 across, 2 thick, far from the origin)
// and a flat sliver.
const Tet kTets[] = {
    {"skewed", {{0.3, -0.2, 0.1}, {2.1, 0.4, -0.3}, {0.5, 1.7, 0.6}, {-0.4, 0.3, 1.9}}},
    {"bar element", {{15.0, 50.0, 0.0}, {12.0, 58.3, 0.0}, {5.2, 47.0, 0.0}, {15.0, 50.0, 2.0}}},
    {"sliver", {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.45, 0.4, 0.05}}},
};

// ---- independent references ----

// Positions of the ten nodes: corners, then the midpoints of 01 02 03 12 13 23.
void NodePositions(const Tet& tet, double nodes[kTetP2NodeCount][3]) {
  for (int a = 0; a < kTetP2CornerCount; ++a)
    for (int i = 0; i < 3; ++i) nodes[a][i] = tet.corners[a][i];
  for (int e = 0; e < kTetP2EdgeCount; ++e)
    for (int i = 0; i < 3; ++i)
      nodes[kTetP2CornerCount + e][i] =
          0.5 * (tet.corners[kTetP2EdgeCorners[e][0]][i] + tet.corners[kTetP2EdgeCorners[e][1]][i]);
}

Eigen::Matrix3d EdgeMatrix(const Tet& tet) {  // columns p1-p0, p2-p0, p3-p0
  Eigen::Matrix3d jac;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) jac(i, k) = tet.corners[k + 1][i] - tet.corners[0][i];
  return jac;
}

struct QuadPoint {
  double bary[4];
  double x[3];
  double weight;  // physical volume weight
};

// Gauss-Legendre points and weights on [0, 1] (Newton on the Legendre recurrence).
void GaussLegendre01(int n, std::vector<double>& points, std::vector<double>& weights) {
  const double pi = 3.14159265358979323846;
  points.assign(n, 0.0);
  weights.assign(n, 0.0);
  for (int k = 0; k < n; ++k) {
    double t = std::cos(pi * (k + 0.75) / (n + 0.5));
    double dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = t;
      for (int m = 2; m <= n; ++m) {
        const double p2 = ((2.0 * m - 1.0) * t * p1 - (m - 1.0) * p0) / m;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (t * p1 - p0) / (t * t - 1.0);
      const double step = p1 / dp;
      t -= step;
      if (std::fabs(step) < 1e-16) break;
    }
    points[k] = 0.5 * (1.0 - t);
    weights[k] = 1.0 / ((1.0 - t * t) * dp * dp);  // 2 / ((1 - t^2) P'^2), halved for [0, 1]
  }
}

// Collapsed-cube product rule on the tetrahedron, n points per direction:
// xi = u, eta = v (1 - u), zeta = w (1 - u)(1 - v), Jacobian (1 - u)^2 (1 - v).
// Exact for polynomials of degree 2n - 3 in the coordinates.
std::vector<QuadPoint> CollapsedRule(const Tet& tet, int n) {
  std::vector<double> gp, gw;
  GaussLegendre01(n, gp, gw);
  const double det = EdgeMatrix(tet).determinant();
  std::vector<QuadPoint> rule;
  for (int iu = 0; iu < n; ++iu)
    for (int iv = 0; iv < n; ++iv)
      for (int iw = 0; iw < n; ++iw) {
        const double u = gp[iu], v = gp[iv], w = gp[iw];
        QuadPoint q;
        q.bary[1] = u;
        q.bary[2] = v * (1.0 - u);
        q.bary[3] = w * (1.0 - u) * (1.0 - v);
        q.bary[0] = 1.0 - q.bary[1] - q.bary[2] - q.bary[3];
        for (int i = 0; i < 3; ++i) {
          q.x[i] = 0.0;
          for (int a = 0; a < 4; ++a) q.x[i] += q.bary[a] * tet.corners[a][i];
        }
        q.weight = gw[iu] * gw[iv] * gw[iw] * (1.0 - u) * (1.0 - u) * (1.0 - v) * det;
        rule.push_back(q);
      }
  return rule;
}

// u_i(x) = c_i + sum_j A_ij x_j + sum_jk B_ijk x_j x_k with B symmetric in j, k.
struct QuadraticField {
  double c[3];
  double a[3][3];
  double b[3][3][3];

  QuadraticField() {
    for (int i = 0; i < 3; ++i) {
      c[i] = 0.3 * i - 0.7;
      for (int j = 0; j < 3; ++j) {
        a[i][j] = std::sin(1.0 + i + 3.0 * j);
        for (int k = j; k < 3; ++k) b[i][j][k] = b[i][k][j] = std::cos(2.0 + 5.0 * i + 2.0 * j + k);
      }
    }
  }
  void Value(const double x[3], double u[3]) const {
    for (int i = 0; i < 3; ++i) {
      u[i] = c[i];
      for (int j = 0; j < 3; ++j) {
        u[i] += a[i][j] * x[j];
        for (int k = 0; k < 3; ++k) u[i] += b[i][j][k] * x[j] * x[k];
      }
    }
  }
  void Gradient(const double x[3], double g[3][3]) const {  // g[i][j] = d u_i / d x_j
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        g[i][j] = a[i][j];
        for (int k = 0; k < 3; ++k) g[i][j] += 2.0 * b[i][j][k] * x[k];
      }
  }
};

// 1/2 (lambda (tr eps)^2 + 2 mu eps : eps) for a displacement gradient.
double EnergyDensity(const double g[3][3]) {
  const double trace = g[0][0] + g[1][1] + g[2][2];
  double eps_eps = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double eps = 0.5 * (g[i][j] + g[j][i]);
      eps_eps += eps * eps;
    }
  return 0.5 * (kLambda * trace * trace + 2.0 * kMu * eps_eps);
}

Eigen::MatrixXd StiffnessMatrix(const CTetP2Matrices& m) {
  Eigen::MatrixXd k(kDofCount, kDofCount);
  for (int a = 0; a < kTetP2NodeCount; ++a)
    for (int b = 0; b < kTetP2NodeCount; ++b)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) k(3 * a + i, 3 * b + j) = m.stiffness[a][b][i * 3 + j];
  return k;
}

// The nodal vector of a displacement field given by its value function.
template <class FieldValue>
Eigen::VectorXd NodalVector(const Tet& tet, FieldValue value) {
  double nodes[kTetP2NodeCount][3];
  NodePositions(tet, nodes);
  Eigen::VectorXd u(kDofCount);
  for (int a = 0; a < kTetP2NodeCount; ++a) {
    double ua[3];
    value(nodes[a], ua);
    for (int i = 0; i < 3; ++i) u(3 * a + i) = ua[i];
  }
  return u;
}

class ElementTetP2 : public ::testing::Test {
 protected:
  // The element matrices of every fixture tetrahedron, with the program's material.
  void SetUp() override {
    for (const Tet& tet : kTets) {
      CTetP2Matrices m;
      ASSERT_TRUE(Fem::Eqn::MakeTetP2Matrices(tet.corners, kLambda, kMu, kRho, m)) << tet.name;
      matrices.push_back(m);
    }
  }
  std::vector<CTetP2Matrices> matrices;
};

// ---- shape functions ----

TEST_F(ElementTetP2, ShapeFunctionsInterpolateAtTheirNodesInTheEdgeNumberingOrder) {
  // Edge nodes follow the element arrays' local edge order.
  for (int e = 0; e < kTetP2EdgeCount; ++e)
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(kTetP2EdgeCorners[e][k], Fem::Field::EdgeNode(Fem::Field::ELEM_TET, e, k)) << e;
  ASSERT_EQ(kTetP2EdgeCount, Fem::Field::EdgeCount(Fem::Field::ELEM_TET));

  // N_b(node a) = delta_ab at the corners and the edge midpoints.
  for (int a = 0; a < kTetP2NodeCount; ++a) {
    double bary[4] = {0.0, 0.0, 0.0, 0.0};
    if (a < kTetP2CornerCount) {
      bary[a] = 1.0;
    } else {
      bary[kTetP2EdgeCorners[a - kTetP2CornerCount][0]] = 0.5;
      bary[kTetP2EdgeCorners[a - kTetP2CornerCount][1]] = 0.5;
    }
    double shape[kTetP2NodeCount];
    Fem::Eqn::TetP2ShapeValues(bary, shape);
    for (int b = 0; b < kTetP2NodeCount; ++b) EXPECT_EQ(shape[b], a == b ? 1.0 : 0.0) << a << " " << b;
  }

  // Gradients against central differences (exact for quadratics up to
  // rounding) along the axes, through the barycentric gradients; the values
  // sum to 1 and the gradients to 0.
  for (const Tet& tet : kTets) {
    SCOPED_TRACE(tet.name);
    double volume = 0.0, bary_grad[4][3];
    ASSERT_TRUE(Fem::Eqn::TetLinearGradients(tet.corners, volume, bary_grad));
    EXPECT_NEAR(volume, EdgeMatrix(tet).determinant() / 6.0, 1e-14 * volume);
    const double bary[4] = {0.1, 0.2, 0.3, 0.4};
    double shape[kTetP2NodeCount], shape_grad[kTetP2NodeCount][3];
    Fem::Eqn::TetP2ShapeValues(bary, shape);
    Fem::Eqn::TetP2ShapeGradients(bary, bary_grad, shape_grad);
    double shape_sum = 0.0;
    for (double s : shape) shape_sum += s;
    EXPECT_NEAR(shape_sum, 1.0, 1e-15);
    const double h = 1e-3;
    for (int dir = 0; dir < 3; ++dir) {
      double plus[4], minus[4];
      for (int a = 0; a < 4; ++a) {
        plus[a] = bary[a] + h * bary_grad[a][dir];
        minus[a] = bary[a] - h * bary_grad[a][dir];
      }
      double shape_plus[kTetP2NodeCount], shape_minus[kTetP2NodeCount];
      Fem::Eqn::TetP2ShapeValues(plus, shape_plus);
      Fem::Eqn::TetP2ShapeValues(minus, shape_minus);
      double grad_sum = 0.0, grad_scale = 0.0;
      for (int b = 0; b < kTetP2NodeCount; ++b) {
        const double difference = (shape_plus[b] - shape_minus[b]) / (2.0 * h);
        EXPECT_NEAR(shape_grad[b][dir], difference, 1e-9 * (1.0 + std::fabs(difference))) << b << " " << dir;
        grad_sum += shape_grad[b][dir];
        grad_scale += std::fabs(shape_grad[b][dir]);
      }
      EXPECT_NEAR(grad_sum, 0.0, 1e-14 * grad_scale) << dir;
    }
  }
}

// ---- stiffness ----

TEST_F(ElementTetP2, StiffnessIsSymmetricWithExactlyTheRigidModesInItsNullSpace) {
  for (std::size_t t = 0; t < matrices.size(); ++t) {
    const Tet& tet = kTets[t];
    SCOPED_TRACE(tet.name);
    const Eigen::MatrixXd k = StiffnessMatrix(matrices[t]);
    EXPECT_EQ((k - k.transpose()).cwiseAbs().maxCoeff(), 0.0);

    // Three translations, then rotations about x, y, z: omega x position.
    for (int mode = 0; mode < 6; ++mode) {
      const Eigen::VectorXd r = NodalVector(tet, [mode](const double x[3], double u[3]) {
        const double omega[3] = {mode == 3 ? 1.0 : 0.0, mode == 4 ? 1.0 : 0.0, mode == 5 ? 1.0 : 0.0};
        u[0] = (mode == 0) + omega[1] * x[2] - omega[2] * x[1];
        u[1] = (mode == 1) + omega[2] * x[0] - omega[0] * x[2];
        u[2] = (mode == 2) + omega[0] * x[1] - omega[1] * x[0];
      });
      EXPECT_LT((k * r).norm(), 1e-15 * k.norm() * r.norm()) << "rigid mode " << mode;
    }

    // No other zero-energy mode: exactly six zero eigenvalues, 24 positive
    // (the sliver's softest elastic mode is about 6e-7 of its stiffest).
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(k);
    const Eigen::VectorXd values = eigen.eigenvalues();
    const double largest = values(kDofCount - 1);
    for (int i = 0; i < 6; ++i) EXPECT_LT(std::fabs(values(i)), 1e-14 * largest) << i;
    EXPECT_GT(values(6), 1e-8 * largest);

    // The segment parts as Merge takes them.
    const struct { int row0, nrow, col0, ncol; } parts[] = {{0, 4, 0, 4}, {0, 4, 4, 6}, {4, 6, 0, 4}, {4, 6, 4, 6}};
    for (const auto& part : parts) {
      double emat[kTetP2NodeCount * kTetP2NodeCount * 9];
      Fem::Eqn::CopyTetP2StiffnessBlocks(matrices[t], part.row0, part.nrow, part.col0, part.ncol, emat);
      for (int i = 0; i < part.nrow; ++i)
        for (int c = 0; c < part.ncol; ++c)
          for (int v = 0; v < 9; ++v)
            ASSERT_EQ(emat[(i * part.ncol + c) * 9 + v], k(3 * (part.row0 + i) + v / 3, 3 * (part.col0 + c) + v % 3));
    }
  }
}

TEST_F(ElementTetP2, QuadraticFieldHasTheExactStrainEnergy) {
  const QuadraticField field;
  for (std::size_t t = 0; t < matrices.size(); ++t) {
    const Tet& tet = kTets[t];
    SCOPED_TRACE(tet.name);
    // The strain energy density is quadratic in x: the 6^3-point rule is exact.
    double exact = 0.0;
    for (const QuadPoint& q : CollapsedRule(tet, 6)) {
      double g[3][3];
      field.Gradient(q.x, g);
      exact += q.weight * EnergyDensity(g);
    }
    const Eigen::VectorXd u = NodalVector(tet, [&field](const double x[3], double v[3]) { field.Value(x, v); });
    const double element = 0.5 * u.dot(StiffnessMatrix(matrices[t]) * u);
    EXPECT_NEAR(element, exact, 1e-13 * exact);
  }
}

TEST_F(ElementTetP2, LinearFieldsSeeTheLinearTetrahedronStiffness) {
  // Restricted to fields linear over the element (edge values the means of
  // their corners), the stiffness is the linear tetrahedron's:
  // V (lambda dN_a/dx_i dN_b/dx_j + mu dN_a/dx_j dN_b/dx_i + mu delta_ij grad N_a . grad N_b).
  for (std::size_t t = 0; t < matrices.size(); ++t) {
    const Tet& tet = kTets[t];
    SCOPED_TRACE(tet.name);
    const Eigen::Matrix3d jac = EdgeMatrix(tet);
    const double volume = jac.determinant() / 6.0;
    const Eigen::Matrix3d inverse = jac.inverse();  // row k: gradient of L_{k+1}
    Eigen::Matrix<double, 4, 3> grad;
    grad.bottomRows<3>() = inverse;
    grad.row(0) = -inverse.colwise().sum();
    Eigen::MatrixXd linear(12, 12);
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            linear(3 * a + i, 3 * b + j) = volume * (kLambda * grad(a, i) * grad(b, j) + kMu * grad(a, j) * grad(b, i) +
                                                     (i == j ? kMu * grad.row(a).dot(grad.row(b)) : 0.0));

    Eigen::MatrixXd prolong = Eigen::MatrixXd::Zero(kDofCount, 12);
    for (int a = 0; a < kTetP2CornerCount; ++a)
      for (int i = 0; i < 3; ++i) prolong(3 * a + i, 3 * a + i) = 1.0;
    for (int e = 0; e < kTetP2EdgeCount; ++e)
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) prolong(3 * (kTetP2CornerCount + e) + i, 3 * kTetP2EdgeCorners[e][k] + i) = 0.5;

    const Eigen::MatrixXd restricted = prolong.transpose() * StiffnessMatrix(matrices[t]) * prolong;
    EXPECT_LT((restricted - linear).cwiseAbs().maxCoeff(), 1e-14 * linear.cwiseAbs().maxCoeff());
  }
}

// ---- mass ----

TEST_F(ElementTetP2, HrzMassIsTheConsistentDiagonalScaledToTheElementMass) {
  for (const double rho : {kRho, 7.85}) {
    for (const Tet& tet : kTets) {
      SCOPED_TRACE(std::string(tet.name) + " rho " + std::to_string(rho));
      CTetP2Matrices m;
      ASSERT_TRUE(Fem::Eqn::MakeTetP2Matrices(tet.corners, kLambda, kMu, rho, m));
      const double element_mass = rho * EdgeMatrix(tet).determinant() / 6.0;

      // Consistent diagonal rho int N_a^2 dV: degree 4, exact with 5^3 points.
      double diagonal[kTetP2NodeCount] = {};
      double diagonal_sum = 0.0;
      for (const QuadPoint& q : CollapsedRule(tet, 5)) {
        double shape[kTetP2NodeCount];
        Fem::Eqn::TetP2ShapeValues(q.bary, shape);
        for (int a = 0; a < kTetP2NodeCount; ++a) diagonal[a] += q.weight * rho * shape[a] * shape[a];
      }
      for (double d : diagonal) diagonal_sum += d;

      double lumped_sum = 0.0;
      for (int a = 0; a < kTetP2NodeCount; ++a) {
        EXPECT_GT(m.lumped_mass[a], 0.0) << a;
        EXPECT_NEAR(m.lumped_mass[a], element_mass * diagonal[a] / diagonal_sum, 1e-14 * element_mass) << a;
        // The shares those integrals give: 1/36 per corner, 4/27 per edge node.
        const double share = a < kTetP2CornerCount ? 1.0 / 36.0 : 4.0 / 27.0;
        EXPECT_NEAR(m.lumped_mass[a], share * element_mass, 1e-15 * element_mass) << a;
        lumped_sum += m.lumped_mass[a];
      }
      EXPECT_NEAR(lumped_sum, element_mass, 1e-14 * element_mass);
      EXPECT_NEAR(m.volume * rho, element_mass, 1e-14 * element_mass);
    }
  }
}

// The exact mass rho int N_a N_b dV against the quadrature (degree 4, exact
// with 5^3 points) entry by entry; it is what the consistent mass of a
// conforming element must be: symmetric, positive definite, summing to the
// element's mass, and its diagonal scaled to that mass is the HRZ mass.
TEST_F(ElementTetP2, ConsistentMassIsTheExactIntegralOfTheShapeProducts) {
  for (const double rho : {kRho, 7.85}) {
    for (const Tet& tet : kTets) {
      SCOPED_TRACE(std::string(tet.name) + " rho " + std::to_string(rho));
      CTetP2Matrices m;
      ASSERT_TRUE(Fem::Eqn::MakeTetP2Matrices(tet.corners, kLambda, kMu, rho, m));
      const double element_mass = rho * EdgeMatrix(tet).determinant() / 6.0;
      Eigen::MatrixXd reference = Eigen::MatrixXd::Zero(kTetP2NodeCount, kTetP2NodeCount);
      for (const QuadPoint& q : CollapsedRule(tet, 5)) {
        double shape[kTetP2NodeCount];
        Fem::Eqn::TetP2ShapeValues(q.bary, shape);
        for (int a = 0; a < kTetP2NodeCount; ++a)
          for (int b = 0; b < kTetP2NodeCount; ++b) reference(a, b) += q.weight * rho * shape[a] * shape[b];
      }
      Eigen::MatrixXd mass(kTetP2NodeCount, kTetP2NodeCount);
      double trace = 0.0;
      for (int a = 0; a < kTetP2NodeCount; ++a) {
        trace += m.mass[a][a];
        for (int b = 0; b < kTetP2NodeCount; ++b) {
          mass(a, b) = m.mass[a][b];
          EXPECT_NEAR(m.mass[a][b], reference(a, b), 1e-14 * element_mass) << a << " " << b;
          EXPECT_EQ(m.mass[a][b], m.mass[b][a]) << a << " " << b;
        }
      }
      EXPECT_NEAR(mass.sum(), element_mass, 1e-14 * element_mass);
      EXPECT_EQ(Eigen::LLT<Eigen::MatrixXd>(mass).info(), Eigen::Success);
      for (int a = 0; a < kTetP2NodeCount; ++a)
        EXPECT_NEAR(m.lumped_mass[a], element_mass * m.mass[a][a] / trace, 1e-14 * element_mass) << a;
    }
  }
}

// ---- refusals ----

TEST_F(ElementTetP2, RefusesFlatInvertedAndNonFiniteTetrahedraLeavingTheOutputUnchanged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Tet bad[] = {
      {"flat", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, 0}}},
      {"inverted", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {"repeated corner", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}}},
      {"NaN corner", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}}},
      {"infinite corner", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, inf}}},
      // Volume positive but a gradient beyond the double range.
      {"subnormal edge", {{0, 0, 0}, {1e-309, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
  };
  for (const Tet& tet : bad) {
    SCOPED_TRACE(tet.name);
    CTetP2Matrices m;
    std::memset(&m, 0x5a, sizeof m);
    CTetP2Matrices before;
    std::memcpy(&before, &m, sizeof m);
    EXPECT_FALSE(Fem::Eqn::MakeTetP2Matrices(tet.corners, kLambda, kMu, kRho, m));
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);

    double volume = -1.0, bary_grad[4][3] = {};
    EXPECT_FALSE(Fem::Eqn::TetLinearGradients(tet.corners, volume, bary_grad));
    EXPECT_EQ(volume, -1.0);
  }
}

}  // namespace
