#ifndef TARNWICK_TESTS_SUPPORT_EXTRUDEDBAR_H
#define TARNWICK_TESTS_SUPPORT_EXTRUDEDBAR_H

#include <memory>

#include "cad/CadObj2D_Move.h"
#include "fem/field/FieldWorld.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"

namespace TestSupport {

// The program's solid, built as the program builds it: the initial bar outline
// (one CAD loop) meshed at element length elen, extruded 4 units thick in layers
// of 2, and imported into a field world (base field id_field_base, no other
// field yet). The library's progress lines are silenced while it is built and
// destroyed (CSilenceStdout).
class CExtrudedBar {
 public:
  static constexpr double kThickness = 4.0;
  static constexpr double kLayerLength = 2.0;

  explicit CExtrudedBar(double elen = 10.0);
  ~CExtrudedBar();
  CExtrudedBar(const CExtrudedBar&) = delete;
  CExtrudedBar& operator=(const CExtrudedBar&) = delete;

  // Every step succeeded.
  bool IsBuilt() const { return id_field_base != 0; }
  // A VECTOR3 field with values on the corner nodes of the tetrahedra, all 0 (as
  // the program's mode fields). Returns its id (0 on failure); silenced.
  unsigned MakeVectorField();

  Cad::CCadObj2D_Move cad;
  unsigned id_loop = 0;
  Msh::CMesher2D mesher;
  Msh::CMesh3D_Extrude mesh3d;
  std::unique_ptr<Fem::Field::CFieldWorld> world;  // owned
  unsigned id_field_base = 0;
};

}  // namespace TestSupport

#endif
