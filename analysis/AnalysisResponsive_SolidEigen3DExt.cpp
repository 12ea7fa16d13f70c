#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"

#include <limits>

#include "cad/InitialBar.h"

CAnalysisResponsive_SolidEigen3DExt::CAnalysisResponsive_SolidEigen3DExt()
    : pipeline(cad, mesher), phase(0.0), is_accuracy_mode(false), accuracy_settings(Solid::AccuracySettings()) {
  UpdatePipelineSettings();
}

CAnalysisResponsive_SolidEigen3DExt::~CAnalysisResponsive_SolidEigen3DExt() { DeleteFieldDrawers(); }

// ---- building ----

void CAnalysisResponsive_SolidEigen3DExt::BuildInitialModel() { BuildModelOf(Cad::InitialBarOutline()); }

bool CAnalysisResponsive_SolidEigen3DExt::LoadOutline(const std::vector<Com::CVector2D>& outline) {
  // Tried on a model of its own first, so that a refused outline changes nothing.
  Cad::CCadObj2D_Move candidate;
  if (candidate.AddPolygonLoop(outline, 0) == 0) return false;
  BuildModelOf(outline);
  return true;
}

void CAnalysisResponsive_SolidEigen3DExt::SetAssemblyMaterial(double lame_lambda, double lame_mu, double density) {
  assembly_lame_lambda = lame_lambda;
  assembly_lame_mu = lame_mu;
  assembly_density = density;
  UpdatePipelineSettings();
}

void CAnalysisResponsive_SolidEigen3DExt::SetAssemblyElasticity(const std::vector<double>& elasticity) {
  assembly_elasticity = elasticity;
  UpdatePipelineSettings();
}

void CAnalysisResponsive_SolidEigen3DExt::BuildModelOf(const std::vector<Com::CVector2D>& outline) {
  cad.Clear();
  loop_ids.clear();
  const unsigned id_loop = cad.AddPolygonLoop(outline, 0);
  loop_ids.insert(id_loop);
  elem_length = ModeSettings().elem_length;
  mesh_mode = MESH_BY_LENGTH;
  // Whatever an interrupted drag left to do is void: everything follows the new
  // outline, and the picked element, kept for the next drag, is no longer marked.
  is_cad_moved = false;
  is_pick_marked = is_pick_current = false;
  ForgetMeshChanges();
  RebuildAll();
}

Solid::CPipelineSettings CAnalysisResponsive_SolidEigen3DExt::ModeSettings() const {
  if (is_accuracy_mode) {
    Solid::CPipelineSettings accurate = accuracy_settings;
    accurate.lame_lambda = assembly_lame_lambda;
    accurate.lame_mu = assembly_lame_mu;
    accurate.density = assembly_density;
    accurate.elasticity = assembly_elasticity;
    return accurate;
  }
  Solid::CPipelineSettings linear;
  linear.lame_lambda = assembly_lame_lambda;
  linear.lame_mu = assembly_lame_mu;
  linear.density = assembly_density;
  linear.elasticity = assembly_elasticity;
  // The ILU(2) on the program's mesh, the Cholesky factor where the element
  // length is set finer (Solid::IluHolds).
  linear.preconditioner = Solid::PRECONDITIONER_AUTO;
  linear.elem_length = kElementLength;
  linear.height = kExtrusionHeight;
  linear.layer_length = kLayerLength;
  linear.fill_level = kFillLevel;
  return linear;
}

void CAnalysisResponsive_SolidEigen3DExt::UpdatePipelineSettings() {
  pipeline.settings = ModeSettings();
  // The preconditioner's choice follows the element length now set, which may
  // be finer than the mode's.
  pipeline.settings.elem_length = elem_length;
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
  pipeline.RebuildSolid();
  // A new system: its first estimate starts from the pseudo-random vector.
  settling.Restart();
  settling.Observe(pipeline.frequency, pipeline.LastStep());
  overtones.Clear();
  BuildDrawers();
}

double CAnalysisResponsive_SolidEigen3DExt::SoundedPitch() const {
  return is_remesh_requested ? std::numeric_limits<double>::quiet_NaN() : settling.Sounded();
}

