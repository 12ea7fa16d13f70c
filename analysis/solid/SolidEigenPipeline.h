#ifndef TARNWICK_ANALYSIS_SOLID_SOLIDEIGENPIPELINE_H
#define TARNWICK_ANALYSIS_SOLID_SOLIDEIGENPIPELINE_H

#include <array>
#include <limits>
#include <memory>
#include <string>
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
#include "msh/SizeField.h"

namespace Solid {

// Which preconditioner the solves of the inverse iteration use.
enum EPreconditionerChoice {
  PRECONDITIONER_AUTO,      // the program's choice (UsesCholesky): the
                            // Cholesky factor on every mesh
  PRECONDITIONER_ILU,       // block ILU, fill_level on every segment (gives
                            // the pitch only where IluHolds)
  PRECONDITIONER_CHOLESKY,  // the exact sparse Cholesky factor
};

// The mass matrix of 10-node tetrahedra (linear ones always have the lumped
// mass of the program).
enum EMassChoice {
  MASS_CONSISTENT,  // the exact element mass: K u = lambda M u solved as it is
                    // (shift-invert of K - shift M); each eigenvalue is an
                    // upper bound that falls as the mesh is refined
  MASS_LUMPED,      // HRZ-lumped: diagonal, scaled to the standard problem
};

// The ids of the solid's fields in a field world; 0 for a field not made.
struct CSolidFieldIds {
  unsigned coord = 0;                             // base field of the imported mesh
  unsigned mode = 0;                              // the eigenvector estimate, from the pseudo-random fill
  std::array<unsigned, kRigidModeCount> rigid{};  // x, y, z translation; rotation about x, y, z
  unsigned anim = 0;                              // for drawing the mode
};

// Clears the world and imports mesh3d; makes the mode field (pseudo-random start
// vector), the six rigid-mode fields (constants and saved expressions in x, y, z,
// so that they follow the mesh) and the animation field, all VECTOR3 values on the
// corner nodes of the tetrahedra, and on their edge nodes too for element_order 2
// (10-node tetrahedra). A mesh without tetrahedra makes nothing (all ids 0).
CSolidFieldIds BuildSolidFields(Fem::Field::CFieldWorld& world, const Msh::CMesh3D& mesh3d, int element_order = 1);

// Settings of a pipeline; the defaults are the program's linear elements.
struct CPipelineSettings {
  double elem_length = 10.0;  // 2D element length (away from the grading's features)
  // A 2D mesh graded by the outline (Msh::COutlineSizeField; its elem_length
  // is this elem_length): finer at re-entrant vertices, in necks and along the
  // sides as grading says. Off: the uniform mesh (the program's own).
  bool is_graded = false;
  Msh::COutlineGrading grading;
  double height = 4.0;               // thickness of the bar
  double layer_length = 2.0;         // extrusion layer length
  int element_order = 1;             // 1: linear tetrahedra; 2: 10-node tetrahedra (corner and edge nodes)
  int fill_level = 2;                // ILU fill level of every segment; -1 = complete factor
  double lame_lambda = kLameLambda;  // material of the assembly
  double lame_mu = kLameMu;
  double density = kDensity;
  // A general material in place of the Lame constants: the 6 x 6 matrix of
  // ElasticMaterial.h in the model's axes (36 values); empty: isotropic.
  std::vector<double> elasticity;
  // The mass of element order 2 (UsesConsistentMass); order 1 ignores it.
  EMassChoice mass = MASS_LUMPED;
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
  // The idle pass refactorises the Cholesky factor on its worker thread
  // (CSolidEigenPipeline::IdlePass) when one numeric factorisation takes at
  // least this many floating-point operations (the symbolic analysis' count,
  // so the choice is the pattern's, never the machine's); 0: always. By
  // default never: the worker's factor comes one pass late, so the passes
  // solve with a factor one update staler than with the refactorisation on
  // the frame (at element length 2.5 5.9 instead of 3.9 PCG iterations per
  // solve, in the accuracy mode 4.4 instead of 2.8), and the factorisation
  // beside the solves competes with them for memory bandwidth; measured
  // (bench/analysis/idle_targets_bench), that costs the drag pass as much as
  // the factorisation saves, at 10 (0.8 Mflop) more.
  double worker_factor_flops = std::numeric_limits<double>::infinity();
  // Each solve with the ILU on a quiet pass (no edit since the last pass):
  // tight, so that the estimate settles to the discrete eigenvalue within the
  // settled rule (Solid::kSettledRelativeChange); at the loose ratio it keeps
  // jittering by about 1e-6 from pass to pass.
  LsSol::CInverseIterationSettings settle_iteration{1e-9, 1000};
};

// The general material of settings (36 doubles), nullptr when isotropic.
inline const double* ElasticityOf(const CPipelineSettings& settings) {
  return settings.elasticity.size() == 36 ? settings.elasticity.data() : nullptr;
}

// True where the block ILU(2) preconditions the bar's solves well enough for
// the pitch: linear tetrahedra at the program's element length 10 or coarser,
// in layers of 2 or thicker. On finer meshes its factor turns indefinite and
// the solves stall at their iteration limit, so the pitch comes out wrong.
bool IluHolds(const CPipelineSettings& settings);

// The one rule of the preconditioner: true when settings choose the Cholesky
// factor, which is every choice but PRECONDITIONER_ILU. AUTO takes the
// factor on every mesh, the program's own at element length 10 included:
// even where the ILU(2) holds, its solves need about 80 iterations where the
// factor of the current matrix needs one and a stale factor a few, so the
// factor's pass is several times faster at the same settled frequency.
bool UsesCholesky(const CPipelineSettings& settings);

// True when the system of settings has consistent mass: 10-node tetrahedra
// with MASS_CONSISTENT.
bool UsesConsistentMass(const CPipelineSettings& settings);

// The solve settings of settings for the ILU (is_quiet_pass: on a pass
// without edits), or (uses_cholesky) for a Cholesky factor of the current
// matrix (factor_is_current) or of an earlier one.
const LsSol::CInverseIterationSettings& IterationSettingsFor(const CPipelineSettings& settings, bool uses_cholesky,
                                                             bool factor_is_current, bool is_quiet_pass = false);

// After the Cholesky factor under `projected` was made from ls's current
// matrix: projected is set to project off the current rigid modes
// (deflation_ids) and off orthonormal copies of them, the factor's own, kept
// in temporaries LsSol::kIdFirstFactorRigid.. (none when ls has fewer than kTmpVectorCount
// temporaries), marked as spanning the current ones (inner_spans_outer: the
// inner projection is skipped until CSolidEigenPipeline::SetValueLinearSystem
// changes the matrix and clears the mark). So the factor still
// preconditions the solves once a drag has changed the matrix. With consistent mass deflation_mass_ids names the
// images M q of the deflation vectors (RigidMassIds), and the outer
// projection becomes the M-orthogonal one (outer_mass_ids); empty: Euclidean.
void KeepFactorRigidModes(LsSol::CLinearSystem& ls, const std::vector<int>& deflation_ids,
                          LsSol::CPreconditioner_Projected& projected, const std::vector<int>& deflation_mass_ids = {});

// The mesh the window's accuracy mode follows a drag on (and `tarnwick-solve
// --order 2 --mass lumped`): 10-node tetrahedra, which do not lock in bending,
// with HRZ-lumped mass, on the cheapest mesh that keeps the initial bar's
// lowest mode within 2 cents of the converged solid (294.317 Hz), with the
// exact sparse Cholesky factor as the preconditioner. Its lowest modes come
// close partly because the mesh's stiffness error and the lumping's mass error
// cancel (torsion does not: -7.2 cents); the mode settles on
// GradedAccuracySettings once a drag is over.
CPipelineSettings AccuracySettings();

// 10-node tetrahedra with consistent mass on the cheapest uniform mesh that
// keeps the initial bar's two lowest modes within 1 cent of the converged
// solid (294.317 and 811.836 Hz): every eigenvalue is an upper bound, and the
// error is the mesh's alone. Its drag pass is far beyond a frame (about 30
// times the accuracy mode's), so the window does not use it until the mesh is
// graded where the modes need it.
CPipelineSettings ConsistentMassSettings();

// tarnwick-solve --order 2: ConsistentMassSettings on a mesh graded to the
// outline, so that torsion and outlines with re-entrant corners or necks are
// as close as the bar's bending modes: element length 4 inside, a quarter of
// it along the sides (the shear of torsion gathers within about a thickness
// of the free edges), an eighth at re-entrant vertices, at most a quarter of
// a neck's width, growing back by 0.3 per unit length; two layers. Measured
// on the initial bar: +0.09 / +0.30 / +1.82 cents against the converged
// 294.317 / 811.836 / 1107.711 Hz (75375 unknowns; the aluminium bar +0.08 /
// +0.30 / +1.62), where the uniform mesh has +0.19 / +0.64 / +7.88.
CPipelineSettings GradedAccuracySettings();

// The idle-pass rule's numbers.
constexpr int kStepsAfterRebuild = 3;   // steps of a whole rebuild, from the pseudo-random start
constexpr int kStepsPerIdlePass = 2;    // steps of every idle pass, warm from the last mode
constexpr int kUpdatesPerRefactor = 3;  // incremental updates per numeric refactorisation
// Updates after a rebuild (RebuildSolid) that refactorise at once: the first
// follows of a new mesh relax most of its points (80 of the initial bar's 131
// in the accuracy mode), so the rebuilt matrix's factor preconditions them
// poorly (44 and 16 PCG iterations per solve there, against 2 to 9 once the
// mesh has followed); the refactorisation costs less than those iterations.
constexpr int kRefactorsAfterRebuild = 2;

// What one idle pass did (CSolidEigenPipeline::IdlePass).
struct CIdlePassReport {
  // The solid could not follow the 2D mesh: nothing else was done, and the
  // caller rebuilds from the outline (RebuildAll, or its own rebuild).
  bool is_rebuild_needed = false;
  bool is_reconnected = false;                  // new connectivity and matrix pattern (drawers of the solid are stale)
  bool is_moved = false;                        // new node coordinates
  bool is_refactored = false;                   // numeric factorisation of the preconditioner on this thread
  bool is_factor_started = false;               // one begun on the worker, in use from the next pass
  int steps = 0;                                // iteration steps run
  EEigenStepOutcome outcome = EIGEN_NO_SYSTEM;  // of the steps
  double frequency = 0.0;                       // after the pass, hertz; NaN is "no pitch"
};

// The whole numeric pipeline of the bar, without a display: outline (CAD) ->
// triangle mesh -> extruded tetrahedra -> field world (coordinates, mode,
// six rigid modes, animation field) -> eigen system and its pattern ->
// preconditioner -> assembly and transformation -> inverse iteration ->
// frequency in hertz. It owns every stage from the tetrahedra on by value and
// keeps them public, so that its owner (the window's analysis, a test, a
// benchmark, a tool) can read any of them and drive the steps in its own
// order; the idle pass of an edited outline is one operation (IdlePass).
// The outline and its 2D mesh are its own, or (second constructor) its
// owner's, who edits them.
class CSolidEigenPipeline {
 public:
  // A pipeline with an outline and a 2D mesh of its own.
  explicit CSolidEigenPipeline(const CPipelineSettings& settings = CPipelineSettings());
  // A pipeline on the caller's outline and 2D mesh (not owned; they must
  // outlive the pipeline).
  CSolidEigenPipeline(Cad::CCadObj2D_Move& cad, Msh::CMesher2D_Edit& mesher,
                      const CPipelineSettings& settings = CPipelineSettings());
  CSolidEigenPipeline(const CSolidEigenPipeline&) = delete;
  CSolidEigenPipeline& operator=(const CSolidEigenPipeline&) = delete;

