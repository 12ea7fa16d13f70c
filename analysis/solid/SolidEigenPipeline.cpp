#include "analysis/solid/SolidEigenPipeline.h"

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

}  // namespace

CSolidFieldIds BuildSolidFields(Fem::Field::CFieldWorld& world, const Msh::CMesh3D& mesh3d) {
  using Fem::Field::CORNER;
  using Fem::Field::VALUE;
  using Fem::Field::VECTOR3;
  constexpr int kSolidDimension = 3;  // tetrahedra only
  CSolidFieldIds ids;
  world.Clear();
  bool has_tets = false;
  for (const auto& array : mesh3d.tet_arrays) has_tets = has_tets || !array.elems.empty();
  if (!has_tets) return ids;  // nothing to analyse (a failed meshing or extrusion)
  ids.coord = world.ImportMesh(mesh3d);
  if (ids.coord == 0) return ids;
  // The mode field starts from the pseudo-random fill, the rigid modes at 0.
  ids.mode = world.MakeField_Field(ids.coord, kSolidDimension, VECTOR3, VALUE, CORNER);
  if (ids.mode != 0) world.GetField(ids.mode).FillRandom(world);
  for (unsigned& id : ids.rigid) id = world.MakeField_Field(ids.coord, kSolidDimension, VECTOR3, VALUE, CORNER);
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
  ids.anim = world.MakeField_Field(ids.coord, kSolidDimension, VECTOR3, VALUE, CORNER);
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
  const CSolidFieldIds ids = BuildSolidFields(world, mesh3d);
  id_field_coord = ids.coord;
  id_field_mode = ids.mode;
  id_field_rigid = ids.rigid;
  id_field_anim = ids.anim;
}

void CSolidEigenPipeline::BuildPattern() {
  ls.Clear();
  ls.AddFieldPattern(id_field_mode, world);
  prec.Clear();
  prec.fill_levels.push_back({settings.fill_level, -1});
  prec.SetupPattern(ls.SolverSystem());
}

bool CSolidEigenPipeline::SetValueLinearSystem() {
  return Solid::SetValueLinearSystem(ls, world, id_field_mode, id_field_rigid, deflation_ids, shift,
                                     settings.lame_lambda, settings.lame_mu, settings.density);
}

void CSolidEigenPipeline::FactorPreconditioner() { prec.SetValue(ls.SolverSystem()); }

EEigenStepOutcome CSolidEigenPipeline::SolveEigenStep(CEigenStepReport* report) {
  return Solid::SolveEigenStep(ls, prec, world, id_field_mode, deflation_ids, shift, n_iter, frequency,
                               report, settings.iteration);
}

bool CSolidEigenPipeline::UpdateMeshCoords() {
  if (!mesh3d.UpdateCoords(mesher.Points())) return false;
  return world.RefreshMeshCoords(id_field_coord, mesh3d);
}

bool CSolidEigenPipeline::UpdateConnectivity() {
  if (!mesh3d.Reconnect(mesher)) return false;
  world.RefreshConnectivity(id_field_coord, mesh3d);
  BuildPattern();
  return true;
}

}  // namespace Solid