bool CAnalysisResponsive_SolidEigen3DExt::IsAtRest() const {
  const bool is_done = settling.IsSettled() || !HasSolid();
  return is_done && !is_cad_moved && !is_mesh_moved && !is_mesh_remeshed && pending_vertex_ids.empty() &&
         !is_remesh_requested && pipeline.UpdatesSinceFactor() == 0 && !IsOvertoneSolveDue();
}

bool CAnalysisResponsive_SolidEigen3DExt::IsOvertoneSolveDue() const {
  return settling.IsSettled() && HasSolid() && !overtones.IsDone() && !is_mesh_followed && loop_ids.size() == 1 &&
         !is_cad_moved && !is_mesh_moved && !is_mesh_remeshed && pending_vertex_ids.empty() && !is_remesh_requested;
}

void CAnalysisResponsive_SolidEigen3DExt::Remesh() {
  CAnalysisResponsive::Remesh();
  UpdatePipelineSettings();
  pipeline.ExtrudeMesh();
}

void CAnalysisResponsive_SolidEigen3DExt::BuildFields() {
  UpdatePipelineSettings();
  pipeline.BuildFields();
}

void CAnalysisResponsive_SolidEigen3DExt::BuildPattern() {
  UpdatePipelineSettings();
  pipeline.BuildPattern();
}

void CAnalysisResponsive_SolidEigen3DExt::BuildFieldsAndPattern() {
  BuildFields();
  BuildPattern();
}

void CAnalysisResponsive_SolidEigen3DExt::ClearSolver() {
  pipeline.ls.Clear();
  pipeline.prec.Clear();
  pipeline.prec_cholesky.Clear();
}

void CAnalysisResponsive_SolidEigen3DExt::RefactorPreconditioner() {
  BuildPattern();
  pipeline.SetValueLinearSystem();
  pipeline.FactorPreconditioner();
}

void CAnalysisResponsive_SolidEigen3DExt::SolveEigenStep() { pipeline.SolveEigenStep(); }

// ---- the idle pass ----

void CAnalysisResponsive_SolidEigen3DExt::IdleStep() {
  if (IsAtRest()) return;
  if (IsOvertoneSolveDue()) {
    // The outline's vertices in the order they were made: its polygon, hence its mesh.
    std::vector<Com::CVector2D> outline;
    for (unsigned id : cad.ElementIds(Cad::CAD_VERTEX)) outline.push_back(cad.VertexPosition(id));
    Solid::CPipelineSettings settings = ModeSettings();
    settings.elem_length = elem_length;
    overtones.Solve(outline, settings);
    return;
  }
  // The drag is over and the mesh had only followed it: the outline's own mesh.
  if (TakeRemeshRequest()) {
    is_cad_moved = false;
    ForgetMeshChanges();
    RebuildAll();
    return;
  }
  // The outline changed and the mesh did not follow it incrementally.
  if (is_cad_moved && !is_mesh_moved && !is_mesh_remeshed) {
    is_cad_moved = false;
    RebuildAll();
    return;
  }
  // The mesh followed the outline (an update), or nothing changed (a quiet pass).
  Msh::FollowFlag mesh_changes = Msh::FOLLOW_NONE;
  if (is_mesh_remeshed) mesh_changes = mesh_changes | Msh::FOLLOW_FLIPPED;
  if (is_mesh_moved) mesh_changes = mesh_changes | Msh::FOLLOW_MOVED;
  if (mesh_changes != Msh::FOLLOW_NONE) is_cad_moved = false;
  is_mesh_remeshed = false;
  is_mesh_moved = false;
  UpdatePipelineSettings();
  const Solid::CIdlePassReport report = pipeline.IdlePass(mesh_changes);
  if (report.is_rebuild_needed) {
    RebuildAll();  // the solid no longer fits the 2D mesh
    return;
  }
  // The overtones belong to a settled shape: gone while it moves.
  if (settling.Observe(report.frequency, pipeline.LastStep()) != Solid::PITCH_SETTLED) overtones.Clear();
  // Moved points only: the drawers keep their element lists and take the new
  // geometry (the field drawers below); new connectivity: new drawers.
  if (report.is_reconnected) {
    BuildDrawers();
  } else if (report.is_moved) {
    UpdateOutlineDrawer();
  }
  if (!drawers.RefreshFromWorld(pipeline.world) && HasSolid()) BuildDrawers();  // they no longer fit the world
}