  // ---- whole rebuilds ----
  // Replaces the CAD model by this polygon (one loop, no parent) and runs
  // RebuildAll. False when the CAD refuses the polygon; the pipeline is then
  // rebuilt empty and the frequency is "no pitch" (NaN).
  bool BuildFromOutline(const std::vector<Com::CVector2D>& outline);
  // Remesh, then RebuildSolid. The mode restarts from the pseudo-random fill.
  void RebuildAll();
  // Everything after the 2D mesh and the extrusion: BuildFields; BuildPattern;
  // kStepsAfterRebuild steps (SetValueLinearSystem, FactorPreconditioner,
  // SolveEigenStep); n_iter = 1 afterwards.
  void RebuildSolid();

  // ---- the idle pass ----
  // One idle pass after the 2D mesh followed outline edits; mesh_changes: the
  // mesher's follow flags since the last pass (FOLLOW_NONE: a quiet pass).
  //   first   a factorisation begun by the last pass is waited for and
  //           becomes the factor in use (FinishBackgroundFactor);
  //   update  the solid follows the mesh (FollowMesh), is reassembled, and
  //           refactorised on a new pattern and on the kRefactorsAfterRebuild first
  //           updates after a rebuild at once, else on every
  //           kUpdatesPerRefactor-th update: with the Cholesky factor that
  //           factorisation runs on its worker thread (StartBackgroundFactor)
  //           while this pass solves with the factor it has;
  //   quiet   after updates the factor catches up with the matrix once (on
  //           this thread: the pass then solves with the exact factor);
  //   then    kStepsPerIdlePass steps from the last mode (on a quiet pass
  //           with the ILU at settings.settle_iteration).
  // When the solid cannot follow the mesh nothing more is done and the report
  // says is_rebuild_needed.
  //
  // Deterministic whatever the worker's speed: a factorisation on the worker
  // is begun by the pass that assembled its matrix, and is put in use, with
  // that matrix's rigid modes, only at the start of the next pass (or of the
  // next call that changes the system), waiting for the worker when it is
  // not done yet; a factor of a matrix the pass did not record is never put
  // in use. So every solve of a given sequence of edits and calls uses the
  // same factor, with the same projections and solve settings, run after
  // run: the worker's timing changes how long the wait takes, never a number.
  CIdlePassReport IdlePass(Msh::FollowFlag mesh_changes);
  // IdlePass's refactorisation rule, the step after an update's assembly
  // (report.is_reconnected: the update made a new pattern): at once on a new
  // pattern and on the kRefactorsAfterRebuild first updates after a rebuild,
  // else on every kUpdatesPerRefactor-th update (begun on the worker where
  // the settings choose it). Sets report.is_refactored and is_factor_started.
  void RefactorAfterUpdate(CIdlePassReport& report);
  // The solid follows the 2D mesh's changes: on FOLLOW_FLIPPED it reconnects
  // (UpdateConnectivity, a new pattern), on FOLLOW_MOVED it takes the new
  // coordinates (UpdateMeshCoords). False when there is no solid or it does
  // not fit the 2D mesh (then rebuild).
  bool FollowMesh(Msh::FollowFlag mesh_changes);

