#ifndef TARNWICK_APP_BARMESH_H
#define TARNWICK_APP_BARMESH_H

#include <string>
#include <vector>

#include "app/SolidExport.h"
#include "com/Vector2D.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"

// The solid of a bar outline as the window builds it: the outline as one CAD loop,
// its triangle mesh at an element length, extruded through the thickness in layers.

namespace Solve {

// Meshes the counter-clockwise outline (a valid CAD polygon) into mesh3d, using
// mesher for the triangles. False, with error, when the CAD model refuses the
// outline or meshing or extrusion yields no tetrahedra. Prints nothing beyond
// the meshing library's fixed messages.
bool BuildBarMesh(const std::vector<Com::CVector2D>& outline, double element_length, double thickness,
                  double layer_length, Msh::CMesher2D& mesher, Msh::CMesh3D_Extrude& mesh3d, std::string& error);

// The nodes and tetrahedra of mesh3d in the export form.
SolidMesh SolidMeshOf(const Msh::CMesh3D& mesh3d);

}  // namespace Solve

#endif
