#ifndef TARNWICK_TESTS_SUPPORT_MESHEDBAR_H
#define TARNWICK_TESTS_SUPPORT_MESHEDBAR_H

#include "cad/CadObj2D_Move.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D_Edit.h"

namespace TestSupport {

// The program's bar as the analysis builds it: the initial outline
// (Cad::InitialBarOutline) as CAD loop 1, its 2D analysis mesh, and the solid
// extruded from that mesh. The one meshed bar of the msh and field tests.
struct CMeshedBar {
  // The program's element length, thickness and layer length.
  static constexpr double kElementLength = 10.0;
  static constexpr double kThickness = 4.0;
  static constexpr double kLayerLength = 2.0;

  // Adds the outline to an empty model and meshes it at element length elen.
  // False when a step fails.
  bool Mesh(double elen = kElementLength);
  // Mesh, then the solid of the program's thickness in layers of kLayerLength.
  bool MeshAndExtrude(double elen = kElementLength);

  Cad::CCadObj2D_Move cad;
  Msh::CMesher2D_Edit mesh;
  Msh::CMesh3D_Extrude solid;
  unsigned id_loop = 0;
};

}  // namespace TestSupport

#endif
