#include "tests/support/ShiftInvertReference.h"

#include <algorithm>
#include <limits>

#include <Eigen/SparseCholesky>
#include <Spectra/SymEigsShiftSolver.h>

namespace TestSupport {

CStandardProblem StandardForm(const CRawEigenProblem& raw) {
  CStandardProblem out;
  const Eigen::VectorXd d = raw.m.cwiseSqrt().cwiseInverse();
  out.khat = d.asDiagonal() * raw.k * d.asDiagonal();
  const Eigen::MatrixXd scaled = raw.m.cwiseSqrt().asDiagonal() * raw.rigid;
  out.rigid = Eigen::HouseholderQR<Eigen::MatrixXd>(scaled).householderQ() * Eigen::MatrixXd::Identity(raw.m.size(), 6);
  return out;
}


namespace {

// y = P (K^ - sigma I)^-1 P x, P the projection off the rigid modes, through
// Eigen's SimplicialLDLT: the operation Spectra's shift-invert mode asks for.
// The six-fold null space would otherwise be found one copy at a time
// (Lanczos sees one vector per eigenvalue), mixing higher modes into the
// nearest seven.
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
    const Eigen::VectorXd px = x - problem.rigid * (problem.rigid.transpose() * x);
    y = ldlt.solve(px);
    y -= problem.rigid * (problem.rigid.transpose() * y);
  }

 private:
  const CStandardProblem& problem;
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt;
};

}  // namespace

// The nev lowest elastic eigenvalues, ascending (the ones nearest sigma off
// the rigid modes). NaN when Spectra fails.
Eigen::VectorXd SpectraLowestElastics(const CStandardProblem& problem, int nev) {
  CShiftInvertLDLT op(problem);
  Spectra::SymEigsShiftSolver<CShiftInvertLDLT> eigs(op, nev, std::max(8, 2 * nev + 4), kShiftInvertSigma);
  eigs.init();
  eigs.compute(Spectra::SortRule::LargestMagn);
  if (eigs.info() != Spectra::CompInfo::Successful) {
    return Eigen::VectorXd::Constant(nev, std::numeric_limits<double>::quiet_NaN());
  }
  Eigen::VectorXd values = eigs.eigenvalues();
  std::sort(values.data(), values.data() + nev);
  return values;
}

double SpectraLowestElastic(const CStandardProblem& problem) { return SpectraLowestElastics(problem, 1)[0]; }

}  // namespace TestSupport
