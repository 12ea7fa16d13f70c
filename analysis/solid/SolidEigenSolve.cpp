#include "analysis/solid/SolidEigenSolve.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "analysis/solid/LinearSolid3DEigen.h"
#include "analysis/solid/Messages.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "linsys/Preconditioner.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace Solid {

namespace {

// Every segment of the update vector is finite.
bool UpdateIsFinite(LsSol::CLinearSystem& system) {
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) {
    const MatVec::CVector_Blk& v = system.UpdateVector(iseg);
    for (int k = 0; k < v.Size(); ++k) {
      if (!std::isfinite(v[k])) return false;
    }
  }
  return true;
}

}  // namespace

double DiagonalMedian(const Fem::Ls::CLinearSystem_Eigen& ls, std::vector<double>* scratch) {
  std::vector<double> own;
  std::vector<double>& diagonal = scratch != nullptr ? *scratch : own;
  diagonal.clear();
  const LsSol::CLinearSystem& system = ls.SolverSystem();
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) {
    const MatVec::CMatDia_BlkCrs* k = system.DiagonalMatrixPtr(iseg);
    const MatVec::CMatDia_BlkCrs* m = ls.ConsistentMass(iseg);
    if (ls.HasConsistentMass()) {
      // K_ii / M_ii: what D K D's diagonal is for a diagonal M.
      if (k == nullptr || m == nullptr || !k->HasValues() || !m->HasValues()) continue;
      const int len = k->Len();
      for (int iblk = 0; iblk < k->NBlkRow(); ++iblk) {
        const double* dk = k->DiaBlock(iblk);
        const double* dm = m->DiaBlock(iblk);
        for (int i = 0; i < len; ++i) diagonal.push_back(dk[i * len + i] / dm[i * len + i]);
      }
      continue;
    }
    if (k == nullptr || ls.MassMatrix(iseg) == nullptr || !k->HasValues()) continue;
    const int len = k->Len();
    for (int iblk = 0; iblk < k->NBlkRow(); ++iblk) {
      const double* d = k->DiaBlock(iblk);
      for (int i = 0; i < len; ++i) diagonal.push_back(d[i * len + i]);
    }
  }
  if (diagonal.empty()) return 0.0;
  const auto middle = diagonal.begin() + diagonal.size() / 2;
  std::nth_element(diagonal.begin(), middle, diagonal.end());
  return *middle;
}

double ShiftForDiagonalMedian(double median) {
  if (!(median > 0.0) || !std::isfinite(median)) return kShift;
  // The nearest power of four, so that the bins are centred on the reference.
  const long power = std::lround(0.5 * std::log2(median / kShiftReferenceMedian));
  return std::ldexp(kShift, static_cast<int>(2 * power));
}

double FrequencyOfEstimate(double estimate, double shift) { return std::sqrt(estimate + shift) * kFrequencyFactor; }

std::vector<int> RigidMassIds(const std::vector<int>& deflation_ids) {
  std::vector<int> ids;
  for (size_t i = 0; i < deflation_ids.size(); ++i) ids.push_back(kFirstRigidMassVectorId + static_cast<int>(i));
  return ids;
}

bool IsUsableEigenSystem(const Fem::Ls::CLinearSystem_Eigen& ls, const std::vector<int>& deflation_ids) {
  if (deflation_ids.size() != static_cast<size_t>(kRigidModeCount)) return false;
  const LsSol::CLinearSystem& system = ls.SolverSystem();
  if (ls.HasConsistentMass()) {
    if (!ls.IsConsistentMassUsable()) return false;
    for (int id : deflation_ids) {
      if (id < 0 || static_cast<unsigned>(id) >= system.GetTmpVectorCount()) return false;
    }
    for (int id : RigidMassIds(deflation_ids)) {
      if (static_cast<unsigned>(id) >= system.GetTmpVectorCount()) return false;
    }
    return true;
  }
  bool any_nodes = false;
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) {
    const MatVec::CDiaMat_Blk* mass = ls.MassMatrix(iseg);
    if (mass == nullptr) return false;  // every unknown of the mode needs its mass
    if (system.DiagonalMatrixPtr(iseg) == nullptr || static_cast<int>(mass->NBlk()) != system.Segment(iseg).nblk) {
      return false;
    }
    const int len = mass->Len();
    const double* m = mass->Val();
    for (unsigned iblk = 0; iblk < mass->NBlk(); ++iblk) {
      for (int i = 0; i < len; ++i) {
        const double d = m[(iblk * len + i) * len + i];
        if (!(d > 0.0) || !std::isfinite(d)) return false;
      }
    }
    if (mass->NBlk() > 0) any_nodes = true;
  }
  if (!any_nodes) return false;
  for (int id : deflation_ids) {
    if (id < 0 || static_cast<unsigned>(id) >= system.GetTmpVectorCount()) return false;
  }
  return true;
}

