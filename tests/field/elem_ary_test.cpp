/*
 * Builds small meshes of triangles, tetrahedra and lines by hand and compares what CElemAry
 * derives from them with lists worked out on paper. A segment of node numbers is added first;
 * neighbours, boundary, sparsity patterns and edge lists are then requested by that segment's id.
 * Entries are compared in exact order, so the tests also fix the order in which faces and edges
 * are visited.
 */
#include "fem/field/ElemAry.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Fem::Field::CElemAry;
using Fem::Field::CElemSegment;

// Row r occupies the entries from index[r] up to but not including index[r + 1], so index holds
// one entry more than there are rows.
std::vector<unsigned> Row(const MatVec::CCrsPattern& p, unsigned row) {
  return std::vector<unsigned>(p.array.begin() + p.index[row], p.array.begin() + p.index[row + 1]);
}

// Every boundary face from MakeBoundary, as node lists.
std::vector<std::vector<int>> Faces(const CElemAry& ea, unsigned id_seg) {
  const CElemSegment seg = ea.GetSegment(id_seg);
  std::vector<std::vector<int>> faces;
  for (unsigned e = 0; e < seg.Size(); ++e) {
    std::vector<int> f(seg.len);
    seg.GetNodes(e, f.data());
    faces.push_back(f);
  }
  return faces;
}

TEST(ElemAry, TwoTrianglesNeighboursBoundaryAndSecondSegment) {
  CElemAry ea(2, Fem::Field::ELEM_TRI);
  const std::vector<unsigned> ids = ea.AddSegment({{1, 7, Fem::Field::CORNER}}, {0, 1, 2, 2, 1, 3});
  ASSERT_EQ(std::vector<unsigned>({1}), ids);
  EXPECT_EQ(3, ea.NodesPerElemAll());
  // max_node is one past the largest node used, here 3 + 1.
  EXPECT_EQ(4u, ea.GetSegment(1).max_node);
  EXPECT_EQ(7u, ea.GetSegment(1).id_node_ary);

  std::vector<int> nb;
  ASSERT_TRUE(ea.BuildFaceNeighbours(1, nb));
  // The shared edge 1-2 is face 0 of element 0 and face 2 of element 1.
  EXPECT_EQ(std::vector<int>({1, -1, -1, -1, -1, 0}), nb);

  unsigned id_new = 0;
  std::vector<unsigned> owner;
  std::unique_ptr<CElemAry> boundary = ea.MakeBoundary(1, id_new, owner);
  ASSERT_NE(nullptr, boundary);
  EXPECT_EQ(Fem::Field::ELEM_LINE, boundary->GetElemType());
  // Faces come element by element without the shared side: faces 1 and 2 of element 0, then 0 and
  // 1 of element 1. owner runs parallel to them.
  EXPECT_EQ(std::vector<std::vector<int>>({{2, 0}, {0, 1}, {1, 3}, {3, 2}}), Faces(*boundary, id_new));
  EXPECT_EQ(std::vector<unsigned>({0, 0, 1, 1}), owner);
  EXPECT_EQ(7u, boundary->GetSegment(id_new).id_node_ary);

  // A bubble segment goes after the corners of each element.
  const std::vector<unsigned> bubble = ea.AddSegment({{0, 2, Fem::Field::BUBBLE}}, {0, 1});
  ASSERT_EQ(std::vector<unsigned>({2}), bubble);
  EXPECT_EQ(4, ea.NodesPerElemAll());
  EXPECT_EQ(3, ea.GetSegment(2).begin);
  EXPECT_EQ(1, ea.GetSegment(2).GetNode(1, 0));
  // Each element now takes four entries instead of three, so this shows that the corners are still
  // found after the layout has grown.
  EXPECT_EQ(3, ea.GetSegment(1).GetNode(1, 2));

  // Malformed additions change nothing.
  EXPECT_TRUE(ea.AddSegment({{0, 2, Fem::Field::BUBBLE}}, {0}).empty());
  EXPECT_TRUE(ea.AddSegment({{0, 2, Fem::Field::BUBBLE}}, {0, -1}).empty());
  EXPECT_TRUE(ea.AddSegment({{0, 2, static_cast<Fem::Field::NodeConfig>(3)}}, {0, 1}).empty());
  // A list of the wrong length, a negative node and an unknown configuration were each refused,
  // with the count per element still 3 + 1.
  EXPECT_EQ(4, ea.NodesPerElemAll());
}

