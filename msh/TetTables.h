#ifndef TARNWICK_MSH_TETTABLES_H
#define TARNWICK_MSH_TETTABLES_H

namespace Msh {

// Face j of a tetrahedron is opposite node j, its nodes counter-clockwise seen from
// outside a positively oriented tetrahedron (((p1 - p0) x (p2 - p0)) . (p3 - p0) > 0).
inline constexpr int TetFaceNodes[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};

// The twelve odd permutations of (0, 1, 2, 3): two positively oriented tetrahedra
// sharing a face always correspond by one of them. With a face link of relation r,
// TetRelation[r][k] is the neighbour's local index of this tetrahedron's node k.
inline constexpr int TetRelation[12][4] = {{0, 1, 3, 2}, {0, 3, 2, 1}, {0, 2, 1, 3}, {1, 0, 2, 3},
                                           {1, 2, 3, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}, {2, 3, 1, 0},
                                           {2, 1, 0, 3}, {3, 0, 1, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}};
// The relation whose first two entries are (a, b); -1 on the diagonal.
inline constexpr int TetRelationOf[4][4] = {{-1, 0, 2, 1}, {3, -1, 4, 5}, {6, 8, -1, 7}, {9, 10, 11, -1}};
// TetRelation[TetRelationInv[r]] is the inverse permutation of TetRelation[r].
inline constexpr int TetRelationInv[12] = {0, 1, 2, 3, 9, 6, 5, 11, 8, 4, 10, 7};

// Hexahedron: nodes 0-3 on the lower layer, 4-7 above them; faces counter-clockwise
// seen from outside.
inline constexpr int HexFaceNodes[6][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5},
                                           {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};

}  // namespace Msh

#endif
