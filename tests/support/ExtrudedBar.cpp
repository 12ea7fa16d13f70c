/*
 * Builds the bar's solid and imports it into a field world, keeping a CSilenceStdout alive through
 * construction, destruction and field creation.
 */
#include "tests/support/ExtrudedBar.h"

#include "tests/support/SilenceStdout.h"

namespace TestSupport {

CExtrudedBar::CExtrudedBar(double elen) {
  CSilenceStdout quiet;
  world.reset(new Fem::Field::CFieldWorld);
  // Returning here leaves id_field_base at 0, which IsBuilt reports as failure.
  if (!MeshAndExtrude(elen)) return;
  id_field_base = world->ImportMesh(solid);
}

CExtrudedBar::~CExtrudedBar() {
  CSilenceStdout quiet;
  // Reset explicitly so that the world is destroyed while quiet still exists; members are
  // destroyed only after this body.
  world.reset();
}

unsigned CExtrudedBar::MakeVectorField() {
  CSilenceStdout quiet;
  return world->MakeField_Field(id_field_base, 3, Fem::Field::VECTOR3, Fem::Field::VALUE, Fem::Field::CORNER);
}

}  // namespace TestSupport