  // ---- the steps ----
  // MeshOutline, then ExtrudeMesh.
  void Remesh();
  // Meshes loop_ids at settings.elem_length, graded when settings.is_graded.
  void MeshOutline();
  // Clears and extrudes mesh3d from mesher's triangles (settings.height,
  // settings.layer_length). An extrusion that fails leaves mesh3d empty; the
  // later steps then build no solid (HasSolid false). So does a mesh the
  // solves cannot take (Solid::MeshRefusal: tetrahedra too flat), and
  // Refusal() then says why in words about the outline and the lengths.
  void ExtrudeMesh();
  // Clears the world and imports mesh3d; makes the mode field (pseudo-random
  // start vector), the six rigid-mode fields (constants and saved
  // expressions in x, y, z) and the animation field, all VECTOR3 values on
  // the corner nodes of the tetrahedra, and on their edge nodes too with
  // element order 2. Ids of fields that could not be made
  // stay 0.
  void BuildFields();
  // Clears ls and the assembly's slot maps (workspace), chooses its mass (UsesConsistentMass of the settings) and adds
  // the mode field's pattern (none without a solid). An
  // installed preconditioner (SetPreconditioner) gets the pattern; else both
  // own preconditioners are cleared, the choice is made again (Solid::
  // UsesCholesky of the settings) and the chosen one gets its pattern (the
  // ILU with settings.fill_level on every segment, or the Cholesky factor's
  // ordering and symbolic factor).
  void BuildPattern();
  // Solid::SetValueLinearSystem on the members with the settings' material; true
  // when the system is usable. Nothing (false) without a solid.
  bool SetValueLinearSystem();
  // Numeric factorisation of the preconditioner from ls's current values;
  // counts as the factorisation of the idle-pass rule. False without a solid,
  // and when the Cholesky factor finds the matrix not positive
  // definite: it then refuses to precondition, and every SolveEigenStep fails
  // (mode field and frequency unchanged) until a factorisation succeeds. The
  // ILU always reports true (its near-singular pivots are only printed).
  // With the Cholesky factor the rigid modes of this matrix are kept beside
  // it (orthonormal, in the temporaries from LsSol::kIdFirstFactorRigid), so that a stale factor can be
  // projected off them.
  bool FactorPreconditioner();
  // Solid::SolveEigenStep on the members with n_iter steps; its report is kept
  // (LastStep) and, when report is given, copied there. Without a solid the
  // frequency is NaN and the outcome EIGEN_NO_SYSTEM.
  EEigenStepOutcome SolveEigenStep(CEigenStepReport* report = nullptr);
  // After mesher's points moved: mesh3d's coordinates and the world's
  // coordinate field follow. False (nothing changed) when they do not fit.
  bool UpdateMeshCoords();
  // After mesher's edges were flipped: mesh3d reconnects, the world copies the
  // connectivity, and the pattern is rebuilt (BuildPattern). False when the 2D
  // mesh does not fit the extrusion or the world cannot follow it (the edge
  // count changed): the caller then rebuilds everything.
  bool UpdateConnectivity();

