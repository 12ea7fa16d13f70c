#ifndef TARNWICK_ANALYSIS_SOLID_SOLIDEIGENSOLVE_H
#define TARNWICK_ANALYSIS_SOLID_SOLIDEIGENSOLVE_H

#include <array>
#include <vector>

#include "analysis/solid/LinearSolid3DEigen.h"
#include "linsys/Solver.h"
#include "linsys/SolverVectorIds.h"

namespace Fem {
namespace Field {
class CFieldWorld;
}  // namespace Field
namespace Ls {
class CLinearSystem_Eigen;
}  // namespace Ls
}  // namespace Fem

namespace LsSol {
class CPreconditioner;
}  // namespace LsSol

// The numbers of the bar: K u = lambda M u of the free solid, turned into the
// standard problem of K~ = M^-1/2 K M^-1/2 - shift I (lumped mass), or with
// consistent mass solved as it is by shift-invert of K - shift M, the six
// rigid-body modes deflated, the lowest remaining mode found a few
// inverse-iteration steps at a time and its frequency published in hertz.
//
// The state belongs to the caller (the analysis object, a test, a tool): the
// eigen system ls, a preconditioner of it, the field world, the mode and
// rigid-mode field ids, the deflation ids, the shift, the step count and the
// frequency. These two operations only read and write what they are given.
namespace Solid {

// ---- constants of the analysis ----
constexpr double kLameLambda = 864.1975308641973;  // E 1000, nu 0.35
constexpr double kLameMu = 370.3703703703703;
constexpr double kDensity = 1.0;
// K~'s diagonal gets -shift > 0: the free solid's K alone is singular. The
// shift is relative to the matrix, about 2.5e-8 times the median of D K D's
// diagonal (ShiftForDiagonalMedian): large enough for the factor of K~ to be
// far from singular at any scale of the bar, small against its lowest
// elastic eigenvalue. kShift is the shift of a median within a factor 2 of
// kShiftReferenceMedian, as the program's bars have (the initial bar: 266.7
// with linear tetrahedra, 638.5 in the accuracy mode).
constexpr double kShift = -1e-5;
constexpr double kShiftReferenceMedian = 400.0;
// The solver's vectors of the eigen system (LsSol::ESolverVectorId): the
// temporaries made, the six rigid modes (x, y, z translation, rotation about
// x, y, z).
constexpr unsigned kTmpVectorCount = LsSol::kSolverVectorCount;
constexpr int kFirstRigidVectorId = LsSol::kIdFirstRigid;
constexpr int kRigidModeCount = LsSol::kRigidVectorCount;
// With consistent mass: M times the rigid modes, one per deflation vector.
constexpr int kFirstRigidMassVectorId = LsSol::kIdFirstRigidMass;
// Hertz per square root of eigenvalue: 90500 / 6.28.
constexpr double kFrequencyFactor = 14410.828025477706;
// The mode field stores 1000 x the physical mode of the unit scaled eigenvector.
constexpr double kModeScale = 1000.0;

// What SetValueLinearSystem keeps from one call to the next (see there).
struct CAssemblyWorkspace {
  Fem::Eqn::CSolidAssemblySlots slots;  // of the current pattern; Clear() with a new one
  std::vector<double> diagonal;         // DiagonalMedian's scratch
};

// The diagonal shift for a D K D whose diagonal has this median: kShift
// times the power of four nearest to median / kShiftReferenceMedian. Powers
// of four, because a bar scaled by a power of two scales D K D by a power of
// four: its shift keeps exactly the same ratio to the matrix. kShift for a
// median that is not positive and finite.
double ShiftForDiagonalMedian(double median);
// The median of the diagonal entries of the square matrices of ls's segments
// with mass (after the mass scaling: of D K D); with consistent mass the
// median of K_ii / M_ii over those segments. 0 when there are none.
// scratch, when given, holds the diagonal (kept for the next call, so that
// it is not allocated again).
double DiagonalMedian(const Fem::Ls::CLinearSystem_Eigen& ls, std::vector<double>* scratch = nullptr);

// The ids of the deflation vectors' mass images (consistent mass): one per
// deflation vector, kFirstRigidMassVectorId on.
std::vector<int> RigidMassIds(const std::vector<int>& deflation_ids);

// Assembles and transforms, in this order: prints "SetValueLinearSystem";
// zeroes ls; assembles the solid (lame_lambda, lame_mu, density) on
// id_field_mode; EndAssembly; mass-scales (mass <- M^-1/2, K <- D K D);
// shift <- ShiftForDiagonalMedian(DiagonalMedian(ls)) and
// ShiftDiagonal(shift), so that K~ = D K D - shift I and the shift is
// removed exactly in the frequency formula; 16 temporaries; the six rigid
// modes at the mode field's current node coordinates written straight into
// vectors LsSol::kIdFirstRigid.. (Fem::Ls::CLinearSystem_Eigen::
// LoadRigidModesFromCoordinates: the values of the rigid-mode fields'
// expressions, without evaluating them, so that the world's rigid-mode fields
// keep the coordinates of BuildSolidFields), mapped into the scaled space
// (times M^1/2); deflation_ids <- those ids.
// With consistent mass (ls.HasConsistentMass) nothing is scaled: the shift
// is ShiftForDiagonalMedian of the median of K_ii / M_ii, K becomes
// K - shift M (ShiftByMass), and the rigid modes stay physical.
// Returns true when ls holds a usable system. False when it is empty (no
// tetrahedra, no mode field) or a lumped mass (a consistent mass's diagonal)
// is not positive and finite: then nothing is scaled or shifted,
// deflation_ids is emptied, and SolveEigenStep reports EIGEN_NO_SYSTEM.
// lame_lambda, lame_mu and density are the material (the program's by default).
// workspace (optional, the caller's, kept from pass to pass) holds what the
// pass reuses: the element -> matrix-slot maps of the pattern (Fem::Eqn::
// CSolidAssemblySlots; the caller clears them with every new pattern) and the
// scratch of the diagonal median, so that a pass with one allocates nothing
// once it has run on the pattern. elasticity, when given, is a general 6 x 6
// material in place of lame_lambda and lame_mu (ElasticMaterial.h).
bool SetValueLinearSystem(Fem::Ls::CLinearSystem_Eigen& ls, const Fem::Field::CFieldWorld& world,
                          unsigned id_field_mode, std::vector<int>& deflation_ids, double& shift,
                          double lame_lambda = kLameLambda, double lame_mu = kLameMu, double density = kDensity,
                          CAssemblyWorkspace* workspace = nullptr, const double* elasticity = nullptr);

// How a SolveEigenStep call went.
enum EEigenStepOutcome {
  EIGEN_STEP_DONE,     // every step was taken and published
  EIGEN_STEP_PARTIAL,  // a later step failed; the last good step was published
  EIGEN_STEP_FAILED,   // the first step (or the preparation) failed: nothing
                       // published, mode field and frequency unchanged
  EIGEN_NO_SYSTEM,     // empty or unusable system: nothing iterated, the
                       // frequency is "no pitch" (not a number)
};

struct CEigenStepReport {
  EEigenStepOutcome outcome = EIGEN_STEP_FAILED;
  // The eigenvalue estimate of K~ that was published (lambda~), 0 if none.
  double estimate = 0.0;
  LsSol::CInverseIterationReport iteration;
  // Back to a new report, the solves' storage kept.
  void Reset() {
    outcome = EIGEN_STEP_FAILED;
    estimate = 0.0;
    iteration.Reset();
  }
};

// n_iter inverse-iteration steps continuing from the mode field, then
// publishes. In order: the mode field into the update vector, times M^1/2;
// SolveMinEigen_Deflated on ls's block system with prec and deflation_ids
// (settings: tolerance and iteration limit of each solve), on a copy of
// n_iter; frequency <- sqrt(lambda~ + shift) * kFrequencyFactor; the update
// times M^-1/2, times kModeScale, replaces the mode field's values.
//
// With consistent mass the mode field goes into the update as it is, the
// iteration is LsSol::SolveMinEigen_Generalized (mass ls, the rigid modes'
// images in RigidMassIds(deflation_ids)), lambda~ is its Rayleigh quotient of
// K - shift M, and the update, M-unit, times kModeScale replaces the field.
//
// What the caller sees:
//  - DONE / PARTIAL: frequency and mode field belong to the last good step.
//    lambda~ + shift < 0 (lambda~ below -shift) gives a frequency that is not
//    a number, lambda~ = -shift gives exactly 0.
//  - FAILED (a breakdown of the first solve, a non-finite estimate or
//    iterate): the mode field keeps its last finite values, frequency its
//    last value. Nothing non-finite is ever written into a field.
//  - NO_SYSTEM: frequency becomes NaN ("no pitch"); no field is touched.
// report, when given, receives the outcome, the estimate and the solves.
EEigenStepOutcome SolveEigenStep(Fem::Ls::CLinearSystem_Eigen& ls, LsSol::CPreconditioner& prec,
                                 Fem::Field::CFieldWorld& world, unsigned id_field_mode,
                                 const std::vector<int>& deflation_ids, double shift, int n_iter, double& frequency,
                                 CEigenStepReport* report = nullptr,
                                 const LsSol::CInverseIterationSettings& settings = LsSol::CInverseIterationSettings());

// The published frequency of an estimate lambda~ of K~: sqrt(lambda~ + shift)
// * kFrequencyFactor. lambda~ = -shift gives exactly 0, a smaller lambda~ a
// frequency that is not a number ("no pitch").
double FrequencyOfEstimate(double estimate, double shift);

// True when SolveEigenStep can iterate: ls has nodes, every segment has a
// mass matrix (lumped, or consistent) whose diagonal entries are all positive
// and finite, and the rigid modes are listed in deflation_ids
// (SetValueLinearSystem empties the list when it refuses a system), with
// consistent mass also room for their images.
bool IsUsableEigenSystem(const Fem::Ls::CLinearSystem_Eigen& ls, const std::vector<int>& deflation_ids);

}  // namespace Solid

#endif