bool SetValueLinearSystem(Fem::Ls::CLinearSystem_Eigen& ls, const Fem::Field::CFieldWorld& world,
                          unsigned id_field_mode, std::vector<int>& deflation_ids, double& shift, double lame_lambda,
                          double lame_mu, double density, CAssemblyWorkspace* workspace, const double* elasticity) {
  // 1. - 4. Assemble K and the lumped M.
  std::cout << kMsgSetValueLinearSystem << std::endl;
  ls.BeginAssembly();
  Fem::Eqn::AssembleLinearSolid3DEigen(ls, lame_lambda, lame_mu, density, world, id_field_mode,
                                       workspace != nullptr ? &workspace->slots : nullptr, elasticity);
  ls.EndAssembly();

  std::vector<double>* median_scratch = workspace != nullptr ? &workspace->diagonal : nullptr;
  deflation_ids.clear();
  if (ls.SolverSystem().SegmentCount() == 0 || ls.SolverSystem().Segment(0).nblk == 0) return false;
  if (ls.HasConsistentMass()) {
    // 5. - 6. Consistent mass: the generalized problem as it is, with
    //    K - shift M, whose eigenvalues are those of K u = lambda M u minus
    //    shift (shift < 0: the rigid modes become -shift > 0, so the factor is
    //    positive definite, and the elastic modes stay above them).
    if (!ls.IsConsistentMassUsable()) return false;  // an element of no volume, or none
    shift = ShiftForDiagonalMedian(DiagonalMedian(ls, median_scratch));
    ls.ShiftByMass(shift);
  } else {
    // 5. - 6. Scale first, then shift: K~ = D K D - shift I has exactly the
    //    eigenvalues of K u = lambda M u minus shift, so sqrt(lambda~ + shift) is
    //    the iteration's estimate for the unshifted problem. Shifting K before
    //    the scaling would add -shift M^-1 instead, a mode-dependent error.
    if (!ls.ScaleByInverseSqrtMass()) return false;  // a mass that would divide by zero
    shift = ShiftForDiagonalMedian(DiagonalMedian(ls, median_scratch));
    ls.ShiftDiagonal(shift);
  }

  // 7. - 11. The rigid modes at the current coordinates, in the scaled space.
  ls.ResizeTmpVectors(kTmpVectorCount);
  if (!ls.LoadRigidModesFromCoordinates(kFirstRigidVectorId, id_field_mode, world)) {
    for (int i = 0; i < kRigidModeCount; ++i) ls.Scale(0.0, kFirstRigidVectorId + i);
  }
  for (int i = 0; i < kRigidModeCount; ++i) deflation_ids.push_back(kFirstRigidVectorId + i);
  for (int id : deflation_ids) ls.DivideByMassDiagonal(id);  // nothing with consistent mass
  return true;
}

EEigenStepOutcome SolveEigenStep(Fem::Ls::CLinearSystem_Eigen& ls, LsSol::CPreconditioner& prec,
                                 Fem::Field::CFieldWorld& world, unsigned id_field_mode,
                                 const std::vector<int>& deflation_ids, double shift, int n_iter, double& frequency,
                                 CEigenStepReport* report, const LsSol::CInverseIterationSettings& settings) {
  CEigenStepReport local_report;
  CEigenStepReport& out = report != nullptr ? *report : local_report;
  out.Reset();
  if (!IsUsableEigenSystem(ls, deflation_ids) || !world.HasField(id_field_mode)) {
    frequency = std::numeric_limits<double>::quiet_NaN();  // no pitch
    out.outcome = EIGEN_NO_SYSTEM;
    return out.outcome;
  }

  // 1. The last estimate, physical -> scaled space (consistent mass: it stays
  //    physical).
  if (!ls.LoadVectorFromField(LsSol::kIdUpdate, id_field_mode, world, Fem::Field::VALUE)) {
    out.outcome = EIGEN_STEP_FAILED;
    return out.outcome;
  }
  ls.DivideByMassDiagonal(LsSol::kIdUpdate);

  // 2. Inverse iteration on a copy of the step count: of K~, or with
  //    consistent mass shift-invert of (K - shift M, M).
  unsigned n_steps = n_iter < 0 ? 0u : static_cast<unsigned>(n_iter);
  const double estimate =
      ls.HasConsistentMass()
          ? LsSol::SolveMinEigen_Generalized(ls.SolverSystem(), ls, prec, deflation_ids, RigidMassIds(deflation_ids),
                                             n_steps, &out.iteration, settings)
          : LsSol::SolveMinEigen_Deflated(ls.SolverSystem(), prec, deflation_ids, n_steps, &out.iteration, settings);
  if (out.iteration.steps_done == 0 || !std::isfinite(estimate)) {
    out.outcome = EIGEN_STEP_FAILED;
    return out.outcome;
  }

  // 4. Back to physical displacements, checked before anything is published.
  ls.MultiplyByMassMatrix();  // nothing with consistent mass
  ls.Scale(kModeScale, LsSol::kIdUpdate);
  if (!UpdateIsFinite(ls.SolverSystem())) {
    out.outcome = EIGEN_STEP_FAILED;
    return out.outcome;
  }

  // 3., 5. - 7. Publish: the frequency, then the field's values replaced by
  //    1000 M^-1/2 v.
  frequency = FrequencyOfEstimate(estimate, shift);
  Fem::Field::CField& mode = world.GetField(id_field_mode);
  for (int icomp = 0; icomp < 3; ++icomp) mode.SetValue(0.0, icomp, world, false);
  ls.AddUpdateToField(id_field_mode, world, Fem::Field::VALUE);
  out.estimate = estimate;
  out.outcome = out.iteration.failed ? EIGEN_STEP_PARTIAL : EIGEN_STEP_DONE;
  return out.outcome;
}

}  // namespace Solid
