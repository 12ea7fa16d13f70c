#ifndef TARNWICK_TESTS_SUPPORT_EIGENSPARSE_H
#define TARNWICK_TESTS_SUPPORT_EIGENSPARSE_H

#include <Eigen/SparseCore>

#include "matvec/MatDia_BlkCrs.h"

namespace TestSupport {

// The fixed-length block matrix as a scalar sparse matrix (both triangles,
// exact zeros left out), read back from its blocks so that a reference solver
// sees exactly the program's entries.
Eigen::SparseMatrix<double> ToEigenSparse(const MatVec::CMatDia_BlkCrs& m);

}  // namespace TestSupport

#endif
