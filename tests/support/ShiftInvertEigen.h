#ifndef TARNWICK_TESTS_SUPPORT_SHIFTINVERTEIGEN_H
#define TARNWICK_TESTS_SUPPORT_SHIFTINVERTEIGEN_H

#include <Eigen/SparseCore>

#include <vector>

// The reference for larger systems: Spectra's shift-invert Lanczos for
// K u = lambda M u (M diagonal), each solve by Eigen's SimplicialLDLT of
// K - sigma M. Built only where Spectra is installed.
namespace TestSupport {

struct CShiftInvertResult {
  bool converged = false;
  std::vector<double> eigenvalues;  // the `count` nearest sigma, ascending
  long iterations = 0;              // restarts of the Lanczos process
  long solves = 0;                  // applications of (K - sigma M)^-1
};

// The `count` eigenvalues nearest sigma (sigma must not be one: K - sigma M
// is factored), to relative tolerance tol on the Ritz residuals, with a
// Lanczos basis of ncv vectors (0: 2*count + 1, at least 20). The
// factorisation of K - sigma M is part of the call.
CShiftInvertResult ShiftInvertEigenvalues(const Eigen::SparseMatrix<double>& k, const Eigen::VectorXd& mass,
                                          int count, double sigma, double tol, int ncv = 0);

}  // namespace TestSupport

#endif
