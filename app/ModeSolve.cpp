/*
 * Meshes the outline and copies the nodes and tetrahedra into the result. When BuildBarMesh fails,
 * its error is passed on and result.mesh is left as it was.
 */
#include "app/ModeSolve.h"

#include "app/BarMesh.h"

namespace Solve {

bool SolveModes(const std::vector<Com::CVector2D>& outline, const SolveOptions& options, ModeSolveResult& result,
                std::string& error) {
  Msh::CMesher2D mesher;
  Msh::CMesh3D_Extrude mesh3d;
  if (!BuildBarMesh(outline, options.element_length, options.thickness, options.layer_length, mesher, mesh3d, error))
    return false;
  result.mesh = SolidMeshOf(mesh3d);
  error = "the eigen solver is not part of this build";
  return false;
}

}  // namespace Solve