  // ---- the preconditioner ----
  // The preconditioner the solves use: an installed one, else BuildPattern's
  // choice (prec, or prec_cholesky projected), and the solve settings for it
  // (an installed one: ratio 0.001, 300 iterations; the Cholesky factor:
  // exact or stale).
  LsSol::CPreconditioner& Preconditioner();
  const LsSol::CInverseIterationSettings& IterationSettings() const;
  // Installs another preconditioner (owned) in place of the choice; nullptr
  // goes back to it. The current pattern and values are set up in it at once
  // (BuildPattern without the ls, FactorPreconditioner).
  void SetPreconditioner(std::unique_ptr<LsSol::CPreconditioner> other);
  // The choice of the last BuildPattern: the Cholesky factor, else the ILU.
  bool UsesCholesky() const { return uses_cholesky; }
  // The preconditioner is of the current values: FactorPreconditioner
  // succeeded after the last SetValueLinearSystem or BuildPattern.
  bool FactorIsCurrent() const { return factor_is_current; }
  // Preconditioner() is the exact inverse of the current matrix off the rigid
  // modes: the projected Cholesky factor of the current values (not another
  // preconditioner installed by SetPreconditioner).
  bool AppliesExactInverse() const { return prec_other == nullptr && uses_cholesky && factor_is_current; }
  // Incremental updates since the matrix of the factor in use (one still on
  // the worker is not in use yet).
  int UpdatesSinceFactor() const { return static_cast<int>(matrix_version - factor_version); }

