#include "tests/support/ExtrudedBar.h"

#include "cad/InitialBar.h"
#include "tests/support/SilenceStdout.h"

namespace TestSupport {

CExtrudedBar::CExtrudedBar(double elen) {
  CSilenceStdout quiet;
  world.reset(new Fem::Field::CFieldWorld);
  id_loop = cad.AddPolygonLoop(Cad::InitialBarOutline(), 0);
  if (id_loop == 0 || !mesher.MeshByLength(cad, elen, {id_loop}) || !mesh3d.Extrude(mesher, kThickness, kLayerLength))
    return;
  id_field_base = world->ImportMesh(mesh3d);
}

CExtrudedBar::~CExtrudedBar() {
  CSilenceStdout quiet;
  world.reset();
}

unsigned CExtrudedBar::MakeVectorField() {
  CSilenceStdout quiet;
  return world->MakeField_Field(id_field_base, 3, Fem::Field::VECTOR3, Fem::Field::VALUE, Fem::Field::CORNER);
}

}  // namespace TestSupport
