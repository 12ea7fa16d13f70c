#ifndef TARNWICK_MSH_TRITABLES_H
#define TARNWICK_MSH_TRITABLES_H

namespace Msh {

// Nodes of triangle edge i (the edge opposite corner i), counter-clockwise.
inline constexpr int TriEdgeNodes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
inline constexpr int TriNext[3] = {1, 2, 0};
inline constexpr int TriPrev[3] = {2, 0, 1};

// Node correspondences of two triangles sharing an edge with opposite orientation.
// If T has neighbour N across edge e with relation r, TriRelation[r][i] is N's index
// of T's corner i for the two shared corners, and TriRelation[r][e] is N's corner
// opposite the shared edge (= N's index of that edge). Each relation is its own
// inverse, so N stores the same r for its edge back to T.
inline constexpr int TriRelation[3][3] = {{0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
// TriRelationOf[a][b] = r with TriRelation[r][0] = a, TriRelation[r][1] = b (-1: none).
inline constexpr int TriRelationOf[3][3] = {{-1, -1, 0}, {2, -1, -1}, {-1, 1, -1}};

// Relation of edge e of one triangle glued to edge g of another (opposite orientation).
inline int TriRelationOfEdges(int e, int g) {
  int map[3];
  map[e] = g;
  map[TriEdgeNodes[e][0]] = TriEdgeNodes[g][1];
  map[TriEdgeNodes[e][1]] = TriEdgeNodes[g][0];
  return TriRelationOf[map[0]][map[1]];
}

// Nodes of quad edge i.
inline constexpr int QuadEdgeNodes[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};

}  // namespace Msh

#endif
