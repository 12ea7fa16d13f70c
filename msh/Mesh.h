#ifndef TARNWICK_MSH_MESH_H
#define TARNWICK_MSH_MESH_H

#include <vector>

namespace Msh {

// Element type of one element array. The numeric values are shared with the field
// world, which maps them onto its own element kinds.
enum MeshElemType : int {
  MESH_VERTEX = 0,  // 1 node
  MESH_BAR = 1,     // 2 nodes
  MESH_TRI = 2,     // 3 nodes
  MESH_QUAD = 3,    // 4 nodes
  MESH_TET = 4,     // 4 nodes
  MESH_HEX = 5,     // 8 nodes
};

// Where a 3D array lies in an extrusion; the 2D mesh's arrays are not extruded.
enum ExtrudePosition : int {
  POS_NONE = 0,    // an array of the 2D mesh
  POS_BOTTOM = 1,  // copy at z = 0
  POS_SWEPT = 2,   // swept through the thickness
  POS_TOP = 3,     // copy at the top
};

// IMesh: a mesh as a set of element arrays, each of one element type, each made
// from one CAD element and addressed by a positive id (0 is never an id). This is
// how meshes are handed to the field world.
class IMesh {
 public:
  // 2 for the 2D mesher, 3 for the 3D mesh.
  virtual int Dimension() const = 0;
  // The CAD element the array came from; for the 3D mesh also the 2D array it was
  // extruded from and its ExtrudePosition (POS_NONE in 2D).
  // The 2D mesh leaves `extra` untouched, the 3D mesh sets it to 0.
  // The id must be in use (take it from ListElemIds).
  virtual void ElemArrayInfo(unsigned id, unsigned& id_cad, unsigned& id_source_array, ExtrudePosition& position,
                             int& extra) const = 0;
  // #points * Dimension() coordinates, point by point (x, y[, z]).
  virtual void PointCoords(std::vector<double>& coords) const = 0;
  // Point indices of every element of the array, nodes-per-element each, in element
  // order; returns the array's element type. The id must be in use.
  virtual MeshElemType Connectivity(unsigned id, std::vector<int>& nodes) const = 0;
  // Every id in use, increasing.
  virtual std::vector<unsigned> ListElemIds() const = 0;
  // The lower-dimensional arrays on the array's boundary; empty for an id not in
  // use or without a list.
  virtual std::vector<unsigned> IncludedIds(unsigned id) const = 0;
  virtual ~IMesh();
};

}  // namespace Msh

#endif
