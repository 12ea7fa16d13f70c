#include "analysis/solid/SolidEigenPipeline.h"

#include <cmath>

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
// made from (orthonormal), between the solver's work vectors (0..2) and the
// current rigid modes (kFirstRigidVectorId..).
constexpr int kFactorRigidVectorId = 3;
static_assert(kFactorRigidVectorId + kRigidModeCount <= kFirstRigidVectorId, "vector ids overlap");

// Copies the vectors `from` into to, to + 1, ... and orthonormalises the
// copies (Gram-Schmidt in order); a copy without length is dropped. Their ids.
std::vector<int> OrthonormalCopies(LsSol::CLinearSystem& ls, const std::vector<int>& from, int to) {
  std::vector<int> ids;
  for (int id : from) {
    const int copy = to + static_cast<int>(ids.size());
    ls.Copy(id, copy);
    for (int q : ids) ls.AddScaled(-ls.Dot(q, copy), q, copy);  // v = v - (q, v) q
    const double nn = ls.Dot(copy, copy);
    if (!(nn > 0.0) || !std::isfinite(nn)) continue;
    ls.Scale(1.0 / std::sqrt(nn), copy);
    ids.push_back(copy);
  }
  return ids;
}

}  // namespace

CPipelineSettings AccuracySettings() {
  CPipelineSettings settings;
  settings.element_order = 2;
  // Measured on the initial bar (modes 1 and 2 against the continuum's
  // 294.32 and 811.84 Hz): element length 10 gives -2.07 / -1.11 cents with
  // one layer and -2.05 / -1.90 with two, 9 gives -2.05 / +0.34; 8 with one
  // layer is the cheapest mesh within 2 cents: -1.28 / -0.45 (4113 unknowns).
  settings.elem_length = 8.0;
  settings.layer_length = 4.0;  // one layer through the thickness
  settings.preconditioner = PRECONDITIONER_CHOLESKY;
  return settings;
}

bool IluHolds(const CPipelineSettings& settings) {
  return settings.element_order == 1 && settings.elem_length >= kIluElementLength &&
         settings.layer_length >= kIluLayerLength;
}

bool UsesCholesky(const CPipelineSettings& settings) {
  switch (settings.preconditioner) {
    case PRECONDITIONER_ILU:
      return false;
    case PRECONDITIONER_CHOLESKY:
      return true;
    case PRECONDITIONER_AUTO:
      break;
  }
  return !IluHolds(settings);
}

CSolidFieldIds BuildSolidFields(Fem::Field::CFieldWorld& world, const Msh::CMesh3D& mesh3d, int element_order) {
  using Fem::Field::VALUE;
  using Fem::Field::VECTOR3;
  constexpr int kSolidDimension = 3;  // tetrahedra only
  const Fem::Field::NodeConfig nodes =
      element_order == 2 ? Fem::Field::CORNER | Fem::Field::EDGE : Fem::Field::CORNER;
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

CSolidEigenPipeline::CSolidEigenPipeline(const CPipelineSettings& settings_in) : settings(settings_in) {}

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
  BuildFields();
  BuildPattern();
  n_iter = 3;
  SetValueLinearSystem();
  FactorPreconditioner();
  SolveEigenStep();
  n_iter = 1;
}

void CSolidEigenPipeline::Remesh() {
  mesher.MeshByLength(cad, settings.elem_length, loop_ids);
  mesh3d.Clear();
  mesh3d.Extrude(mesher, settings.height, settings.layer_length);
}

void CSolidEigenPipeline::BuildFields() {
  const CSolidFieldIds ids = BuildSolidFields(world, mesh3d, settings.element_order);
  id_field_coord = ids.coord;
  id_field_mode = ids.mode;
  id_field_rigid = ids.rigid;
  id_field_anim = ids.anim;
}

void CSolidEigenPipeline::BuildPattern() {
  ls.Clear();
  ls.AddFieldPattern(id_field_mode, world);
  prec.Clear();
  prec_cholesky.Clear();
  factor_is_current = false;
  uses_cholesky = UsesCholesky(settings);
  if (uses_cholesky) {
    prec_cholesky.SetupPattern(ls.SolverSystem());
  } else {
    prec.fill_levels.push_back({settings.fill_level, -1});
    prec.SetupPattern(ls.SolverSystem());
  }
}

LsSol::CPreconditioner& CSolidEigenPipeline::Preconditioner() {
  if (uses_cholesky) return prec_cholesky_projected;
  return prec;
}

const LsSol::CInverseIterationSettings& CSolidEigenPipeline::IterationSettings() const {
  return IterationSettingsFor(settings, uses_cholesky, factor_is_current);
}

const LsSol::CInverseIterationSettings& IterationSettingsFor(const CPipelineSettings& settings, bool uses_cholesky,
                                                             bool factor_is_current) {
  if (!uses_cholesky) return settings.iteration;
  return factor_is_current ? settings.exact_iteration : settings.stale_iteration;
}

void KeepFactorRigidModes(LsSol::CLinearSystem& ls, const std::vector<int>& deflation_ids,
                          LsSol::CPreconditioner_Projected& projected) {
  projected.outer_ids = deflation_ids;
  projected.inner_ids.clear();
  if (ls.GetTmpVectorCount() >= kTmpVectorCount)
    projected.inner_ids = OrthonormalCopies(ls, deflation_ids, kFactorRigidVectorId);
}

bool CSolidEigenPipeline::SetValueLinearSystem() {
  factor_is_current = false;
  return Solid::SetValueLinearSystem(ls, world, id_field_mode, id_field_rigid, deflation_ids, shift,
                                     settings.lame_lambda, settings.lame_mu, settings.density);
}

bool CSolidEigenPipeline::FactorPreconditioner() {
  if (!uses_cholesky) {
    factor_is_current = prec.SetValue(ls.SolverSystem());
    return factor_is_current;
  }
  factor_is_current = prec_cholesky.SetValue(ls.SolverSystem());
  if (!factor_is_current) return false;
  KeepFactorRigidModes(ls.SolverSystem(), deflation_ids, prec_cholesky_projected);
  return true;
}

EEigenStepOutcome CSolidEigenPipeline::SolveEigenStep(CEigenStepReport* report) {
  return Solid::SolveEigenStep(ls, Preconditioner(), world, id_field_mode, deflation_ids, shift, n_iter,
                               frequency, report, IterationSettings());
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
