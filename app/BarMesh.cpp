/*
 * Carries an outline through a CAD loop and a triangle mesh to extruded tetrahedra, stopping at
 * the first stage that yields nothing, and flattens a finished mesh into coordinate and index
 * arrays.
 */
#include "app/BarMesh.h"

#include "cad/CadObj2D.h"

namespace Solve {

bool BuildBarMesh(const std::vector<Com::CVector2D>& outline, double element_length, double thickness,
                  double layer_length, Msh::CMesher2D& mesher, Msh::CMesh3D_Extrude& mesh3d, std::string& error) {
  Cad::CCadObj2D cad;
  const unsigned id_loop = cad.AddPolygonLoop(outline, 0);
  if (id_loop == 0) {
    error = "the CAD model refuses the outline";
    return false;
  }
  if (!mesher.MeshByLength(cad, element_length, {id_loop}) || mesher.tri_arrays.empty()) {
    error = "empty mesh: the outline gave no triangles";
    return false;
  }
  // Cleared only now, so a refused outline or a failed triangulation leaves mesh3d's previous
  // contents in place.
  mesh3d.Clear();
  if (!mesh3d.Extrude(mesher, thickness, layer_length) || mesh3d.tet_arrays.empty() ||
      mesh3d.tet_arrays[0].elems.empty()) {
    error = "empty mesh: the extrusion gave no tetrahedra";
    return false;
  }
  return true;
}

SolidMesh SolidMeshOf(const Msh::CMesh3D& mesh3d) {
  SolidMesh solid;
  // Point i lands at coords[3i] to coords[3i + 2], so the tetrahedra's corner indices carry over
  // unchanged.
  for (const Com::CVector3D& p : mesh3d.points) solid.coords.insert(solid.coords.end(), {p.x, p.y, p.z});
  for (const auto& array : mesh3d.tet_arrays)
    for (const Msh::MeshTet& tet : array.elems)
      solid.tets.insert(solid.tets.end(), {tet.pnt[0], tet.pnt[1], tet.pnt[2], tet.pnt[3]});
  return solid;
}

}  // namespace Solve
