#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"

#include <cmath>
#include <limits>

#include "analysis/solid/SolidEigenPipeline.h"
#include "analysis/solid/SolidEigenSolve.h"
#include "cad/InitialBar.h"
#include "fem/field/ElemAry.h"
#include "fem/field/Field.h"

int CAnalysisResponsive_SolidEigen3DExt::refactor_counter = 0;

namespace {

constexpr double kNoPitch = std::numeric_limits<double>::quiet_NaN();

}  // namespace

CAnalysisResponsive_SolidEigen3DExt::CAnalysisResponsive_SolidEigen3DExt()
    : id_field_coord(0),
      id_field_mode(0),
      n_iter(1),
      shift(0.0),
      id_field_rigid{},
      frequency(0.0),
      id_field_anim(0),
      phase(0.0),
      is_accuracy_mode(false),
      accuracy_settings(Solid::AccuracySettings()) {}

CAnalysisResponsive_SolidEigen3DExt::~CAnalysisResponsive_SolidEigen3DExt() { DeleteFieldDrawers(); }

// ---- building ----

void CAnalysisResponsive_SolidEigen3DExt::BuildInitialModel() {
  cad.Clear();
  loop_ids.clear();
  const unsigned id_loop = cad.AddPolygonLoop(Cad::InitialBarOutline(), 0);
  loop_ids.insert(id_loop);
  elem_length = ModeSettings().elem_length;
  mesh_mode = MESH_BY_LENGTH;
  // Whatever an interrupted drag left to do is void: everything follows the new outline.
  is_cad_moved = false;
  ForgetMeshChanges();
  RebuildAll();
}

Solid::CPipelineSettings CAnalysisResponsive_SolidEigen3DExt::ModeSettings() const {
  if (is_accuracy_mode) return accuracy_settings;
  Solid::CPipelineSettings linear;
  // The ILU(2) on the program's mesh, the Cholesky factor where the element
  // length is set finer (Solid::IluHolds).
  linear.preconditioner = Solid::PRECONDITIONER_AUTO;
  linear.elem_length = kElementLength;
  linear.height = kExtrusionHeight;
  linear.layer_length = kLayerLength;
  linear.fill_level = kFillLevel;
  return linear;
}

void CAnalysisResponsive_SolidEigen3DExt::SetAccuracyMode(bool on, const Solid::CPipelineSettings& settings) {
  if (on == is_accuracy_mode) return;
  is_accuracy_mode = on;
  if (on) accuracy_settings = settings;
  elem_length = ModeSettings().elem_length;
  // Whatever the old mode's mesh followed is void: the new mode starts from the outline.
  is_cad_moved = false;
  ForgetMeshChanges();
  RebuildAll();
}

void CAnalysisResponsive_SolidEigen3DExt::RebuildAll() {
  Remesh();
  BuildFields();
  BuildPattern();
  n_iter = kStepsAfterRebuild;
  SetValueLinearSystem();
  RefactorNumeric();
  SolveEigenStep();
  n_iter = 1;
  BuildDrawers();
}

void CAnalysisResponsive_SolidEigen3DExt::Remesh() {
  CAnalysisResponsive::Remesh();
  mesh3d.Clear();
  const Solid::CPipelineSettings settings = ModeSettings();
  mesh3d.Extrude(mesher, settings.height, settings.layer_length);
}

void CAnalysisResponsive_SolidEigen3DExt::BuildFields() {
  const Solid::CSolidFieldIds ids = Solid::BuildSolidFields(world, mesh3d, ModeSettings().element_order);
  id_field_coord = ids.coord;
  id_field_mode = ids.mode;
  id_field_rigid = ids.rigid;
  id_field_anim = ids.anim;
}

void CAnalysisResponsive_SolidEigen3DExt::BuildPattern() {
  ls.Clear();
  if (HasSolid()) ls.AddFieldPattern(id_field_mode, world);
  SetupPreconditionerPattern();
}

void CAnalysisResponsive_SolidEigen3DExt::BuildFieldsAndPattern() {
  BuildFields();
  BuildPattern();
}

void CAnalysisResponsive_SolidEigen3DExt::ClearSolver() {
  ls.Clear();
  prec.Clear();
  cholesky.Clear();
}

bool CAnalysisResponsive_SolidEigen3DExt::HasSolid() const {
  return id_field_mode != 0 && world.HasField(id_field_mode);
}

// ---- the preconditioner ----

LsSol::CPreconditioner& CAnalysisResponsive_SolidEigen3DExt::ActivePreconditioner() {
  if (prec_other != nullptr) return *prec_other;
  if (uses_cholesky) return cholesky_projected;
  return prec;
}

