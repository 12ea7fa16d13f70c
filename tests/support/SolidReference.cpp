#include "tests/support/SolidReference.h"

#include <cmath>
#include <vector>

#include <Eigen/Eigenvalues>

#include "analysis/solid/LinearSolid3DEigen.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "tests/support/EigenSparse.h"
#include "tests/support/SilenceStdout.h"

namespace TestSupport {

CRawEigenProblem AssembleRawProblem(Solid::CSolidEigenPipeline& p) {
  Fem::Ls::CLinearSystem_Eigen raw;
  {
    CSilenceStdout quiet;
    raw.AddFieldPattern(p.id_field_mode, p.world);
    raw.BeginAssembly();
    Fem::Eqn::AssembleLinearSolid3DEigen(raw, Solid::kLameLambda, Solid::kLameMu, Solid::kDensity, p.world,
                                         p.id_field_mode);
    raw.EndAssembly();
  }
  const MatVec::CMatDia_BlkCrs& k = *raw.SolverSystem().DiagonalMatrixPtr(0);
  const int n = k.NBlkRow() * k.LenRow();
  CRawEigenProblem out;
  out.k = ToEigenSparse(k);
  const MatVec::CDiaMat_Blk& m = *raw.FirstMassMatrix();
  out.m.resize(n);
  for (int i = 0; i < n; ++i) out.m[i] = m.Val()[i * 3 + i % 3];  // diagonal of the 3 x 3 node blocks
  const Fem::Field::CNodeSegment coords = p.world.GetField(p.id_field_coord).NodeSegmentView(
      Fem::Field::CORNER, false, p.world, Fem::Field::VALUE);
  out.rigid = Eigen::MatrixXd::Zero(n, 6);
  for (int node = 0; node < n / 3; ++node) {
    double x[3];
    coords.GetValues(node, x);
    const Eigen::Vector3d pos(x[0], x[1], x[2]);
    for (int mode = 0; mode < 6; ++mode) {
      out.rigid.block<3, 1>(3 * node, mode) =
          mode < 3 ? Eigen::Vector3d(Eigen::Vector3d::Unit(mode))
                   : Eigen::Vector3d(Eigen::Vector3d::Unit(mode - 3).cross(pos));
    }
  }
  return out;
}

Eigen::VectorXd DenseGeneralizedEigenvalues(const CRawEigenProblem& problem) {
  const Eigen::MatrixXd k(problem.k);
  const Eigen::MatrixXd m = problem.m.asDiagonal();
  Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(k, m, Eigen::EigenvaluesOnly);
  return solver.eigenvalues();
}

double FrequencyOf(double lambda) { return std::sqrt(lambda) * Solid::kFrequencyFactor; }

}  // namespace TestSupport