TEST(ElemAry, SingleTetrahedronBoundaryFollowsTheFaceTable) {
  CElemAry ea(1, Fem::Field::ELEM_TET);
  ASSERT_EQ(1u, ea.AddSegment({{1, 1, Fem::Field::CORNER}}, {0, 1, 2, 3}).size());
  unsigned id_new = 0;
  std::vector<unsigned> owner;
  std::unique_ptr<CElemAry> boundary = ea.MakeBoundary(1, id_new, owner);
  ASSERT_NE(nullptr, boundary);
  EXPECT_EQ(Fem::Field::ELEM_TRI, boundary->GetElemType());
  // Face f leaves out corner f: {1, 2, 3} lacks 0 and {0, 2, 1} lacks 3.
  EXPECT_EQ(std::vector<std::vector<int>>({{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}}), Faces(*boundary, id_new));
  EXPECT_EQ(std::vector<unsigned>({0, 0, 0, 0}), owner);
}

TEST(ElemAry, TetrahedraSharingAFaceAreNeighbours) {
  // Two positively oriented tetrahedra on either side of the face (0, 1, 2).
  CElemAry ea(2, Fem::Field::ELEM_TET);
  ea.AddSegment({{1, 1, Fem::Field::CORNER}}, {0, 1, 2, 3, 0, 2, 1, 4});
  std::vector<int> nb;
  ASSERT_TRUE(ea.BuildFaceNeighbours(1, nb));
  // Both elements have the common face opposite their corner 3, so the links sit at entries 3 and
  // 4 + 3 = 7.
  EXPECT_EQ(std::vector<int>({-1, -1, -1, 1, -1, -1, -1, 0}), nb);
  unsigned id_new = 0;
  std::vector<unsigned> owner;
  // Two tetrahedra have 8 faces, and the shared one drops out on both sides: 8 - 2 = 6.
  EXPECT_EQ(6u, ea.MakeBoundary(1, id_new, owner)->Size());
}

TEST(ElemAry, PatternsOfOneAndOfTwoSegments) {
  CElemAry ea(2, Fem::Field::ELEM_TRI);
  ea.AddSegment({{1, 1, Fem::Field::CORNER}}, {0, 1, 2, 1, 3, 2});
  MatVec::CCrsPattern p;
  ASSERT_TRUE(ea.MakePattern(1, p));
  EXPECT_EQ(4u, p.size);
  ASSERT_EQ(5u, p.index.size());
  // A row lists the other nodes that share an element with it. Nodes 0 and 3 are in different
  // triangles, so neither appears in the other's row.
  EXPECT_EQ(std::vector<unsigned>({1, 2}), Row(p, 0));
  EXPECT_EQ(std::vector<unsigned>({0, 2, 3}), Row(p, 1));
  EXPECT_EQ(std::vector<unsigned>({0, 1, 3}), Row(p, 2));
  EXPECT_EQ(std::vector<unsigned>({1, 2}), Row(p, 3));
  // The two-segment form with the same segment keeps each node's own number
  // (a coupling between two fields on the same nodes needs it).
  MatVec::CCrsPattern own;
  ASSERT_TRUE(ea.MakePattern(1, 1, own));
  EXPECT_EQ(std::vector<unsigned>({0, 1, 2}), Row(own, 0));
  EXPECT_EQ(std::vector<unsigned>({0, 1, 2, 3}), Row(own, 1));

  // Corner rows against bubble columns (element numbers), and the reverse,
  // where a row may hold its own number.
  ea.AddSegment({{2, 2, Fem::Field::BUBBLE}}, {0, 1});
  MatVec::CCrsPattern cb;
  ASSERT_TRUE(ea.MakePattern(1, 2, cb));
  EXPECT_EQ(4u, cb.size);
  EXPECT_EQ(std::vector<unsigned>({0}), Row(cb, 0));
  // Node 1 is a corner of both triangles and couples to both bubbles, while node 0 belongs only to
  // the first.
  EXPECT_EQ(std::vector<unsigned>({0, 1}), Row(cb, 1));
  EXPECT_EQ(std::vector<unsigned>({1}), Row(cb, 3));
  MatVec::CCrsPattern bc;
  ASSERT_TRUE(ea.MakePattern(2, 1, bc));
  EXPECT_EQ(2u, bc.size);
  EXPECT_EQ(std::vector<unsigned>({0, 1, 2}), Row(bc, 0));
  EXPECT_EQ(std::vector<unsigned>({1, 2, 3}), Row(bc, 1));
  MatVec::CCrsPattern bb;
  ASSERT_TRUE(ea.MakePattern(2, bb));
  EXPECT_TRUE(bb.array.empty());  // the two bubbles share no element

  EXPECT_FALSE(ea.MakePattern(5, p));
  EXPECT_FALSE(ea.MakePattern(1, 5, p));
}

