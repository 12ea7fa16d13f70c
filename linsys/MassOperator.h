#ifndef TARNWICK_LINSYS_MASSOPERATOR_H
#define TARNWICK_LINSYS_MASSOPERATOR_H

namespace LsSol {

// The mass matrix M of a generalized eigenproblem K x = lambda M x whose K
// (or K - sigma M) is the matrix of a CLinearSystem: the product with M on
// that system's vectors, named by id as in ILinearSystem_Sol. M must be
// symmetric positive definite; the solvers of the generalized problem then
// work in the M-inner product (x, M y).
class IMassOperator {
 public:
  virtual ~IMassOperator() = default;
  // Vector iv_y <- M * vector iv_x (distinct ids of the system's vectors).
  // False, vector iv_y unchanged, when the ids are the same.
  virtual bool MultiplyMass(int iv_x, int iv_y) = 0;
};

}  // namespace LsSol

#endif
