#ifndef TARNWICK_TESTS_SUPPORT_SOLIDREFERENCE_H
#define TARNWICK_TESTS_SUPPORT_SOLIDREFERENCE_H

// Independent references for the bar's eigenproblem: the unshifted, unscaled
// K and lumped M of a pipeline's current mesh as Eigen objects, and the
// lowest elastic eigenvalue of K u = lambda M u from a dense generalized
// solver. Test and benchmark use only.
#include <Eigen/Dense>
#include <Eigen/SparseCore>

namespace Solid {
class CSolidEigenPipeline;
}
namespace Fem {
namespace Field {
class CFieldWorld;
}  // namespace Field
namespace Ls {
class CLinearSystem_Eigen;
}  // namespace Ls
}  // namespace Fem

namespace TestSupport {

// Unknowns in the eigen system's segment order (for 10-node elements the
// edge nodes, then the corners), three per node.
struct CRawEigenProblem {
  Eigen::SparseMatrix<double> k;     // stiffness, n x n (n = 3 x nodes)
  Eigen::VectorXd m;                 // lumped mass diagonal, n entries (empty with consistent mass)
  Eigen::SparseMatrix<double> mass;  // consistent mass, n x n (0 x 0 with lumped mass)
  // The six rigid-body modes at the nodes, n x 6: x, y, z translation,
  // rotation about x, y, z (omega x p at the node's coordinates p).
  Eigen::MatrixXd rigid;
};

// K (square and coupling matrices of every segment), M and the rigid modes of
// an eigen system holding field id_field's assembled, unscaled values.
CRawEigenProblem RawProblemOf(const Fem::Ls::CLinearSystem_Eigen& ls, Fem::Field::CFieldWorld& world,
                              unsigned id_field);

// Assembles K and M of the pipeline's mode field on its current mesh into a
// separate eigen system (the pipeline's own system is left alone), with the
// rigid modes at the current coordinates, and with the pipeline's mass
// (consistent where its settings use it), material and density.
CRawEigenProblem AssembleRawProblem(Solid::CSolidEigenPipeline& pipeline);

// The mass matrix of the raw problem, either kind, as a sparse matrix.
Eigen::SparseMatrix<double> MassMatrixOf(const CRawEigenProblem& problem);

// All eigenvalues of K u = lambda M u, ascending, from a dense generalized
// symmetric solver. O(n^3): meant for the small meshes.
Eigen::VectorXd DenseGeneralizedEigenvalues(const CRawEigenProblem& problem);

// The frequency in hertz of eigenvalue lambda, as the program converts it.
double FrequencyOf(double lambda);

}  // namespace TestSupport

#endif
