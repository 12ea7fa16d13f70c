/*
 * Computes reference bending frequencies of a free-free beam with a small finite element model.
 * BeamFrequencies assembles dense stiffness and mass matrices, solves the generalized eigenproblem
 * and converts eigenvalues to hertz. The public function runs it on 200 and 400 elements and
 * combines the two results mode by mode to cancel the leading error.
 */
#include "tests/support/TimoshenkoBeam.h"

#include <algorithm>
#include <cmath>

#include <Eigen/Dense>

namespace TestSupport {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The frequencies on `elements` elements; unknowns (w, theta) per node.
std::vector<double> BeamFrequencies(const CTimoshenkoBeam& beam, int count, int elements) {
  const int n = 2 * (elements + 1);
  const double h = beam.length / elements;
  const double area = beam.width * beam.thickness;
  const double inertia = beam.width * beam.thickness * beam.thickness * beam.thickness / 12.0;
  const double ei = beam.young * inertia;
  const double kga = beam.shear_coefficient * beam.shear * area;
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(n, n);
  Eigen::MatrixXd m = Eigen::MatrixXd::Zero(n, n);
  for (int e = 0; e < elements; ++e) {
    // Element e + 1 starts at this element's w2 and t2, so the += below joins neighbours at their
    // shared node.
    const int w1 = 2 * e, t1 = 2 * e + 1, w2 = 2 * e + 2, t2 = 2 * e + 3;
    const int dofs[4] = {w1, t1, w2, t2};
    // Bending EI theta'^2; shear kGA (w' - theta)^2 at the middle.
    const double b[4] = {-1.0 / h, -0.5, 1.0 / h, -0.5};
    // Sampling shear only at the middle keeps thin elements from locking. A rigid rotation (w2 -
    // w1 = h, both thetas 1) gives 1 - 0.5 - 0.5 = 0, so it costs no energy.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) k(dofs[i], dofs[j]) += kga * h * b[i] * b[j];
    k(t1, t1) += ei / h;
    k(t2, t2) += ei / h;
    k(t1, t2) -= ei / h;
    k(t2, t1) -= ei / h;
    const double mw = beam.density * area * h / 6.0, mt = beam.density * inertia * h / 6.0;
    m(w1, w1) += 2 * mw;
    m(w2, w2) += 2 * mw;
    m(w1, w2) += mw;
    m(w2, w1) += mw;
    m(t1, t1) += 2 * mt;
    m(t2, t2) += 2 * mt;
    m(t1, t2) += mt;
    m(t2, t1) += mt;
  }
  const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(k, m, Eigen::EigenvaluesOnly);
  std::vector<double> out;
  const Eigen::VectorXd& values = solver.eigenvalues();
  // Eigenvalues come in ascending order. No end is held, so the first two are the rigid
  // translation and rotation, near zero and possibly negative from rounding, which the square root
  // must not see.
  for (int i = 2; i < values.size() && static_cast<int>(out.size()) < count; ++i)
    out.push_back(std::sqrt(values[i]) / (2.0 * kPi));
  return out;
}

}  // namespace

std::vector<double> TimoshenkoFreeFreeFrequencies(const CTimoshenkoBeam& beam, int count) {
  const std::vector<double> coarse = BeamFrequencies(beam, count, 200);
  const std::vector<double> fine = BeamFrequencies(beam, count, 400);
  std::vector<double> out;
  // Halving h quarters a second-order error: with a true value of 100, coarse 104 and fine 101
  // give 101 + (101 - 104) / 3 = 100.
  for (std::size_t i = 0; i < fine.size() && i < coarse.size(); ++i)
    out.push_back(fine[i] + (fine[i] - coarse[i]) / 3.0);
  return out;
}

}  // namespace TestSupport