  // ---- the factorisation on the worker (the Cholesky factor only) ----
  // Begins the numeric factorisation of ls's current matrix on the Cholesky
  // factor's worker thread; the solves go on with the factor in use. False, with
  // nothing begun, when another preconditioner is in use (ILU, installed),
  // there is no solid, or the factorisation is below
  // settings.worker_factor_flops. The worker reads the system's values until
  // FinishBackgroundFactor (or a drop); the calls of the pipeline that change
  // them finish or drop it first.
  bool StartBackgroundFactor();
  // Waits for the factorisation StartBackgroundFactor began and puts it in
  // use as FactorPreconditioner would have, with the rigid modes of its
  // matrix, still the current one (its result: the factor is current). False, nothing changed,
  // when none is pending. IdlePass and SetValueLinearSystem call it first;
  // BuildPattern, FactorPreconditioner and SetPreconditioner drop a pending
  // factorisation instead (what they make replaces it).
  bool FinishBackgroundFactor();
  // A factorisation begun by StartBackgroundFactor is not in use yet.
  bool IsFactorPending() const { return pending_version >= 0; }

  // ---- state ----
  // Whether the current mesh gave a solid to analyse (mode field made).
  bool HasSolid() const;
  // Why the last ExtrudeMesh refused its mesh (Solid::MeshRefusal); empty
  // when it did not.
  const std::string& Refusal() const { return refusal; }
  // What the last SolveEigenStep did (its solves).
  const CEigenStepReport& LastStep() const { return last_step; }

