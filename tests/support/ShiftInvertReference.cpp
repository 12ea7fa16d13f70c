#include "tests/support/ShiftInvertReference.h"

#include <Spectra/MatOp/SparseSymMatProd.h>
#include <Spectra/SymEigsShiftSolver.h>
#include <Spectra/SymGEigsShiftSolver.h>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <limits>

namespace TestSupport {

namespace {

// y = P (K^ - sigma I)^-1 P x, P the projection off the rigid modes, through
// Eigen's SimplicialLDLT: the operation Spectra's shift-invert mode asks for.
class CShiftInvertLDLT {
 public:
  using Scalar = double;
  explicit CShiftInvertLDLT(const CStandardProblem& problem_in) : problem(problem_in) {}
  Eigen::Index rows() const { return problem.khat.rows(); }
  Eigen::Index cols() const { return problem.khat.cols(); }
  void set_shift(const double& sigma) {
    Eigen::SparseMatrix<double> id(rows(), cols());
    id.setIdentity();
    ldlt.compute(problem.khat - sigma * id);
  }
  void perform_op(const double* x_in, double* y_out) const {
    const Eigen::Map<const Eigen::VectorXd> x(x_in, rows());
    Eigen::Map<Eigen::VectorXd> y(y_out, rows());
    // Subtracting R (R^T x) removes the rigid part only because the columns of R are orthonormal.
    // Projecting before and after the solve keeps the operator symmetric, as Lanczos requires, and
    // clears rigid parts that round-off brings back.
    const Eigen::VectorXd px = x - problem.rigid * (problem.rigid.transpose() * x);
    y = ldlt.solve(px);
    y -= problem.rigid * (problem.rigid.transpose() * y);
  }

 private:
  const CStandardProblem& problem;
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt;
};

// y = P (K - sigma M)^-1 x, P = I - Q Q^T M the M-orthogonal projection off
// the rigid modes Q (M-orthonormal): what Spectra's generalized shift-invert
// mode applies after its own product with M.
class CGeneralizedShiftInvertLDLT {
 public:
  using Scalar = double;
  CGeneralizedShiftInvertLDLT(const Eigen::SparseMatrix<double>& k_in, const Eigen::SparseMatrix<double>& m_in,
                              const Eigen::MatrixXd& rigid)
      : k(k_in), m(m_in) {
    // Q = R C^-T with M-Gram matrix R^T M R = C C^T: M-orthonormal columns.
    const Eigen::MatrixXd gram = rigid.transpose() * (m * rigid);
    const Eigen::LLT<Eigen::MatrixXd> llt(gram);
    q = llt.matrixU().solve<Eigen::OnTheRight>(rigid);
    mq = m * q;
  }
  Eigen::Index rows() const { return k.rows(); }
  Eigen::Index cols() const { return k.cols(); }
  void set_shift(const double& sigma) { ldlt.compute(k - sigma * m); }
  void perform_op(const double* x_in, double* y_out) const {
    const Eigen::Map<const Eigen::VectorXd> x(x_in, rows());
    Eigen::Map<Eigen::VectorXd> y(y_out, rows());
    y = ldlt.solve(x);
    y -= q * (mq.transpose() * y);
  }

 private:
  const Eigen::SparseMatrix<double>& k;
  const Eigen::SparseMatrix<double>& m;
  Eigen::MatrixXd q;
  Eigen::MatrixXd mq;
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt;
};

}  // namespace

Eigen::VectorXd SpectraGeneralizedLowestElastics(const CRawEigenProblem& raw, int nev, double sigma) {
  const Eigen::SparseMatrix<double> m = MassMatrixOf(raw);
  CGeneralizedShiftInvertLDLT op(raw.k, m, raw.rigid);
  using BOp = Spectra::SparseSymMatProd<double, Eigen::Lower>;
  BOp bop(m);
  Spectra::SymGEigsShiftSolver<CGeneralizedShiftInvertLDLT, BOp, Spectra::GEigsMode::ShiftInvert> eigs(
      op, bop, nev, std::max(8, 2 * nev + 4), sigma);
  eigs.init();
  eigs.compute(Spectra::SortRule::LargestMagn, 1000, 1e-10);
  if (eigs.info() != Spectra::CompInfo::Successful) {
    return Eigen::VectorXd::Constant(nev, std::numeric_limits<double>::quiet_NaN());
  }
  Eigen::VectorXd values = eigs.eigenvalues();
  std::sort(values.data(), values.data() + values.size());
  return values;
}

CStandardProblem StandardForm(const CRawEigenProblem& raw) {
  CStandardProblem out;
  // Each mass must be positive. With masses of 4 at both ends, d is 0.5 and a stiffness entry of 8
  // becomes 2.
  const Eigen::VectorXd d = raw.m.cwiseSqrt().cwiseInverse();
  out.khat = d.asDiagonal() * raw.k * d.asDiagonal();
  // With u = D y, a mode u of the raw problem becomes y = M^1/2 u.
  const Eigen::MatrixXd scaled = raw.m.cwiseSqrt().asDiagonal() * raw.rigid;
  // Multiplying Q by an n x 6 identity keeps just its first six columns, which span the scaled
  // modes.
  out.rigid = Eigen::HouseholderQR<Eigen::MatrixXd>(scaled).householderQ() * Eigen::MatrixXd::Identity(raw.m.size(), 6);
  return out;
}

namespace {

// The nev eigenvalues nearest the shift off the rigid modes, ascending; NaN
// when Spectra fails.
Eigen::VectorXd NearestElastics(const CStandardProblem& problem, int nev, double tol) {
  CShiftInvertLDLT op(problem);
  Spectra::SymEigsShiftSolver<CShiftInvertLDLT> eigs(op, nev, std::max(8, 2 * nev + 4), kShiftInvertSigma);
  eigs.init();
  // The sort rule applies to 1 / (lambda - sigma), so the largest magnitudes belong to the
  // eigenvalues nearest sigma: lambda = 1e-3 with sigma = -1e-3 gives 500. Projected rigid modes
  // give 0 and rank last.
  eigs.compute(Spectra::SortRule::LargestMagn, 1000, tol);
  if (eigs.info() != Spectra::CompInfo::Successful) {
    return Eigen::VectorXd::Constant(nev, std::numeric_limits<double>::quiet_NaN());
  }
  Eigen::VectorXd values = eigs.eigenvalues();
  std::sort(values.data(), values.data() + values.size());
  return values;
}

}  // namespace

double SpectraLowestElastic(const CStandardProblem& problem, double tol) { return NearestElastics(problem, 1, tol)[0]; }

Eigen::VectorXd SpectraLowestElastics(const CStandardProblem& problem, int nev) {
  return NearestElastics(problem, nev, 1e-10);
}

}  // namespace TestSupport