void CAnalysisResponsive_SolidEigen3DExt::SetPreconditioner(std::unique_ptr<LsSol::CPreconditioner> other) {
  prec_other = std::move(other);
  SetupPreconditionerPattern();
  RefactorNumeric();
}

void CAnalysisResponsive_SolidEigen3DExt::SetupPreconditionerPattern() {
  if (prec_other == nullptr) {
    prec.Clear();
    cholesky.Clear();
    prec.fill_levels.emplace_back(ModeSettings().fill_level, -1);
    // The choice follows the element length now set, which may be finer than the mode's.
    Solid::CPipelineSettings settings = ModeSettings();
    settings.elem_length = elem_length;
    uses_cholesky = Solid::UsesCholesky(settings);
  }
  if (HasSolid()) ActivePreconditioner().SetupPattern(ls.SolverSystem());
}

void CAnalysisResponsive_SolidEigen3DExt::RefactorNumeric() {
  refactor_counter = 0;  // the factor now belongs to the current matrix
  if (!HasSolid()) return;
  is_factor_current = ActivePreconditioner().SetValue(ls.SolverSystem());
  if (is_factor_current && prec_other == nullptr && uses_cholesky)
    Solid::KeepFactorRigidModes(ls.SolverSystem(), deflation_ids, cholesky_projected);
}

void CAnalysisResponsive_SolidEigen3DExt::RefactorPreconditioner() {
  SetupPreconditionerPattern();
  SetValueLinearSystem();
  RefactorNumeric();
}

// ---- the numeric steps ----

void CAnalysisResponsive_SolidEigen3DExt::SetValueLinearSystem() {
  if (!HasSolid()) return;
  is_factor_current = false;
  Solid::SetValueLinearSystem(ls, world, id_field_mode, id_field_rigid, deflation_ids, shift);
}

void CAnalysisResponsive_SolidEigen3DExt::SolveEigenStep() {
  last_step = Solid::CEigenStepReport();
  if (!HasSolid()) {
    frequency = kNoPitch;
    last_step.outcome = Solid::EIGEN_NO_SYSTEM;
    return;
  }
  // An installed preconditioner gets the plain solve settings (0.001, 300).
  const LsSol::CInverseIterationSettings settings =
      prec_other != nullptr ? LsSol::CInverseIterationSettings()
                            : Solid::IterationSettingsFor(ModeSettings(), uses_cholesky, is_factor_current);
  Solid::SolveEigenStep(ls, ActivePreconditioner(), world, id_field_mode, deflation_ids, shift, n_iter, frequency,
                        &last_step, settings);
}

// ---- the idle pass ----

void CAnalysisResponsive_SolidEigen3DExt::IdleStep() {
  // 0. The drag is over and the mesh had only followed it: the outline's own mesh.
  if (TakeRemeshRequest()) {
    is_cad_moved = false;
    ForgetMeshChanges();
    RebuildAll();
    return;
  }
  // 1. The outline changed and the mesh did not follow it incrementally.
  if (is_cad_moved && !is_mesh_moved && !is_mesh_remeshed) {
    is_cad_moved = false;
    RebuildAll();
    return;
  }
  if (is_mesh_moved || is_mesh_remeshed) {
    // 2. Incremental update: the mesh followed the outline.
    is_cad_moved = false;
    bool is_in_step = HasSolid();
    bool is_pattern_new = false;
    if (is_mesh_remeshed) {
      is_mesh_remeshed = false;
      is_in_step = is_in_step && mesh3d.Reconnect(mesher) && world.RefreshConnectivity(id_field_coord, mesh3d);
      if (is_in_step) {
        BuildPattern();
        is_pattern_new = true;
      }
    }
    if (is_mesh_moved) {
      is_mesh_moved = false;
      is_in_step = is_in_step && mesh3d.UpdateCoords(mesher.Points()) && world.RefreshMeshCoords(id_field_coord, mesh3d);
    }
    if (!is_in_step) {
      // The solid no longer fits the 2D mesh: rebuild it rather than analyse a stale one.
      RebuildAll();
      return;
    }
    SetValueLinearSystem();
    // A new pattern has an empty factor: it is factorised at once, not three updates later.
    if (is_pattern_new || ++refactor_counter == kUpdatesPerRefactor) RefactorNumeric();
    // Moved points only: the drawers keep their element lists and take the new
    // geometry (the field drawers below); new connectivity: new drawers.
    if (is_pattern_new) {
      BuildDrawers();
    } else {
      UpdateOutlineDrawer();
    }
  } else if (refactor_counter != 0) {
    // 3. Quiet pass after updates: the factor catches up with the matrix.
    RefactorNumeric();
  }
  n_iter = kStepsPerIdlePass;
  SolveEigenStep();
  if (!drawers.RefreshFromWorld(world) && HasSolid()) BuildDrawers();  // they no longer fit the world
}
