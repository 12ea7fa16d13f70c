#ifndef TARNWICK_TESTS_SUPPORT_SHIFTINVERTREFERENCE_H
#define TARNWICK_TESTS_SUPPORT_SHIFTINVERTREFERENCE_H

// The reference for the bar's larger meshes: Spectra's shift-invert Lanczos
// for the lowest elastic mode of K u = lambda M u, each solve by Eigen's
// SimplicialLDLT. Built only where Spectra is installed (TARNWICK_HAVE_SPECTRA).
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
// lowest elastic eigenvalue of the bar (about 1e-3), so K^ - sigma I is SPD.
constexpr double kShiftInvertSigma = -1e-3;

// The lowest elastic eigenvalue: the one nearest kShiftInvertSigma, with the
// rigid modes projected out of every solve (Lanczos would otherwise find the
// six-fold null space one copy at a time, mixing higher modes into the
// nearest ones). tol is Spectra's relative tolerance on the Ritz residual.
// The factorisation of K^ - sigma I is part of the call. NaN when Spectra
// fails.
double SpectraLowestElastic(const CStandardProblem& problem, double tol = 1e-10);
// The nev lowest elastic eigenvalues in the same way, ascending (tolerance 1e-10).
Eigen::VectorXd SpectraLowestElastics(const CStandardProblem& problem, int nev);

// The nev lowest elastic eigenvalues of K u = lambda M u with either mass
// (consistent or lumped), ascending, without the standard form: Spectra's
// generalized shift-invert Lanczos in the M-inner product, each solve
// (K - sigma M)^-1 by SimplicialLDLT and projected M-orthogonally off the
// rigid modes. sigma is below the lowest elastic eigenvalue (in the
// problem's own units); tolerance 1e-10. NaN when Spectra fails.
Eigen::VectorXd SpectraGeneralizedLowestElastics(const CRawEigenProblem& raw, int nev,
                                                 double sigma = kShiftInvertSigma);

}  // namespace TestSupport

#endif
