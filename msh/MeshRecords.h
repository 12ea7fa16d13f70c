#ifndef TARNWICK_MSH_MESHRECORDS_H
#define TARNWICK_MSH_MESHRECORDS_H

#include <vector>

namespace Msh {

// Records of the 2D mesh. Every point index indexes the mesher's single point
// array; every id is a mesh array id (0 = none).

// What lies across triangle edge i (MeshTri::adj_type). Values >= 0 are the id of
// the bar array the edge lies on.
enum TriAdjType : int {
  ADJ_NONE = -1,   // open border: nothing across
  ADJ_TRI = -2,    // another triangle of the same array: adj = its index, adj_rel = relation
  ADJ_FIXED = -3,  // constrained boundary edge while a loop is built; never left in a finished array
};

// A CAD vertex in the mesh.
struct MeshVertexElem {
  int id;
  int id_cad;  // CAD vertex id
  int ipoint;  // its point
};

// One segment of a CAD edge. Side 0 is the left of the bar's direction, side 1 the right.
struct MeshBar {
  int pnt[2];       // start and end point
  int tri[2];       // triangle (index in the side's triangle array) having this bar as an edge
  int tri_edge[2];  // which edge (0-2) of that triangle it is
};

// The bars of one CAD edge, in the edge's own direction; consecutive bars share points.
struct MeshBarArray {
  int id;
  int id_cad;           // CAD edge id
  int id_vertex_start;  // vertex element at the edge's start
  int id_vertex_end;    // vertex element at the edge's end
  int id_side[2];       // triangle array on the left [0] / right [1], 0 when none
  std::vector<MeshBar> bars;
};

// Triangle: corners counter-clockwise; edge i is opposite corner i (TriEdgeNodes[i]).
struct MeshTri {
  int pnt[3];
  int adj_type[3];  // TriAdjType or a bar array id
  int adj[3];       // neighbour triangle index or bar index
  int adj_rel[3];   // TriRelation index, or for a bar 0 (edge runs with the bar) / 1
};

// The triangles of one CAD loop.
struct MeshTriArray {
  int id;
  int id_cad;  // CAD loop id
  int layer;   // the loop's drawing layer when the array was made
  std::vector<MeshTri> tris;
};

// Quadrilateral: corners counter-clockwise; edge i joins QuadEdgeNodes[i].
struct MeshQuad {
  int pnt[4];
  int adj_type[4];
  int adj[4];
  int adj_rel[4];
};

// Storage only: the 2D mesher never makes quads.
struct MeshQuadArray {
  int id;
  int id_cad;
  std::vector<MeshQuad> quads;
};

}  // namespace Msh

#endif
