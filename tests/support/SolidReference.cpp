/*
 * Turns the program's assembled block matrices into plain Eigen matrices, so that other solvers
 * can check its eigenvalues. AssembleRawProblem assembles a fresh system from a built pipeline and
 * RawProblemOf flattens it, adding the six rigid modes. The mass ends up either in the vector m
 * (lumped) or in the sparse matrix mass (consistent), and MassMatrixOf hides that difference from
 * the dense solver.
 */
#include "tests/support/SolidReference.h"

#include <cmath>
#include <vector>

#include <Eigen/Eigenvalues>

#include "analysis/solid/LinearSolid3DEigen.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "tests/support/ScalarEntries.h"
#include "tests/support/SilenceStdout.h"

namespace TestSupport {

// Segments are laid end to end in one scalar numbering, three degrees of freedom per node, and the
// matrices, the lumped mass and the rigid modes all use it.
CRawEigenProblem RawProblemOf(const Fem::Ls::CLinearSystem_Eigen& ls, Fem::Field::CFieldWorld& world,
                              unsigned id_field) {
  const LsSol::CLinearSystem& system = ls.SolverSystem();
  const int nseg = system.SegmentCount();
  std::vector<int> first_dof(nseg + 1, 0);
  // Running offsets: segments of 4 and 2 nodes give 0, 12, 18, the last being n.
  for (int iseg = 0; iseg < nseg; ++iseg) first_dof[iseg + 1] = first_dof[iseg] + 3 * system.Segment(iseg).nblk;
  const int n = first_dof[nseg];
  std::vector<Eigen::Triplet<double>> triplets;
  for (int r = 0; r < nseg; ++r) {
    for (const ScalarEntry& e : ScalarEntries(*system.DiagonalMatrixPtr(r), true)) {
      triplets.emplace_back(first_dof[r] + e.row, first_dof[r] + e.col, e.value);
    }
    for (int c = 0; c < nseg; ++c) {
      // A null coupling means the two segments share no block, so nothing is added.
      const MatVec::CMat_BlkCrs* coupling = c == r ? nullptr : system.OffDiagonalMatrixPtr(r, c);
      if (coupling == nullptr) continue;
      for (int g = 0; g < coupling->NBlkRow(); ++g) {
        for (unsigned q = coupling->RowPtr()[g]; q < coupling->RowPtr()[g + 1]; ++q) {
          const double* blk = coupling->BlockVal(static_cast<int>(q));
          for (int i = 0; i < 9; ++i) {
            if (blk[i] == 0.0) continue;
            // Blocks are read row by row: entry i = 5 is row 1, column 2 of its 3 x 3 block.
            triplets.emplace_back(first_dof[r] + 3 * g + i / 3, first_dof[c] + 3 * coupling->ColInd()[q] + i % 3,
                                  blk[i]);
          }
        }
      }
    }
  }
  CRawEigenProblem out;
  out.k.resize(n, n);
  out.k.setFromTriplets(triplets.begin(), triplets.end());
  out.k.makeCompressed();
  // The same walk as for the stiffness, over the consistent mass and its couplings.
  if (ls.HasConsistentMass()) {
    std::vector<Eigen::Triplet<double>> mass_triplets;
    for (int r = 0; r < nseg; ++r) {
      for (const ScalarEntry& e : ScalarEntries(*ls.ConsistentMass(r), true)) {
        mass_triplets.emplace_back(first_dof[r] + e.row, first_dof[r] + e.col, e.value);
      }
      for (int c = 0; c < nseg; ++c) {
        const MatVec::CMat_BlkCrs* coupling = ls.ConsistentMassCoupling(r, c);
        if (coupling == nullptr) continue;
        for (int g = 0; g < coupling->NBlkRow(); ++g) {
          for (unsigned q = coupling->RowPtr()[g]; q < coupling->RowPtr()[g + 1]; ++q) {
            const double* blk = coupling->BlockVal(static_cast<int>(q));
            for (int i = 0; i < 9; ++i) {
              if (blk[i] == 0.0) continue;
              mass_triplets.emplace_back(first_dof[r] + 3 * g + i / 3, first_dof[c] + 3 * coupling->ColInd()[q] + i % 3,
                                         blk[i]);
            }
          }
        }
      }
    }
    out.mass.resize(n, n);
    out.mass.setFromTriplets(mass_triplets.begin(), mass_triplets.end());
    out.mass.makeCompressed();
  } else {
    // mass stays empty here, which is how MassMatrixOf recognises a lumped problem. StandardForm
    // reads m, so it needs this branch.
    out.m.resize(n);
  }
  out.rigid = Eigen::MatrixXd::Zero(n, 6);
  const Fem::Field::CField& field = world.GetField(id_field);
  for (int iseg = 0; iseg < nseg; ++iseg) {
    if (!ls.HasConsistentMass()) {
      const MatVec::CDiaMat_Blk& m = *ls.MassMatrix(iseg);
      for (int i = 0; i < first_dof[iseg + 1] - first_dof[iseg]; ++i) {
        // For example, i = 5 is component 2 of node 1 and reads index 17, the last entry of the
        // second block.
        out.m[first_dof[iseg] + i] = m.Val()[i * 3 + i % 3];  // diagonal of the 3 x 3 node blocks
      }
    }
    const auto kind = static_cast<Fem::Field::NodeConfig>(ls.FieldSegments()[iseg].node_kind);
    const Fem::Field::CNodeSegment coords = field.NodeSegmentView(kind, false, world, Fem::Field::VALUE);
    for (int node = 0; node < system.Segment(iseg).nblk; ++node) {
      double x[3];
      coords.GetValues(node, x);
      const Eigen::Vector3d pos(x[0], x[1], x[2]);
      for (int mode = 0; mode < 6; ++mode) {
        // Modes 0 to 2 are unit translations, 3 to 5 are axis cross position: mode 3 gives (0, -z,
        // y). The columns are not normalised. The explicit Vector3d conversions give both branches
        // of the conditional one type.
        out.rigid.block<3, 1>(first_dof[iseg] + 3 * node, mode) =
            mode < 3 ? Eigen::Vector3d(Eigen::Vector3d::Unit(mode))
                     : Eigen::Vector3d(Eigen::Vector3d::Unit(mode - 3).cross(pos));
      }
    }
  }
  return out;
}

// Assembles into a local system and leaves the pipeline's own matrices out of it. The inner scope
// restores standard output before the flattening.
CRawEigenProblem AssembleRawProblem(Solid::CSolidEigenPipeline& p) {
  Fem::Ls::CLinearSystem_Eigen raw;
  {
    CSilenceStdout quiet;
    // Chosen ahead of the pattern and the assembly; RawProblemOf later branches on it.
    raw.SetConsistentMass(Solid::UsesConsistentMass(p.settings));
    raw.AddFieldPattern(p.id_field_mode, p.world);
    raw.BeginAssembly();
    Fem::Eqn::AssembleLinearSolid3DEigen(raw, p.settings.lame_lambda, p.settings.lame_mu, p.settings.density, p.world,
                                         p.id_field_mode, nullptr, Solid::ElasticityOf(p.settings));
    raw.EndAssembly();
  }
  return RawProblemOf(raw, p.world, p.id_field_mode);
}

Eigen::SparseMatrix<double> MassMatrixOf(const CRawEigenProblem& problem) {
  if (problem.mass.rows() > 0) return problem.mass;
  Eigen::SparseMatrix<double> m(problem.m.size(), problem.m.size());
  std::vector<Eigen::Triplet<double>> diagonal;
  for (Eigen::Index i = 0; i < problem.m.size(); ++i) diagonal.emplace_back(i, i, problem.m[i]);
  m.setFromTriplets(diagonal.begin(), diagonal.end());
  return m;
}

// Returns the whole spectrum in ascending order, rigid modes included. It makes dense n x n
// copies, so it suits small meshes only, and the mass must be positive definite for Eigen's
// Cholesky step.
Eigen::VectorXd DenseGeneralizedEigenvalues(const CRawEigenProblem& problem) {
  const Eigen::MatrixXd k(problem.k);
  const Eigen::MatrixXd m(MassMatrixOf(problem));
  Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(k, m, Eigen::EigenvaluesOnly);
  return solver.eigenvalues();
}

// A negative lambda gives NaN, which rounding can cause for a rigid mode near zero.
double FrequencyOf(double lambda) { return std::sqrt(lambda) * Solid::kFrequencyFactor; }

}  // namespace TestSupport
