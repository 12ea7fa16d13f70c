/*
 * Converts the assembled stiffness and lumped mass into Eigen objects and solves the generalized
 * eigenproblem densely. The stiffness and mass must number their unknowns alike, block * length +
 * component, which both conversions do.
 */
#include "tests/support/ReferenceEigen.h"

#include <Eigen/Dense>

#include <cassert>

#include "tests/support/ScalarEntries.h"

namespace TestSupport {

Eigen::SparseMatrix<double> ToEigenSparse(const MatVec::CMatDia_BlkCrs& m) {
  const std::vector<ScalarEntry> entries = ScalarEntries(m, true);
  std::vector<Eigen::Triplet<double>> triplets;
  triplets.reserve(entries.size());
  for (const ScalarEntry& e : entries) triplets.emplace_back(e.row, e.col, e.value);
  // Sized from the block counts, so a row whose entries are all zero still keeps its place.
  const int n = m.NBlkRow() * m.LenRow();
  Eigen::SparseMatrix<double> a(n, n);
  a.setFromTriplets(triplets.begin(), triplets.end());
  a.makeCompressed();
  return a;
}

Eigen::VectorXd LumpedMassDiagonal(const MatVec::CDiaMat_Blk& mass) {
  const int len = mass.Len();
  Eigen::VectorXd d(static_cast<Eigen::Index>(mass.NBlk()) * len);
  for (unsigned i = 0; i < mass.NBlk(); ++i) {
    const double* block = mass.Val() + static_cast<size_t>(i) * len * len;
    for (int r = 0; r < len; ++r) {
      // With NDEBUG defined this check vanishes and off-diagonal values are simply not read.
      for (int c = 0; c < len; ++c) assert((r == c || block[r * len + c] == 0.0) && "lumped mass only");
      d[i * len + r] = block[r * len + r];
    }
  }
  return d;
}

std::vector<double> DenseGeneralizedEigenvalues(const Eigen::SparseMatrix<double>& k,
                                                const Eigen::VectorXd& mass, int count) {
  const Eigen::MatrixXd kd = Eigen::MatrixXd(k);
  const Eigen::MatrixXd md = mass.asDiagonal();
  // Eigen factors the mass matrix by Cholesky, so every mass entry must be positive. It returns
  // the eigenvalues in ascending order.
  Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(kd, md, Eigen::EigenvaluesOnly);
  assert(solver.info() == Eigen::Success);
  std::vector<double> values;
  // A count above the system size yields just the eigenvalues there are.
  for (int i = 0; i < count && i < solver.eigenvalues().size(); ++i) values.push_back(solver.eigenvalues()[i]);
  return values;
}

}  // namespace TestSupport
