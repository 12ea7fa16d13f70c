#ifndef TARNWICK_LINSYS_SMALLEIGEN_H
#define TARNWICK_LINSYS_SMALLEIGEN_H

#include <vector>

// Eigenpairs of the small dense symmetric problems of a Rayleigh-Ritz step
// (n up to a few dozen). Matrices are n x n, row-major.

namespace LsSol {

// a = V diag(values) V^T by cyclic Jacobi rotations: values ascending, column k
// of vectors (vectors[i * n + k]) the unit eigenvector of values[k]. Only the
// symmetric part of a is used.
void SymmetricEigen(int n, std::vector<double> a, std::vector<double>& values, std::vector<double>& vectors);

// h s = mu g s with g symmetric positive definite: mu ascending, the columns of
// vectors g-orthonormal (S^T g S = I). False, outputs untouched, when g is not
// positive definite to working precision (a pivot below 1e-13 of its diagonal
// entry) or an entry is not finite.
bool GeneralizedSymmetricEigen(int n, const std::vector<double>& h, const std::vector<double>& g,
                               std::vector<double>& values, std::vector<double>& vectors);

}  // namespace LsSol

#endif
