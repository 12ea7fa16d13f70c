#ifndef TARNWICK_MSH_MESH3D_H
#define TARNWICK_MSH_MESH3D_H

#include <array>
#include <string>
#include <vector>

#include "com/CheckOnExit.h"
#include "com/Vector2D.h"
#include "com/Vector3D.h"
#include "msh/IdTable.h"
#include "msh/Mesh.h"
#include "msh/MeshRecords.h"

namespace Msh {

class CMesher2D;

// Records of the 3D mesh; connectivity first so that Connectivity copies the
// leading pnt entries. Neighbour fields the 3D mesh does not fill stay 0.
struct MeshVertexElem3D {
  int id;
  int id_cad;           // CAD element of the 2D item it was made from
  int id_source_array;  // 2D mesh id of that item
  ExtrudePosition position;
  int ipoint;
};
struct MeshTri3D {
  int pnt[3];
  int unfilled[15];
};
struct MeshQuad3D {
  int pnt[4];
  int unfilled[18];
};
// What lies across a face of a tetrahedron or hexahedron (the same numbers as the
// triangles' ADJ_NONE and ADJ_TRI).
enum SolidFaceLink : int {
  FACE_OPEN = -1,    // a boundary face
  FACE_SHARED = -2,  // shared with element adj[j] of the same array
};

// Tetrahedron with face links: when face j is FACE_SHARED with tetrahedron adj[j],
// TetRelation[adj_rel[j]][k] is that neighbour's index of node k.
struct MeshTet {
  int pnt[4];
  int adj[4];
  SolidFaceLink adj_type[4];
  int adj_rel[4];
  int spare;
};
// Hexahedron with face links: adj[j] the neighbour across a FACE_SHARED face,
// adj_rel[j] the neighbour's face index (there is no permutation table for hexahedra).
struct MeshHex {
  int pnt[8];
  int adj[6];
  SolidFaceLink adj_type[6];
  int adj_rel[6];
  int spare;
};

// One 3D element array: where it came from and its elements.
template <class Elem>
struct MeshArray3D {
  int id;
  int id_cad;
  int id_source_array;
  ExtrudePosition position;
  std::vector<Elem> elems;
};

// CMesh3D: a 3D mesh of element arrays behind IMesh (dimension 3).
class CMesh3D : public IMesh {
 public:
  CMesh3D();
  ~CMesh3D() override;

  // IMESH

  int Dimension() const override { return 3; }
  // (id_cad, id_source_array, position) of the array; extra is set to 0.
  void ElemArrayInfo(unsigned id, unsigned& id_cad, unsigned& id_source_array, ExtrudePosition& position,
                     int& extra) const override;
  void PointCoords(std::vector<double>& coords) const override;
  MeshElemType Connectivity(unsigned id, std::vector<int>& nodes) const override;
  std::vector<unsigned> ListElemIds() const override;
  std::vector<unsigned> IncludedIds(unsigned id) const override;

  // IDS

  // Empties every member.
  void Clear();
  bool IsId(unsigned id) const;
  // Largest id over all six per-type vectors, 0 when empty.
  unsigned GetMaxId() const;
  // Smallest id >= 1 no array uses.
  unsigned GetFreeId() const;
  // Rebuilds the id table (length GetMaxId() + 1) from the records; the include
  // lists are left.
  void MakeIdTables();

  // CHECKING

  // Walks the solid and describes the first broken rule, or returns an empty
  // string: every tetrahedron positively oriented; every shared face linked both
  // ways, the neighbour's relation the inverse and the nodes agreeing; every open
  // face covered by exactly one surface triangle facing outwards, and every
  // surface triangle on an open face.
  std::string CheckInvariants() const;
  // The rules that hold whatever the coordinates: face links and surface cover
  // (CheckInvariants without the orientation of the tetrahedra).
  std::string CheckConnectivity() const;

  // QUALITY

  // The largest ratio, over all tetrahedra, of the longest edge to the shortest
  // altitude (height over a face): about 1 for a well-shaped tetrahedron, the
  // ratio of length to thickness for a flat or needle-like one; infinite for a
  // tetrahedron of no volume, 0 for a solid without tetrahedra.
  double WorstTetAspectRatio() const;

  // MEMBERS