 private:
  std::unique_ptr<Cad::CCadObj2D_Move> own_cad;     // the outline, when the pipeline has its own
  std::unique_ptr<Msh::CMesher2D_Edit> own_mesher;  // its 2D mesh, likewise

 public:
  CPipelineSettings settings;
  Cad::CCadObj2D_Move& cad;        // the outline (own_cad, or the owner's)
  std::vector<unsigned> loop_ids;  // CAD loops that MeshOutline meshes
  Msh::CMesher2D_Edit& mesher;     // the 2D mesh (own_mesher, or the owner's)
  Msh::CMesh3D_Extrude mesh3d;
  Fem::Field::CFieldWorld world;
  Fem::Ls::CLinearSystem_Eigen ls;
  LsSol::CPreconditioner_ILU prec;
  LsSol::CPreconditioner_Cholesky prec_cholesky;
  // How the solves use prec_cholesky: projected off the current rigid modes
  // (deflation_ids) and off those of the matrix it was factored from.
  LsSol::CPreconditioner_Projected prec_cholesky_projected{prec_cholesky};
  unsigned id_field_coord = 0;                             // base field of mesh3d in world
  unsigned id_field_mode = 0;                              // the eigenvector estimate (physical, times kModeScale)
  std::array<unsigned, kRigidModeCount> id_field_rigid{};  // x, y, z translation; rotation about x, y, z
  unsigned id_field_anim = 0;                              // for drawing the mode
  int n_iter = 1;                                          // steps of the next SolveEigenStep
  std::vector<int> deflation_ids;
  // What the assembly reuses from pass to pass: the element -> matrix-slot
  // maps of the pattern (cleared by BuildPattern) and scratch.
  CAssemblyWorkspace workspace;
  double shift = 0.0;
  double frequency = 0.0;  // hertz; NaN is "no pitch"

 private:
  // BuildPattern's part after the ls: the choice (unless one is installed)
  // and the pattern of the preconditioner; the factor is not current.
  void SetupPreconditionerPattern();
  // Waits for a factorisation on the worker and drops it (the factor in use stays).
  void DropBackgroundFactor();

  std::unique_ptr<LsSol::CPreconditioner> prec_other;  // replaces the choice when set; owned
  bool uses_cholesky = false;
  bool factor_is_current = false;
  bool is_quiet_pass = false;   // IdlePass is iterating on a pass without edits
  int updates_to_refactor = 0;  // of kRefactorsAfterRebuild, still to come
  // Matrices assembled (SetValueLinearSystem) so far, and which of them the
  // factor in use and the one on the worker (-1: none) were made from.
  long matrix_version = 0;
  long factor_version = 0;
  long pending_version = -1;
  CEigenStepReport last_step;
  std::string refusal;  // of the last ExtrudeMesh
};

}  // namespace Solid

#endif
