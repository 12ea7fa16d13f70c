#ifndef TARNWICK_TESTS_SUPPORT_EXTRUDEDBAR_H
#define TARNWICK_TESTS_SUPPORT_EXTRUDEDBAR_H

#include <memory>

#include "fem/field/FieldWorld.h"
#include "tests/support/MeshedBar.h"

namespace TestSupport {

// The program's solid in a field world: the meshed and extruded bar of
// CMeshedBar at element length elen, imported into a field world (base field
// id_field_base, no other field yet). The library's progress lines are
// silenced while it is built and destroyed (CSilenceStdout).
class CExtrudedBar : public CMeshedBar {
 public:
  explicit CExtrudedBar(double elen = kElementLength);
  ~CExtrudedBar();
  CExtrudedBar(const CExtrudedBar&) = delete;
  CExtrudedBar& operator=(const CExtrudedBar&) = delete;

  // Every step succeeded.
  bool IsBuilt() const { return id_field_base != 0; }
  // A VECTOR3 field with values on the corner nodes of the tetrahedra, all 0 (as
  // the program's mode fields). Returns its id (0 on failure); silenced.
  unsigned MakeVectorField();

  std::unique_ptr<Fem::Field::CFieldWorld> world;  // owned
  unsigned id_field_base = 0;
};

}  // namespace TestSupport

#endif
