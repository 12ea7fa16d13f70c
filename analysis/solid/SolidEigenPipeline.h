#ifndef TARNWICK_ANALYSIS_SOLID_SOLIDEIGENPIPELINE_H
#define TARNWICK_ANALYSIS_SOLID_SOLIDEIGENPIPELINE_H

#include <array>
#include <vector>

#include "analysis/solid/SolidEigenSolve.h"
#include "cad/CadObj2D_Move.h"
#include "com/Vector2D.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "linsys/Preconditioner.h"
#include "linsys/Preconditioner_Cholesky.h"
#include "linsys/Preconditioner_Projected.h"
#include "linsys/Solver.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D_Edit.h"

namespace Solid {

// Which preconditioner the solves of the inverse iteration use.
enum EPreconditionerChoice {
  PRECONDITIONER_AUTO,      // the block ILU where it holds (IluHolds), the
                            // Cholesky factor everywhere else
  PRECONDITIONER_ILU,       // block ILU, fill_level on every segment
  PRECONDITIONER_CHOLESKY,  // the exact sparse Cholesky factor
};

// The ids of the solid's fields in a field world; 0 for a field not made.
struct CSolidFieldIds {
  unsigned coord = 0;  // base field of the imported mesh
  unsigned mode = 0;   // the eigenvector estimate, from the pseudo-random fill
  std::array<unsigned, kRigidModeCount> rigid{};  // x, y, z translation; rotation about x, y, z
  unsigned anim = 0;   // for drawing the mode
};

// Clears the world and imports mesh3d; makes the mode field (pseudo-random start
// vector), the six rigid-mode fields (constants and saved expressions in x, y, z,
// so that they follow the mesh) and the animation field, all VECTOR3 values on the
// corner nodes of the tetrahedra, and on their edge nodes too for element_order 2
// (10-node tetrahedra). A mesh without tetrahedra makes nothing (all ids 0).
CSolidFieldIds BuildSolidFields(Fem::Field::CFieldWorld& world, const Msh::CMesh3D& mesh3d, int element_order = 1);

// Settings of a pipeline; the defaults are the program's linear elements.
struct CPipelineSettings {
  double elem_length = 10.0;   // 2D element length
  double height = 4.0;         // thickness of the bar
  double layer_length = 2.0;   // extrusion layer length
  int element_order = 1;       // 1: linear tetrahedra; 2: 10-node tetrahedra (corner and edge nodes)
  int fill_level = 2;          // ILU fill level of every segment; -1 = complete factor
  double lame_lambda = kLameLambda;  // material of the assembly
  double lame_mu = kLameMu;
  double density = kDensity;
  EPreconditionerChoice preconditioner = PRECONDITIONER_AUTO;
  // Each solve with the ILU: ratio 0.001, 300 iterations.
  LsSol::CInverseIterationSettings iteration;
  // Each solve with a Cholesky factor of the current matrix. It reaches a
  // ratio near 1e-10 in one iteration, so this costs nothing over the loose
  // ratio and makes the published frequency the discrete eigenvalue (it
  // settles within 1e-8).
  LsSol::CInverseIterationSettings exact_iteration{1e-8, 100};
  // Each solve with a stale Cholesky factor (the matrix was reassembled
  // since): only a preconditioner then, as the ILU is, and as loose.
  LsSol::CInverseIterationSettings stale_iteration{0.001, 100};
};

// True where the block ILU(2) preconditions the bar's solves well enough for
// the pitch: linear tetrahedra at the program's element length 10 or coarser,
// in layers of 2 or thicker. On finer meshes its factor turns indefinite and
// the solves stall at their iteration limit, so the pitch comes out wrong.
bool IluHolds(const CPipelineSettings& settings);

// True when settings choose the Cholesky factor (explicitly, or AUTO where
// the ILU does not hold).
bool UsesCholesky(const CPipelineSettings& settings);

// The solve settings of settings for the ILU, or (uses_cholesky) for a
// Cholesky factor of the current matrix (factor_is_current) or of an earlier one.
const LsSol::CInverseIterationSettings& IterationSettingsFor(const CPipelineSettings& settings, bool uses_cholesky,
                                                             bool factor_is_current);

// After the Cholesky factor under `projected` was made from ls's current
// matrix: projected is set to project off the current rigid modes
// (deflation_ids) and off orthonormal copies of them, the factor's own, kept
// in temporaries 3..8 (none when ls has fewer than kTmpVectorCount
// temporaries). So the factor still preconditions the solves once a drag has
// changed the matrix.
void KeepFactorRigidModes(LsSol::CLinearSystem& ls, const std::vector<int>& deflation_ids,
                          LsSol::CPreconditioner_Projected& projected);

// The accuracy mode: 10-node tetrahedra, which do not lock in bending, on the
// cheapest mesh that keeps the initial bar's lowest elastic mode within 2
// cents of the converged continuum (294.32 Hz), with the exact sparse Cholesky
// factor as the preconditioner.
CPipelineSettings AccuracySettings();

// The whole numeric pipeline of the bar, without a display: outline (CAD) ->
// triangle mesh -> extruded tetrahedra -> field world (coordinates, mode,
// six rigid modes, animation field) -> eigen system and its pattern -> ILU ->
// assembly and transformation -> inverse iteration -> frequency in hertz.
// It owns every stage by value and keeps them public, so that its owner (the
// analysis object, a test, a benchmark, a tool) can read any of them and
// drive the steps in its own order.
class CSolidEigenPipeline {
 public:
  explicit CSolidEigenPipeline(const CPipelineSettings& settings = CPipelineSettings());
  CSolidEigenPipeline(const CSolidEigenPipeline&) = delete;
  CSolidEigenPipeline& operator=(const CSolidEigenPipeline&) = delete;

