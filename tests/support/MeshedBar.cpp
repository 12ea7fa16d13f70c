/*
 * Builds the bar in stages, each run only if the one before succeeded.
 */
#include "tests/support/MeshedBar.h"

#include "cad/InitialBar.h"

namespace TestSupport {

bool CMeshedBar::Mesh(double elen) {
  id_loop = cad.AddPolygonLoop(Cad::InitialBarOutline(), 0);
  // A loop id other than 1 counts as failure.
  return id_loop == 1 && mesh.MeshByLength(cad, elen, {id_loop});
}

bool CMeshedBar::MeshAndExtrude(double elen) { return Mesh(elen) && solid.Extrude(mesh, kThickness, kLayerLength); }

}  // namespace TestSupport
