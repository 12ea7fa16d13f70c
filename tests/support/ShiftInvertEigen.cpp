/*
 * Finds the eigenvalues of K u = lambda M u nearest to sigma by running Spectra's Lanczos solver
 * in shift-invert mode. CLdltShiftSolve supplies the solves with K - sigma M and CDiagonalProduct
 * the products with M. Constructing the solver sets the shift and so factors the matrix; only then
 * can the factorisation be checked and the iteration started.
 */
#include "tests/support/ShiftInvertEigen.h"

#include <Eigen/SparseCholesky>
#include <Spectra/SymGEigsShiftSolver.h>

#include <algorithm>

namespace TestSupport {

namespace {

// y = (K - sigma M)^-1 x by one SimplicialLDLT factorisation per shift.
class CLdltShiftSolve {
 public:
  using Scalar = double;
  // Keeps references only, so both arguments must outlive this object.
  CLdltShiftSolve(const Eigen::SparseMatrix<double>& k_in, const Eigen::VectorXd& mass_in)
      : k(k_in), mass(mass_in) {}
  Eigen::Index rows() const { return k.rows(); }
  Eigen::Index cols() const { return k.cols(); }
  void set_shift(double sigma) {
    Eigen::SparseMatrix<double> shifted = k;
    // Works on a copy, leaving K intact for another shift. coeffRef inserts a diagonal entry where
    // K stores none.
    for (Eigen::Index i = 0; i < k.rows(); ++i) shifted.coeffRef(i, i) -= sigma * mass[i];
    ldlt.compute(shifted);
  }
  void perform_op(const double* x_in, double* y_out) {
    Eigen::Map<const Eigen::VectorXd> x(x_in, k.rows());
    Eigen::Map<Eigen::VectorXd> y(y_out, k.rows());
    y = ldlt.solve(x);
    // Counts operator applications, the main cost after the factorisation.
    ++solves;
  }
  bool Factored() const { return ldlt.info() == Eigen::Success; }
  long solves = 0;

 private:
  const Eigen::SparseMatrix<double>& k;
  const Eigen::VectorXd& mass;
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt;
};

// y = M x and the M inner product of the generalized problem.
class CDiagonalProduct {
 public:
  using Scalar = double;
  explicit CDiagonalProduct(const Eigen::VectorXd& mass_in) : mass(mass_in) {}
  Eigen::Index rows() const { return mass.size(); }
  Eigen::Index cols() const { return mass.size(); }
  void perform_op(const double* x_in, double* y_out) const {
    for (Eigen::Index i = 0; i < mass.size(); ++i) y_out[i] = mass[i] * x_in[i];
  }

 private:
  const Eigen::VectorXd& mass;
};

}  // namespace

CShiftInvertResult ShiftInvertEigenvalues(const Eigen::SparseMatrix<double>& k, const Eigen::VectorXd& mass,
                                          int count, double sigma, double tol, int ncv) {
  CLdltShiftSolve op(k, mass);
  CDiagonalProduct bop(mass);
  // By default count 5 gives max(11, 20) = 20 and count 12 gives 25; the next line caps the basis
  // at the matrix size.
  if (ncv <= 0) ncv = std::max(2 * count + 1, 20);
  ncv = std::min<int>(ncv, static_cast<int>(k.rows()));
  Spectra::SymGEigsShiftSolver<CLdltShiftSolve, CDiagonalProduct, Spectra::GEigsMode::ShiftInvert> eigs(
      op, bop, count, ncv, sigma);
  CShiftInvertResult result;
  // The default result goes back when the factorisation failed.
  if (!op.Factored()) return result;
  eigs.init();
  // The largest magnitudes of 1 / (lambda - sigma) belong to the eigenvalues closest to sigma: at
  // sigma 0, 4 and 100 become 0.25 and 0.01, so 4 is found first. The last argument orders the
  // eigenvalues ascending.
  eigs.compute(Spectra::SortRule::LargestMagn, 1000, tol, Spectra::SortRule::SmallestAlge);
  result.converged = eigs.info() == Spectra::CompInfo::Successful;
  result.iterations = eigs.num_iterations();
  result.solves = op.solves;
  // Eigenvalues are copied only on convergence, while the counters are filled in either case.
  if (result.converged) {
    const Eigen::VectorXd values = eigs.eigenvalues();
    result.eigenvalues.assign(values.data(), values.data() + values.size());
  }
  return result;
}

}  // namespace TestSupport
