#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"

#include <chrono>
#include <limits>
#include <thread>

#include "analysis/solid/MatrixGather.h"
#include "cad/BarProfile.h"
#include "cad/InitialBar.h"

CAnalysisResponsive_SolidEigen3DExt::CAnalysisResponsive_SolidEigen3DExt()
    : pipeline(cad, mesher),
      phase(0.0),
      is_accuracy_mode(false),
      profile_width(Cad::kInitialProfileWidth),
      accuracy_settings(Solid::AccuracySettings()) {
  UpdatePipelineSettings();
}

CAnalysisResponsive_SolidEigen3DExt::~CAnalysisResponsive_SolidEigen3DExt() { DeleteFieldDrawers(); }

// ---- building ----

void CAnalysisResponsive_SolidEigen3DExt::BuildInitialModel() {
  BuildModelOf(is_profile_mode ? Cad::InitialProfileOutline() : Cad::InitialBarOutline());
}

std::vector<Com::CVector2D> CAnalysisResponsive_SolidEigen3DExt::CurrentOutline() const {
  std::vector<Com::CVector2D> outline;
  for (unsigned id : cad.ElementIds(Cad::CAD_VERTEX)) outline.push_back(cad.VertexPosition(id));
  return outline;
}

void CAnalysisResponsive_SolidEigen3DExt::SetProfileMode(bool on) {
  if (on == is_profile_mode) return;
  std::vector<Com::CVector2D> shown = CurrentOutline();
  is_profile_mode = on;
  is_profile_dragging = false;
  shown_mode = 0;
  const std::vector<Com::CVector2D> next = other_outline;
  other_outline = std::move(shown);
  if (next.empty() || !LoadOutline(next)) BuildInitialModel();
}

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

void CAnalysisResponsive_SolidEigen3DExt::SetAssemblyElasticity(const std::vector<double>& plan,
                                                                const std::vector<double>& profile) {
  assembly_elasticity = plan;
  assembly_profile_elasticity = profile;
  UpdatePipelineSettings();
}

