#ifndef TARNWICK_MSH_EXTRUDELAYOUT_H
#define TARNWICK_MSH_EXTRUDELAYOUT_H

#include <vector>

#include "com/Vector3D.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"

namespace Msh {

// The steps of an extrusion that do not depend on the element shape: which 3D
// arrays are made from which 2D items and with which ids, the layer points, the
// bars and the include lists. The triangle (tetrahedra) and the quad (hexahedra)
// extrusions both build on them, so both give the same ids in the same order.

// Ids of the 3D arrays made from a 2D mesh; the per-2D-id tables hold 0 where an id
// has no such copy.
struct ExtrudeIds {
  std::vector<int> bottom_of_id;  // copy at z = 0
  std::vector<int> top_of_id;     // copy at the top
  std::vector<int> swept_of_id;   // vertical bar array of a vertex, side surface of a bar array
  int id_bottom_face = 0;         // bottom copy of the 2D face array
  int id_top_face = 0;            // top copy of the 2D face array
  int id_volume = 0;              // the volume array swept from it
  int next_id = 1;                // first id left unused
};

// Append the (still empty) 3D arrays for the extrusion of `mesher` and its single
// face array (CAD id id_face_cad, 2D id id_face) to a cleared mesh: vertex copies
// (bottom, then top, whose point is the 2D point on layer nlayer), bar copies
// (bottom, then top), a vertical bar array per vertex, the bottom and top face
// copies, a side surface per bar array and the volume array, with ids 1, 2, 3, ...
// in that order. Instantiated for (MeshTri3D, MeshTet) and (MeshQuad3D, MeshHex).
template <class Face, class Volume>
ExtrudeIds AddExtrudedArrays(const CMesher2D& mesher, int id_face_cad, int id_face, int nlayer, CMesh3D& mesh,
                             std::vector<MeshArray3D<Face>>& faces, std::vector<MeshArray3D<Volume>>& volumes);

// Points layer-major: point k * np + i is 2D point i at height k * dz, k = 0 ... nlayer.
void SetLayerPoints(const CMesher2D& mesher, int nlayer, double dz, std::vector<Com::CVector3D>& points);

// Rewrite the elements of the bar arrays AddExtrudedArrays made: the bottom and top
// copies of every 2D bar and nlayer vertical bars per vertex.
void BuildBarLayers(const CMesher2D& mesher, int nlayer, std::vector<MeshArray3D<MeshBar>>& bar_arrays);

// Include lists (one per id below ids.next_id): a bar copy lists its vertex copies;
// a side surface the bottom, top and vertical copies of its end vertices, then the
// bottom and top copies of its bar array; a vertical bar array its two vertex
// copies; a face copy the copies of the 2D face's members; the volume the bottom,
// top and swept copies of those members, then the two face copies.
void MakeExtrudedIncludes(const CMesher2D& mesher, int id_face, const ExtrudeIds& ids,
                          std::vector<std::vector<unsigned>>& included_ids);

}  // namespace Msh

#endif
