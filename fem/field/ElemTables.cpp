/*
 * Answers questions on element shape from constant tables indexed by the ElemType value. The count
 * functions check the type first and give 0 for a value outside the range, while FaceNode and
 * EdgeNode give -1 for a type without a table. EdgeKey builds on EdgeNode to name an edge by its
 * global nodes.
 */
#include "fem/field/ElemAry.h"

#include <cstdlib>

// The fixed element tables. Boundary extraction and the neighbour search rely
// on the face orientations: for triangles and tetrahedra face i is the face
// opposite node i, ordered counter-clockwise seen from outside.

namespace Fem {
namespace Field {

namespace {

// The columns run point, line, triangle, quadrilateral, tetrahedron, hexahedron, so ELEM_POINT to
// ELEM_HEX must keep the values 0 to 5 in that order.
constexpr int kCornerCount[6] = {1, 2, 3, 4, 4, 8};
constexpr int kFaceCount[6] = {0, 2, 3, 4, 4, 6};
constexpr int kNodesPerFace[6] = {0, 1, 2, 2, 3, 4};
constexpr ElemType kFaceType[6] = {ELEM_NONE, ELEM_POINT, ELEM_LINE, ELEM_LINE, ELEM_TRI, ELEM_QUAD};
constexpr int kEdgeCount[6] = {0, 1, 3, 4, 6, 12};

// Unlike triangles, a line has face i at node i itself.
constexpr int kLineFaces[2][1] = {{0}, {1}};
constexpr int kTriFaces[3][2] = {{1, 2}, {2, 0}, {0, 1}};
constexpr int kQuadFaces[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
constexpr int kTetFaces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
constexpr int kHexFaces[6][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};

// Edges of the 2D elements are their faces; solid edges run bottom to top.
constexpr int kLineEdges[1][2] = {{0, 1}};
constexpr int kTetEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
constexpr int kHexEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

bool IsType(ElemType elem_type) { return elem_type >= ELEM_POINT && elem_type <= ELEM_HEX; }

}  // namespace

int CornerNodeCount(ElemType elem_type) { return IsType(elem_type) ? kCornerCount[elem_type] : 0; }

int NodesPerElem(ElemType elem_type, NodeConfig node_config) {
  if (!IsType(elem_type)) return 0;
  switch (node_config) {
    case CORNER: return kCornerCount[elem_type];
    case EDGE: return kEdgeCount[elem_type];
    case BUBBLE: return (elem_type == ELEM_POINT || elem_type == ELEM_LINE) ? 0 : 1;
    default: return 0;
  }
}

int FaceCount(ElemType elem_type) { return IsType(elem_type) ? kFaceCount[elem_type] : 0; }

int NodesPerFace(ElemType elem_type) { return IsType(elem_type) ? kNodesPerFace[elem_type] : 0; }

// Neither iface nor k is checked: keep them below FaceCount and NodesPerFace, or the read leaves
// the table.
int FaceNode(ElemType elem_type, int iface, int k) {
  switch (elem_type) {
    case ELEM_LINE: return kLineFaces[iface][k];
    case ELEM_TRI: return kTriFaces[iface][k];
    case ELEM_QUAD: return kQuadFaces[iface][k];
    case ELEM_TET: return kTetFaces[iface][k];
    case ELEM_HEX: return kHexFaces[iface][k];
    default: return -1;
  }
}

ElemType FaceElemType(ElemType elem_type) { return IsType(elem_type) ? kFaceType[elem_type] : ELEM_NONE; }

int EdgeCount(ElemType elem_type) { return IsType(elem_type) ? kEdgeCount[elem_type] : 0; }

int EdgeNode(ElemType elem_type, int iedge, int k) {
  switch (elem_type) {
    case ELEM_LINE: return kLineEdges[iedge][k];
    // Edge 0 of a triangle is therefore {1, 2}, not {0, 1}.
    case ELEM_TRI: return kTriFaces[iedge][k];
    case ELEM_QUAD: return kQuadFaces[iedge][k];
    case ELEM_TET: return kTetEdges[iedge][k];
    case ELEM_HEX: return kHexEdges[iedge][k];
    default: return -1;
  }
}

// Puts the smaller node number first, so elements that run along a shared edge in opposite
// directions get the same key: nodes 7, 3 and 3, 7 both give (3, 7). A point has no edge, and its
// -1 from EdgeNode would index before corners.
std::pair<int, int> EdgeKey(ElemType elem_type, const int* corners, int iedge) {
  const int a = std::abs(corners[EdgeNode(elem_type, iedge, 0)]);
  const int b = std::abs(corners[EdgeNode(elem_type, iedge, 1)]);
  return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

}  // namespace Field
}  // namespace Fem
