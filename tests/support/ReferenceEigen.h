#ifndef TARNWICK_TESTS_SUPPORT_REFERENCEEIGEN_H
#define TARNWICK_TESTS_SUPPORT_REFERENCEEIGEN_H

#include <Eigen/SparseCore>

#include <vector>

#include "matvec/DiaMat_Blk.h"
#include "matvec/MatDia_BlkCrs.h"

// Independent reference solvers for K u = lambda M u with a lumped (diagonal)
// M, for tests and benchmarks: they read the assembled matrices and nothing
// else of the program.
namespace TestSupport {

// The fixed-length block matrix as a scalar sparse matrix (both triangles,
// exact zeros left out).
Eigen::SparseMatrix<double> ToEigenSparse(const MatVec::CMatDia_BlkCrs& m);

// The diagonal of a lumped mass matrix, one entry per degree of freedom (its
// blocks must be diagonal: assert).
Eigen::VectorXd LumpedMassDiagonal(const MatVec::CDiaMat_Blk& mass);

// The `count` smallest eigenvalues of K u = lambda M u, ascending, by the
// dense generalized symmetric solver (O(n^3): small systems only).
std::vector<double> DenseGeneralizedEigenvalues(const Eigen::SparseMatrix<double>& k,
                                                const Eigen::VectorXd& mass, int count);

}  // namespace TestSupport

#endif