TEST(ElemAry, EdgeListAndNumbering) {
  // Two triangles of a square; the diagonal 1-2 is shared.
  CElemAry ea(2, Fem::Field::ELEM_TRI);
  ea.AddSegment({{1, 1, Fem::Field::CORNER}}, {0, 1, 2, 1, 3, 2});
  unsigned nedge = 0;
  std::vector<int> pairs;
  ASSERT_TRUE(ea.MakeEdgeList(1, nedge, pairs));
  // Two triangles have 6 sides, and the diagonal counts once: 5 edges.
  EXPECT_EQ(5u, nedge);
  // Element 0: (1,2) interior and run upwards -> left to element 1, where it
  // runs 2 -> 1; (2,0) boundary; (0,1) boundary. Element 1: (3,2), (2,1), (1,3).
  EXPECT_EQ(std::vector<int>({2, 0, 0, 1, 3, 2, 2, 1, 1, 3}), pairs);

  std::vector<int> numbers;
  ASSERT_TRUE(ea.MakeEdgeNumbering(1, numbers));
  // Numbers are given at first sight, three per element. Element 1 gets 3 for (3,2), finds the
  // diagonal already numbered 0, and gets 4 for (1,3). This differs from the edge list, where the
  // diagonal is listed with element 1.
  EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 0, 4}), numbers);

  CElemAry lines(2, Fem::Field::ELEM_LINE);
  lines.AddSegment({{1, 1, Fem::Field::CORNER}}, {0, 1, 1, 2});
  // nedge and pairs still hold the triangles' result, so the call has to replace them rather than
  // append.
  ASSERT_TRUE(lines.MakeEdgeList(1, nedge, pairs));
  EXPECT_EQ(2u, nedge);
  EXPECT_EQ(std::vector<int>({0, 1, 1, 2}), pairs);
  EXPECT_FALSE(lines.MakeEdgeList(4, nedge, pairs));

  CElemAry tets(1, Fem::Field::ELEM_TET);
  tets.AddSegment({{1, 1, Fem::Field::CORNER}}, {0, 1, 2, 3});
  ASSERT_TRUE(tets.MakeEdgeNumbering(1, numbers));
  EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5}), numbers);
}

TEST(ElemAryDeathTest, EdgeListOfTetrahedraStopsWithItsMessages) {
  CElemAry tets(1, Fem::Field::ELEM_TET);
  tets.AddSegment({{1, 1, Fem::Field::CORNER}}, {0, 1, 2, 3});
  unsigned nedge = 0;
  std::vector<int> pairs;
  EXPECT_DEATH(tets.MakeEdgeList(1, nedge, pairs), "");
}

TEST(ElemAry, SetSegmentNodesReplacesConnectivityAndMaxNode) {
  CElemAry ea(1, Fem::Field::ELEM_TRI);
  ea.AddSegment({{1, 1, Fem::Field::CORNER}}, {0, 1, 2});
  EXPECT_TRUE(ea.SetSegmentNodes(1, {4, 2, 5}));
  EXPECT_EQ(6u, ea.GetSegment(1).max_node);
  EXPECT_EQ(5, ea.GetSegment(1).GetNode(0, 2));
  EXPECT_FALSE(ea.SetSegmentNodes(1, {4, 2}));
  EXPECT_FALSE(ea.SetSegmentNodes(1, {4, -2, 1}));
  EXPECT_FALSE(ea.SetSegmentNodes(2, {0, 1, 2}));
  // The three refused calls (too few nodes, a negative node, an unknown segment) left the
  // connectivity set before them in place.
  EXPECT_EQ(2, ea.GetSegment(1).GetNode(0, 1));
}

}  // namespace
