#ifndef TARNWICK_TESTS_SUPPORT_SHIFTINVERTREFERENCE_H
#define TARNWICK_TESTS_SUPPORT_SHIFTINVERTREFERENCE_H

// The reference for the bar's larger meshes: Spectra's shift-invert Lanczos
// for the lowest elastic modes of K u = lambda M u, each solve by Eigen's
// SimplicialLDLT.
#include <Eigen/Dense>
#include <Eigen/SparseCore>

#include "tests/support/SolidReference.h"

namespace TestSupport {

// The standard form of the raw problem: K^ = D K D (D = M^-1/2) and an
// orthonormal basis of its null space, the rigid modes times M^1/2.
struct CStandardProblem {
  Eigen::SparseMatrix<double> khat;
  Eigen::MatrixXd rigid;  // n x 6, orthonormal columns
};
CStandardProblem StandardForm(const CRawEigenProblem& raw);

// The shift of the shift-invert: below the rigid modes (about 0) and the
// lowest elastic eigenvalue of the bar, so K^ - sigma I is positive definite.
constexpr double kShiftInvertSigma = -1e-3;

// The nev lowest elastic eigenvalues, ascending: the ones nearest
// kShiftInvertSigma, with the rigid modes projected out of every solve
// (Lanczos would otherwise find the six-fold null space one copy at a time,
// mixing higher modes into the nearest ones). Tolerance 1e-10. NaN when
// Spectra fails.
Eigen::VectorXd SpectraLowestElastics(const CStandardProblem& problem, int nev);
// The lowest one.
double SpectraLowestElastic(const CStandardProblem& problem);

}  // namespace TestSupport

#endif