  // ---- whole rebuilds ----
  // Replaces the CAD model by this polygon (one loop, no parent) and runs
  // RebuildAll. False when the CAD refuses the polygon; the pipeline is then
  // rebuilt empty and the frequency is "no pitch" (NaN).
  bool BuildFromOutline(const std::vector<Com::CVector2D>& outline);
  // Remesh; BuildFields; BuildPattern; n_iter = 3; SetValueLinearSystem;
  // FactorPreconditioner; SolveEigenStep; n_iter = 1. The mode restarts from
  // the pseudo-random fill.
  void RebuildAll();

  // ---- the steps ----
  // Meshes loop_ids at settings.elem_length, then clears and extrudes mesh3d
  // (settings.height, settings.layer_length). An extrusion that fails leaves
  // mesh3d empty; the later steps then build an empty system.
  void Remesh();
  // Clears the world and imports mesh3d; makes the mode field (pseudo-random
  // start vector), the six rigid-mode fields (constants and saved
  // expressions in x, y, z) and the animation field, all VECTOR3 values on
  // the corner nodes of the tetrahedra, and on their edge nodes too with
  // element order 2. Ids of fields that could not be made
  // stay 0.
  void BuildFields();
  // Clears ls and adds the mode field's pattern; clears both preconditioners
  // and builds the pattern of the chosen one (the ILU with settings.fill_level
  // on every segment, or the Cholesky factor's ordering and symbolic factor).
  void BuildPattern();
  // Solid::SetValueLinearSystem on the members with the settings' material; true
  // when the system is usable.
  bool SetValueLinearSystem();
  // Numeric factorisation of the chosen preconditioner from ls's current
  // values. False when the Cholesky factor finds the matrix not positive
  // definite: it then refuses to precondition, and every SolveEigenStep fails
  // (mode field and frequency unchanged) until a factorisation succeeds. The
  // ILU always reports true (its near-singular pivots are only printed).
  // With the Cholesky factor the rigid modes of this matrix are kept beside
  // it (orthonormal, in temporaries 3..8), so that a stale factor can be
  // projected off them.
  bool FactorPreconditioner();
  // Solid::SolveEigenStep on the members with n_iter steps.
  EEigenStepOutcome SolveEigenStep(CEigenStepReport* report = nullptr);
  // After mesher's points moved: mesh3d's coordinates and the world's
  // coordinate field follow. False (nothing changed) when they do not fit.
  bool UpdateMeshCoords();
  // After mesher's edges were flipped: mesh3d reconnects, the world copies the
  // connectivity, and the pattern is rebuilt (BuildPattern). False when the 2D
  // mesh does not fit the extrusion or the world cannot follow it (the edge
  // count changed): the caller then rebuilds everything.
  bool UpdateConnectivity();

  // ---- state ----
  CPipelineSettings settings;
  Cad::CCadObj2D_Move cad;
  std::vector<unsigned> loop_ids;  // CAD loops that are meshed
  Msh::CMesher2D_Edit mesher;
  Msh::CMesh3D_Extrude mesh3d;
  Fem::Field::CFieldWorld world;
  Fem::Ls::CLinearSystem_Eigen ls;
  LsSol::CPreconditioner_ILU prec;
  LsSol::CPreconditioner_Cholesky prec_cholesky;
  // How the solves use prec_cholesky: projected off the current rigid modes
  // (deflation_ids) and off those of the matrix it was factored from.
  LsSol::CPreconditioner_Projected prec_cholesky_projected{prec_cholesky};
  bool uses_cholesky = false;  // the choice of the last BuildPattern
  // The preconditioner is of the current values: FactorPreconditioner
  // succeeded after the last SetValueLinearSystem or BuildPattern.
  bool factor_is_current = false;
  // The preconditioner the solves use after BuildPattern's choice, and the
  // solve settings for it (for the Cholesky factor: exact or stale).
  LsSol::CPreconditioner& Preconditioner();
  const LsSol::CInverseIterationSettings& IterationSettings() const;
  unsigned id_field_coord = 0;  // base field of mesh3d in world
  unsigned id_field_mode = 0;   // the eigenvector estimate (physical, times kModeScale)
  std::array<unsigned, kRigidModeCount> id_field_rigid{};  // x, y, z translation; rotation about x, y, z
  unsigned id_field_anim = 0;   // for drawing the mode
  int n_iter = 1;               // steps of the next SolveEigenStep
  std::vector<int> deflation_ids;
  double shift = 0.0;
  double frequency = 0.0;       // hertz; NaN is "no pitch"
};

}  // namespace Solid

#endif
