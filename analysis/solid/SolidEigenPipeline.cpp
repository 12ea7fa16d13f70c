#include "analysis/solid/SolidEigenPipeline.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <memory>

#include "analysis/solid/MeshRefusal.h"
#include "linsys/SolverVectorIds.h"

namespace Solid {

namespace {

// The three translation components set to 1, then the rotation components as
// expressions in the node coordinates: (field, component, expression).
struct CRigidComponent {
  int field;
  int component;
  const char* expression;  // nullptr: the constant 1.0
};
constexpr CRigidComponent kRigidComponents[] = {
    {0, 0, nullptr}, {1, 1, nullptr}, {2, 2, nullptr},  // x, y, z translation
    {3, 1, "-z"},    {3, 2, "y"},                       // rotation about x
    {4, 0, "z"},     {4, 2, "-x"},                      // rotation about y
    {5, 0, "-y"},    {5, 1, "x"},                       // rotation about z
};

// The program's own mesh, where the ILU(2) was shown to hold.
constexpr double kIluElementLength = 10.0;
constexpr double kIluLayerLength = 2.0;

// Temporaries that keep the rigid modes of the matrix the Cholesky factor was
// made from (orthonormal): their place in the solver's table of vector ids.
constexpr int kFactorRigidVectorId = LsSol::kIdFirstFactorRigid;

// Copies the vectors `from` into to, to + 1, ... and orthonormalises the
// copies (Gram-Schmidt in order); a copy without length is dropped. Their ids
// into ids (emptied first, its storage kept).
void OrthonormalCopies(LsSol::CLinearSystem& ls, const std::vector<int>& from, int to, std::vector<int>& ids) {
  ids.clear();
  for (int id : from) {
    const int copy = to + static_cast<int>(ids.size());
    ls.Copy(id, copy);
    for (int q : ids) ls.AddScaled(-ls.Dot(q, copy), q, copy);  // v = v - (q, v) q
    const double nn = ls.Dot(copy, copy);
    if (!(nn > 0.0) || !std::isfinite(nn)) continue;
    ls.Scale(1.0 / std::sqrt(nn), copy);
    ids.push_back(copy);
  }
}

}  // namespace

CPipelineSettings AccuracySettings() {
  CPipelineSettings settings;
  settings.element_order = 2;
  settings.mass = MASS_LUMPED;
  // Measured on the initial bar (modes 1 and 2 against the continuum's
  // 294.32 and 811.84 Hz): element length 10 gives -2.07 / -1.11 cents with
  // one layer and -2.05 / -1.90 with two, 9 gives -2.05 / +0.34; 8 with one
  // layer is the cheapest mesh within 2 cents: -1.28 / -0.45 (4113 unknowns).
  settings.elem_length = 8.0;
  settings.layer_length = 4.0;  // one layer through the thickness
  settings.preconditioner = PRECONDITIONER_CHOLESKY;
  return settings;
}

CPipelineSettings ConsistentMassSettings() {
  CPipelineSettings settings;
  settings.element_order = 2;
  settings.mass = MASS_CONSISTENT;
  // Consistent mass makes every eigenvalue an upper bound, so the mesh alone
  // sets the error. Measured on the initial bar (modes 1 / 2 / 3 against the
  // converged 294.317 / 811.836 / 1107.711 Hz): element length 8 with one
  // layer gives +1.49 / +5.16 / +31.1 cents, with two +1.00 / +3.46 / +23.1;
  // 6 with two +0.53 / +1.92 / +14.3; 5 with two +0.34 / +1.16 / +10.2; 4 with
  // two is the cheapest uniform mesh with modes 1 and 2 within 1 cent: +0.19 /
  // +0.64 / +7.9 (23475 unknowns; the aluminium bar alike). Torsion converges
  // slowly on uniform meshes (+4.8 at length 3 with two layers).
  settings.elem_length = 4.0;
  settings.layer_length = 2.0;  // two layers through the thickness
  settings.preconditioner = PRECONDITIONER_CHOLESKY;
  return settings;
}

CPipelineSettings GradedAccuracySettings() {
  CPipelineSettings settings = ConsistentMassSettings();
  settings.is_graded = true;
  // Side ratios tried on the initial bar at element length 4 and two layers
  // (torsion): 1 gives +8.0 cents, 2 +4.1, 3 +2.3, 4 +1.8; element length 6
  // needs a ratio of 6 (+1.7), 8 misses with 6 (+2.4). Three layers at ratio
  // 3 give +1.2 but take half as long again.
  settings.grading.side_ratio = 4.0;
  settings.grading.corner_ratio = 8.0;
  settings.grading.growth = 0.3;
  settings.grading.elements_across = 4.0;
  return settings;
}

bool IluHolds(const CPipelineSettings& settings) {
  return settings.element_order == 1 && settings.elem_length >= kIluElementLength &&
         settings.layer_length >= kIluLayerLength;
}

bool UsesCholesky(const CPipelineSettings& settings) {
  switch (settings.preconditioner) {
    case PRECONDITIONER_ILU: return false;
    case PRECONDITIONER_CHOLESKY: return true;
    case PRECONDITIONER_AUTO: break;
  }
  return true;
}

bool UsesConsistentMass(const CPipelineSettings& settings) {
  return settings.element_order == 2 && settings.mass == MASS_CONSISTENT;
}

CSolidFieldIds BuildSolidFields(Fem::Field::CFieldWorld& world, const Msh::CMesh3D& mesh3d, int element_order) {
  using Fem::Field::VALUE;
  using Fem::Field::VECTOR3;
  constexpr int kSolidDimension = 3;  // tetrahedra only
  const Fem::Field::NodeConfig nodes = element_order == 2 ? Fem::Field::CORNER | Fem::Field::EDGE : Fem::Field::CORNER;
  CSolidFieldIds ids;
  world.Clear();
  bool has_tets = false;
  for (const auto& array : mesh3d.tet_arrays) has_tets = has_tets || !array.elems.empty();
  if (!has_tets) return ids;  // nothing to analyse (a failed meshing or extrusion)
  ids.coord = world.ImportMesh(mesh3d);
  if (ids.coord == 0) return ids;
  // The mode field starts from the pseudo-random fill, the rigid modes at 0.
  ids.mode = world.MakeField_Field(ids.coord, kSolidDimension, VECTOR3, VALUE, nodes);
  if (ids.mode != 0) world.GetField(ids.mode).FillRandom(world);
  for (unsigned& id : ids.rigid) id = world.MakeField_Field(ids.coord, kSolidDimension, VECTOR3, VALUE, nodes);
  for (const CRigidComponent& rc : kRigidComponents) {
    const unsigned id = ids.rigid[rc.field];
    if (id == 0) continue;
    Fem::Field::CField& field = world.GetField(id);
    if (rc.expression == nullptr) {
      field.SetValue(1.0, rc.component, world, true);
    } else {
      field.SetValue(rc.expression, rc.component, world, true);
    }
  }
  ids.anim = world.MakeField_Field(ids.coord, kSolidDimension, VECTOR3, VALUE, nodes);
  return ids;
}

CSolidEigenPipeline::CSolidEigenPipeline(const CPipelineSettings& settings_in)
    : own_cad(std::make_unique<Cad::CCadObj2D_Move>()),
      own_mesher(std::make_unique<Msh::CMesher2D_Edit>()),
      settings(settings_in),
      cad(*own_cad),
      mesher(*own_mesher) {}

CSolidEigenPipeline::CSolidEigenPipeline(Cad::CCadObj2D_Move& cad_in, Msh::CMesher2D_Edit& mesher_in,
                                         const CPipelineSettings& settings_in)
    : settings(settings_in), cad(cad_in), mesher(mesher_in) {}

bool CSolidEigenPipeline::BuildFromOutline(const std::vector<Com::CVector2D>& outline) {
  cad.Clear();
  loop_ids.clear();
  const unsigned id_loop = cad.AddPolygonLoop(outline, 0);
  if (id_loop != 0) loop_ids.push_back(id_loop);
  RebuildAll();
  return id_loop != 0;
}

void CSolidEigenPipeline::RebuildAll() {
  Remesh();
  RebuildSolid();
}

void CSolidEigenPipeline::RebuildSolid() {
  BuildFields();
  BuildPattern();
  n_iter = kStepsAfterRebuild;
  SetValueLinearSystem();
  FactorPreconditioner();
  updates_to_refactor = kRefactorsAfterRebuild;
  SolveEigenStep();
  n_iter = 1;
}

// ---- the idle pass ----

void CSolidEigenPipeline::RefactorAfterUpdate(CIdlePassReport& report) {
  // A new pattern has an empty factor: it is factorised at once, not some
  // updates later; so is the matrix of a rebuilt mesh's first follows.
  if (report.is_reconnected || updates_to_refactor > 0) {
    FactorPreconditioner();
    report.is_refactored = true;
  } else if (UpdatesSinceFactor() >= kUpdatesPerRefactor) {
    report.is_factor_started = StartBackgroundFactor();
    if (!report.is_factor_started) FactorPreconditioner();
    report.is_refactored = !report.is_factor_started;
  }
  if (updates_to_refactor > 0) --updates_to_refactor;
}

CIdlePassReport CSolidEigenPipeline::IdlePass(Msh::FollowFlag mesh_changes) {
  CIdlePassReport report;
  // The pass boundary: the factor the worker made for the last pass is put in use here.
  FinishBackgroundFactor();
  if ((mesh_changes & Msh::FOLLOW_MOVED_FLIPPED) != 0) {
    // Update: the mesh followed the outline.
    if (!FollowMesh(mesh_changes)) {
      report.is_rebuild_needed = true;  // rather than analyse a stale solid
      report.frequency = frequency;
      return report;
    }
    report.is_reconnected = (mesh_changes & Msh::FOLLOW_FLIPPED) != 0;
    report.is_moved = (mesh_changes & Msh::FOLLOW_MOVED) != 0;
    SetValueLinearSystem();
    RefactorAfterUpdate(report);
  } else if (UpdatesSinceFactor() != 0) {
    // Quiet pass after updates: the factor catches up with the matrix.
    FactorPreconditioner();
    report.is_refactored = true;
  }
  n_iter = kStepsPerIdlePass;
  report.steps = n_iter;
  is_quiet_pass = (mesh_changes & Msh::FOLLOW_MOVED_FLIPPED) == 0;
  report.outcome = SolveEigenStep();
  is_quiet_pass = false;
  report.frequency = frequency;
  return report;
}

bool CSolidEigenPipeline::FollowMesh(Msh::FollowFlag mesh_changes) {
  if (!HasSolid()) return false;
  if ((mesh_changes & Msh::FOLLOW_FLIPPED) != 0 && !UpdateConnectivity()) return false;
  if ((mesh_changes & Msh::FOLLOW_MOVED) != 0 && !UpdateMeshCoords()) return false;
  return true;
}

// ---- the steps ----

void CSolidEigenPipeline::Remesh() {
  MeshOutline();
  ExtrudeMesh();
}

void CSolidEigenPipeline::MeshOutline() {
  if (!settings.is_graded) {
    mesher.MeshByLength(cad, settings.elem_length, loop_ids);
    return;
  }
  Msh::COutlineGrading grading = settings.grading;
  grading.elem_length = settings.elem_length;
  const Msh::COutlineSizeField field(cad, loop_ids, grading);
  mesher.SetSizeField(&field);
  mesher.MeshByLength(cad, settings.elem_length, loop_ids);
  mesher.SetSizeField(nullptr);
}

void CSolidEigenPipeline::ExtrudeMesh() {
  mesh3d.Clear();
  mesh3d.Extrude(mesher, settings.height, settings.layer_length);
  refusal = MeshRefusal(mesh3d, mesher, cad);
  if (!refusal.empty()) mesh3d.Clear();  // no solid rather than one the solves cannot take
}

void CSolidEigenPipeline::BuildFields() {
  const CSolidFieldIds ids = BuildSolidFields(world, mesh3d, settings.element_order);
  id_field_coord = ids.coord;
  id_field_mode = ids.mode;
  id_field_rigid = ids.rigid;
  id_field_anim = ids.anim;
}

bool CSolidEigenPipeline::HasSolid() const { return id_field_mode != 0 && world.HasField(id_field_mode); }

void CSolidEigenPipeline::BuildPattern() {
  DropBackgroundFactor();  // before the values it reads go
  ls.Clear();
  workspace.slots.Clear();  // they belong to the pattern that goes
  ls.SetConsistentMass(Solid::UsesConsistentMass(settings));
  if (HasSolid()) ls.AddFieldPattern(id_field_mode, world);
  SetupPreconditionerPattern();
}

void CSolidEigenPipeline::SetupPreconditionerPattern() {
  factor_is_current = false;
  if (prec_other == nullptr) {
    prec.Clear();
    prec_cholesky.Clear();
    uses_cholesky = Solid::UsesCholesky(settings);
    if (!uses_cholesky) prec.fill_levels.push_back({settings.fill_level, -1});
  }
  if (HasSolid()) Preconditioner().SetupPattern(ls.SolverSystem());
}

// ---- the preconditioner ----

LsSol::CPreconditioner& CSolidEigenPipeline::Preconditioner() {
  if (prec_other != nullptr) return *prec_other;
  if (uses_cholesky) return prec_cholesky_projected;
  return prec;
}

const LsSol::CInverseIterationSettings& CSolidEigenPipeline::IterationSettings() const {
  static const LsSol::CInverseIterationSettings kPlainSettings;
  if (prec_other != nullptr) return kPlainSettings;
  return IterationSettingsFor(settings, uses_cholesky, factor_is_current, is_quiet_pass);
}

void CSolidEigenPipeline::SetPreconditioner(std::unique_ptr<LsSol::CPreconditioner> other) {
  DropBackgroundFactor();
  prec_other = std::move(other);
  SetupPreconditionerPattern();
  FactorPreconditioner();
}

const LsSol::CInverseIterationSettings& IterationSettingsFor(const CPipelineSettings& settings, bool uses_cholesky,
                                                             bool factor_is_current, bool is_quiet_pass) {
  if (!uses_cholesky) return is_quiet_pass ? settings.settle_iteration : settings.iteration;
  return factor_is_current ? settings.exact_iteration : settings.stale_iteration;
}

void KeepFactorRigidModes(LsSol::CLinearSystem& ls, const std::vector<int>& deflation_ids,
                          LsSol::CPreconditioner_Projected& projected, const std::vector<int>& deflation_mass_ids) {
  projected.outer_ids = deflation_ids;
  projected.outer_mass_ids = deflation_mass_ids;
  projected.inner_ids.clear();
  if (ls.GetTmpVectorCount() >= kTmpVectorCount)
    OrthonormalCopies(ls, deflation_ids, kFactorRigidVectorId, projected.inner_ids);
  // The factor's modes are the current ones until the matrix changes.
  projected.inner_spans_outer = true;
}

bool CSolidEigenPipeline::SetValueLinearSystem() {
  FinishBackgroundFactor();  // the worker reads the values this changes
  if (!HasSolid()) return false;
  ++matrix_version;
  factor_is_current = false;
  prec_cholesky_projected.inner_spans_outer = false;  // new rigid modes, the factor's stay
  return Solid::SetValueLinearSystem(ls, world, id_field_mode, deflation_ids, shift, settings.lame_lambda,
                                     settings.lame_mu, settings.density, &workspace, ElasticityOf(settings));
}

bool CSolidEigenPipeline::FactorPreconditioner() {
  DropBackgroundFactor();           // this factorisation replaces it
  factor_version = matrix_version;  // the factor now belongs to the current matrix
  if (!HasSolid()) return false;
  factor_is_current = Preconditioner().SetValue(ls.SolverSystem());
  if (factor_is_current && prec_other == nullptr && uses_cholesky) {
    KeepFactorRigidModes(ls.SolverSystem(), deflation_ids, prec_cholesky_projected,
                         ls.HasConsistentMass() ? RigidMassIds(deflation_ids) : std::vector<int>());
  }
  return factor_is_current;
}

bool CSolidEigenPipeline::StartBackgroundFactor() {
  if (!HasSolid() || prec_other != nullptr || !uses_cholesky) return false;
  if (prec_cholesky.FactorFlops() < settings.worker_factor_flops) return false;
  DropBackgroundFactor();
  prec_cholesky.StartSetValue(ls.SolverSystem());
  pending_version = matrix_version;
  return true;
}

bool CSolidEigenPipeline::FinishBackgroundFactor() {
  if (pending_version < 0) return false;
  const long version = pending_version;
  pending_version = -1;
  if (!prec_cholesky.IsSetValuePending()) return false;  // cancelled from outside (its Clear)
  // Only SetValueLinearSystem changes the matrix, and it finishes first.
  assert(version == matrix_version && "the matrix changed under the worker");
  factor_version = version;
  factor_is_current = prec_cholesky.FinishSetValue();
  // The deflation vectors are still the rigid modes of the factor's matrix.
  if (factor_is_current) {
    KeepFactorRigidModes(ls.SolverSystem(), deflation_ids, prec_cholesky_projected,
                         ls.HasConsistentMass() ? RigidMassIds(deflation_ids) : std::vector<int>());
  }
  return factor_is_current;
}

void CSolidEigenPipeline::DropBackgroundFactor() {
  prec_cholesky.CancelSetValue();
  pending_version = -1;
}

EEigenStepOutcome CSolidEigenPipeline::SolveEigenStep(CEigenStepReport* report) {
  last_step.Reset();
  if (!HasSolid()) {
    frequency = std::numeric_limits<double>::quiet_NaN();  // no pitch
    last_step.outcome = EIGEN_NO_SYSTEM;
  } else {
    Solid::SolveEigenStep(ls, Preconditioner(), world, id_field_mode, deflation_ids, shift, n_iter, frequency,
                          &last_step, IterationSettings());
  }
  if (report != nullptr) *report = last_step;
  return last_step.outcome;
}

bool CSolidEigenPipeline::UpdateMeshCoords() {
  if (!mesh3d.UpdateCoords(mesher.Points())) return false;
  return world.RefreshMeshCoords(id_field_coord, mesh3d);
}

bool CSolidEigenPipeline::UpdateConnectivity() {
  if (!mesh3d.Reconnect(mesher)) return false;
  if (!world.RefreshConnectivity(id_field_coord, mesh3d)) return false;  // the edges could not follow
  BuildPattern();
  return true;
}

}  // namespace Solid