void CAnalysisResponsive_SolidEigen3DExt::BuildModelOf(const std::vector<Com::CVector2D>& outline) {
  cad.Clear();
  loop_ids.clear();
  const unsigned id_loop = cad.AddPolygonLoop(outline, 0);
  loop_ids.insert(id_loop);
  is_profile_dragging = false;  // a new outline is meshed at its mode's own mesh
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
  if (is_profile_mode) {
    Solid::CPipelineSettings profile =
        is_profile_dragging ? Solid::ProfileDragSettings(profile_width) : Solid::ProfileSettings(profile_width);
    profile.lame_lambda = assembly_lame_lambda;
    profile.lame_mu = assembly_lame_mu;
    profile.density = assembly_density;
    profile.elasticity = assembly_profile_elasticity;
    return profile;
  }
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
  // The program's choice (Solid::UsesCholesky), or the ILU(2) when chosen.
  linear.preconditioner = linear_preconditioner;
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

void CAnalysisResponsive_SolidEigen3DExt::SetAccurateSettle(bool on) {
  if (on == is_accurate_graded) return;
  is_accurate_graded = on;
  ForgetSettledModes();  // the settled modes are due again, of the new kind
}

void CAnalysisResponsive_SolidEigen3DExt::SetPreconditionerChoice(Solid::EPreconditionerChoice choice) {
  if (choice == linear_preconditioner) return;
  linear_preconditioner = choice;
  if (is_accuracy_mode) return;  // its own factor; the choice applies when it ends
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
  ForgetSettledModes();
  held_accurate_pitch = std::numeric_limits<double>::quiet_NaN();  // silent until the new shape settles
  BuildDrawers();
}

void CAnalysisResponsive_SolidEigen3DExt::ForgetSettledModes() {
  overtones.Clear();
  profile_modes.Clear();
  accurate.Cancel();
}

double CAnalysisResponsive_SolidEigen3DExt::SettledPitch() const {
  const double none = std::numeric_limits<double>::quiet_NaN();
  if (UsesAccurateSolve())
    return accurate.IsSettled() && !accurate.Modes().frequencies.empty() ? accurate.Modes().frequencies[0] : none;
  return settling.IsSettled() ? settling.Live() : none;
}

double CAnalysisResponsive_SolidEigen3DExt::SoundedPitch() const {
  const double none = std::numeric_limits<double>::quiet_NaN();
  if (is_remesh_requested) return none;
  // The accuracy mode sounds its graded pitch once known, and while a drag
  // moves the estimate, the pitch the drag began from.
  if (UsesAccurateSolve()) {
    if (accurate.IsSettled()) return SettledPitch();
    if (accurate.IsRunning() || settling.IsSettled()) return none;
    return held_accurate_pitch;
  }
  return settling.Sounded();
}

bool CAnalysisResponsive_SolidEigen3DExt::IsAtRest() const { return IsQuiet() && !accurate.IsRunning(); }

bool CAnalysisResponsive_SolidEigen3DExt::IsQuiet() const {
  const bool is_done = settling.IsSettled() || !HasSolid();
  return is_done && !is_cad_moved && !is_mesh_moved && !is_mesh_remeshed && pending_vertex_ids.empty() &&
         !is_remesh_requested && pipeline.UpdatesSinceFactor() == 0 && !IsOvertoneSolveDue();
}

bool CAnalysisResponsive_SolidEigen3DExt::IsOvertoneSolveDue() const {
  const bool is_done = is_profile_mode       ? profile_modes.IsDone() || is_profile_dragging
                       : UsesAccurateSolve() ? accurate.Modes().stage != Solid::ACCURATE_NONE
                                             : overtones.IsDone();
  return settling.IsSettled() && HasSolid() && !is_done && !is_mesh_followed && loop_ids.size() == 1 && !is_cad_moved &&
         !is_mesh_moved && !is_mesh_remeshed && pending_vertex_ids.empty() && !is_remesh_requested;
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
  pipeline.prec_cholesky.Clear();  // first: its worker may be reading the system's values
  pipeline.ls.Clear();
  pipeline.prec.Clear();
}

void CAnalysisResponsive_SolidEigen3DExt::RefactorPreconditioner() {
  BuildPattern();
  pipeline.SetValueLinearSystem();
  pipeline.FactorPreconditioner();
}

void CAnalysisResponsive_SolidEigen3DExt::SolveEigenStep() { pipeline.SolveEigenStep(); }

// ---- the idle pass ----

void CAnalysisResponsive_SolidEigen3DExt::IdleStep() {
  // What the worker published, taken at the pass boundary.
  if (accurate.Poll() && accurate.IsSettled()) held_accurate_pitch = SettledPitch();
  if (IsAtRest()) return;
  if (IsQuiet()) {
    // Only the worker is busy: the pass waits a little instead of spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerPollMs));
    return;
  }
  if (IsOvertoneSolveDue()) {
    // The outline's vertices in the order they were made: its polygon, hence its mesh.
    const std::vector<Com::CVector2D> outline = CurrentOutline();
    Solid::CPipelineSettings settings = ModeSettings();
    settings.elem_length = elem_length;
    if (UsesAccurateSolve())
      accurate.Start(outline, Solid::SettledSolveSettings(settings));
    else if (is_profile_mode)
      profile_modes.Solve(outline, settings);
    else
      overtones.Solve(outline, settings);
    return;
  }
  // A profile drag began: it is followed on the drag mesh, from a rebuild.
  if (is_profile_mode && !is_profile_dragging && is_cad_moved) {
    is_profile_dragging = true;
    elem_length = ModeSettings().elem_length;
    is_cad_moved = false;
    ForgetMeshChanges();
    RebuildAll();
    return;
  }
  // The drag is over and the mesh had only followed it: the outline's own mesh.
  if (TakeRemeshRequest()) {
    if (is_profile_dragging) {
      is_profile_dragging = false;
      elem_length = ModeSettings().elem_length;
    }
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
  if (settling.Observe(report.frequency, pipeline.LastStep()) != Solid::PITCH_SETTLED) ForgetSettledModes();
  // Moved points only: the drawers keep their element lists and take the new
  // geometry (the field drawers below); new connectivity: new drawers.
  if (report.is_reconnected) {
    BuildDrawers();
  } else if (report.is_moved) {
    UpdateOutlineDrawer();
  }
  if (!drawers.RefreshFromWorld(pipeline.world) && HasSolid()) BuildDrawers();  // they no longer fit the world
}

void CAnalysisResponsive_SolidEigen3DExt::RequestRemesh() {
  CAnalysisResponsive::RequestRemesh();
  if (is_profile_dragging) is_remesh_requested = true;  // back to the profile mesh, however the drag went
}

const std::vector<double>* CAnalysisResponsive_SolidEigen3DExt::ShownShape() const {
  if (!is_profile_mode || shown_mode <= 0 || !profile_modes.IsDone() || !HasSolid()) return nullptr;
  const Solid::ModeSolveResult& result = profile_modes.Result();
  if (shown_mode > static_cast<int>(result.shapes.size())) return nullptr;
  // The same nodes in the same order: the solve meshed the outline the window shows.
  const Solid::SolidMesh shown = Solid::SolidMeshOf(pipeline.mesh3d);
  if (shown.coords != result.mesh.coords) return nullptr;
  return &result.shapes[static_cast<std::size_t>(shown_mode - 1)].displacement;
}