  CMeshIdTable id_table;  // rebuilt whole by MakeIdTables after an extrusion
  std::vector<MeshVertexElem3D> vertex_elems;
  std::vector<MeshArray3D<MeshBar>> bar_arrays;  // bars: pnt only, side fields 0
  std::vector<MeshArray3D<MeshTri3D>> tri_arrays;
  std::vector<MeshArray3D<MeshQuad3D>> quad_arrays;
  std::vector<MeshArray3D<MeshTet>> tet_arrays;
  std::vector<MeshArray3D<MeshHex>> hex_arrays;
  std::vector<Com::CVector3D> points;

 protected:
  // Guards for the start of an edit: the check runs when the guard goes out of
  // scope, in builds with TARNWICK_CHECK_INVARIANTS.
  auto InvariantsCheckOnExit(const char* operation) const {
    return Com::CCheckOnExit([this] { return CheckInvariants(); }, operation);
  }
  auto ConnectivityCheckOnExit(const char* operation) const {
    return Com::CCheckOnExit([this] { return CheckConnectivity(); }, operation);
  }

 private:
  // The rule families of CheckInvariants; each gives the first broken rule.
  std::string CheckTetOrientation() const;
  std::string CheckTetFaceLinks() const;
  std::string CheckSurfaceCover() const;
};

// CMesh3D_Extrude: the 2D mesh swept through a thickness, L layers of prisms cut
// into three tetrahedra each (or of hexahedra for a quad mesh), with bottom, top and
// side surfaces and the bars and vertices of the edges. Points are layer-major:
// point k * np + i is 2D point i at height k * dz.
class CMesh3D_Extrude : public CMesh3D {
 public:
  CMesh3D_Extrude();
  ~CMesh3D_Extrude() override;

  // Replace the mesh by the extrusion of `mesher` (exactly one triangle array and no
  // quads, or exactly one quad array and no triangles) to `height` in layers of
  // about `elen`: L = floor(height / elen) layers of height / L. False, mesh
  // unchanged, for a height or elen that is not positive and finite, for zero
  // layers, or for another 2D mesh.
  bool Extrude(const CMesher2D& mesher, double height, double elen);
  // After the 2D points moved: x, y of every 2D point into all its layer copies
  // (z kept). #points2D must divide the 3D point count; else false, nothing changed.
  bool UpdateCoords(const std::vector<Com::CVector2D>& points2D);
  // After 2D edges were flipped (same point and triangle counts): new diagonal
  // flags, connectivity and tetrahedron face links. False, nothing changed, when
  // the 2D mesh does not fit this extrusion.
  bool Reconnect(const CMesher2D& mesher);

  // STEPS

  // Diagonal flag f[t][e] of every edge of the single 2D triangle array, with the
  // repair sweeps. A prism still left with three equal flags (no cut into three
  // tetrahedra) is mended: one on the boundary gives up the flag of its first bar
  // edge, whose side surface is cut to match; if an interior one remains, every
  // flag is taken from the point order instead (diagonal from the lower-numbered
  // point upwards), which leaves no prism uncut. Also sets the side diagonals of
  // every bar. Needs exactly one triangle array (else the flags stay empty).
  void AssignDiagonals(const CMesher2D& mesher);
  // Rewrite the connectivity of all arrays for L layers from the current flags.
  // The arrays must be those Extrude made from this 2D mesh (same counts).
  void BuildConnectivity(const CMesher2D& mesher, int nlayer);
  // Link every pair of tetrahedra sharing a face; prints "Error!-->Inverse Element"
  // i " " u for a pair of opposite orientation and leaves it unlinked.
  void BuildTetAdjacency();

  // Flags of the last AssignDiagonals: per 2D triangle, per edge, 0 = diagonal from
  // the edge's first node (counter-clockwise) on layer k to its second on k + 1.
  const std::vector<std::array<int, 3>>& DiagonalFlags() const { return diag_flags; }

 private:
  bool ExtrudeTriangles(const CMesher2D& mesher, int nlayer, double dz);
  bool ExtrudeQuads(const CMesher2D& mesher, int nlayer, double dz);
  void BuildQuadConnectivity(const CMesher2D& mesher, int nlayer);
  void BuildHexAdjacency();

  std::vector<std::array<int, 3>> diag_flags;
  // Per 2D bar array (position in bar_arrays of the mesher), per bar: true when the
  // side diagonal runs from the bar's start on layer k to its end on layer k + 1.
  std::vector<std::vector<bool>> bar_diag_from_start;
};

}  // namespace Msh

#endif
