#ifndef TARNWICK_LINSYS_SOLVERVECTORIDS_H
#define TARNWICK_LINSYS_SOLVERVECTORIDS_H

namespace LsSol {

// The temporaries (ids >= 0 of ILinearSystem_Sol) the solvers and the bar's
// eigen solve give a fixed job, in one table so that no two users collide.
// -1 and -2 are the residual and the update (kIdResidual, kIdUpdate).
enum ESolverVectorId : int {
  kIdPcgDirection = 0,       // RunPCG: the search direction p
  kIdPcgPreconditioned = 1,  // RunPCG: z = M^-1 r, and A p
  kIdInverseIterate = 2,     // SolveMinEigen_Deflated: the iterate x of a step
  kIdFirstFactorRigid = 3,   // 3..8: the rigid modes the Cholesky factor was made with
  kIdFirstRigid = 10,        // 10..15: the current rigid modes (the deflation vectors)
  kRigidVectorCount = 6,     // x, y, z translation; rotation about x, y, z
  kIdFirstRigidMass = 16,    // 16..21: M times the current rigid modes (consistent mass)
  kSolverVectorCount = 22,   // temporaries the bar's eigen system makes
};
static_assert(kIdFirstFactorRigid > kIdInverseIterate, "the factor's rigid modes overlap the work vectors");
static_assert(kIdFirstFactorRigid + kRigidVectorCount <= kIdFirstRigid, "the two sets of rigid modes overlap");
static_assert(kIdFirstRigid + kRigidVectorCount <= kIdFirstRigidMass, "the rigid modes overlap their mass images");
static_assert(kIdFirstRigidMass + kRigidVectorCount <= kSolverVectorCount, "the rigid modes need their temporaries");

}  // namespace LsSol

#endif
