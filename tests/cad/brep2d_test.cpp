#include "cad/BRep2D.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

TEST(BRep2D, NewKeyTable) {
  struct Case {
    std::vector<unsigned> keys;
    unsigned expected;
  };
  const Case cases[] = {{{}, 1}, {{1, 2, 3}, 4}, {{1, 5}, 2}, {{2, 9}, 1}, {{1, 2, 3, 7}, 8}, {{1, 2, 3, 8}, 4}};
  for (const Case& c : cases) {
    std::map<unsigned, unsigned> map;
    for (unsigned k : c.keys) map[k] = 0;
    EXPECT_EQ(Cad::CBRep2D::NewKey(map), c.expected) << "keys " << ::testing::PrintToString(c.keys);
  }
}

// A square from the outside: four free vertices linked round counter-clockwise. The
// orientation decision is the caller's; here the new loop is put on the left.
TEST(BRep2D, SquareFromOutside) {
  Cad::CBRep2D brep;
  std::vector<unsigned> v;
  for (int i = 0; i < 4; ++i) v.push_back(brep.AddVertexInLoop(0));
  const unsigned lone = brep.AddVertexInLoop(0);
  for (int i = 0; i < 4; ++i) {
    const Cad::CBRep2D::CItrVertex s(brep, v[i]), e(brep, v[(i + 1) % 4]);
    ASSERT_EQ(brep.LinkVertices(s, e, i == 3), unsigned(i + 1));
    ASSERT_EQ(brep.CheckInvariants(), "");
  }
  EXPECT_EQ(brep.ElementIds(Cad::CAD_LOOP), std::vector<unsigned>{1});
  for (unsigned id_e = 1; id_e <= 4; ++id_e) {
    unsigned left, right;
    ASSERT_TRUE(brep.LoopsOfEdge(id_e, left, right));
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(right, 0u);
  }
  EXPECT_EQ(Cad::CBRep2D::CItrVertex(brep, v[0]).EdgeCount(), 2u);
  EXPECT_EQ(Cad::CBRep2D::CItrVertex(brep, lone).EdgeCount(), 0u);
  Cad::CBRep2D::CItrLoop itr(brep, 1);
  unsigned steps = 0;
  for (itr.Begin(); !itr.IsEnd(); ++itr) ++steps;
  EXPECT_EQ(steps, 4u);
  EXPECT_EQ(itr.EdgeCount(), 4u);
  EXPECT_TRUE(itr.IsOuterRing());
  EXPECT_EQ(itr.LoopUseType(), 2);
  EXPECT_FALSE(itr.NextRing());
  EXPECT_TRUE(itr.RingsDone());
  // An edge between the loop and the outside is not removed.
  const Cad::CBRep2D before = brep;
  EXPECT_FALSE(brep.RemoveEdge(2, false));
  EXPECT_EQ(brep.ElementIds(Cad::CAD_EDGE), before.ElementIds(Cad::CAD_EDGE));
  EXPECT_EQ(brep.CheckInvariants(), "");
  // Links that cannot be made.
  const Cad::CBRep2D::CItrVertex at0(brep, v[0]);
  EXPECT_EQ(brep.LinkVertices(at0, at0, false), 0u);
  EXPECT_EQ(brep.LinkVertices(at0, Cad::CBRep2D::CItrVertex(brep, 77), false), 0u);
  EXPECT_EQ(brep.AddVertexOnEdge(9, steps), 0u);
  EXPECT_FALSE(brep.RemoveVertex(99));
  // A vertex on each side, then both removed again.
  unsigned id_e_new = 0;
  const unsigned w = brep.AddVertexOnEdge(1, id_e_new);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(id_e_new, 5u);
  ASSERT_EQ(brep.CheckInvariants(), "");
  EXPECT_TRUE(brep.RemoveVertex(w));
  ASSERT_EQ(brep.CheckInvariants(), "");
  EXPECT_EQ(brep.ElementIds(Cad::CAD_EDGE), (std::vector<unsigned>{1, 2, 3, 4}));
  EXPECT_TRUE(brep.RemoveVertex(lone));
  ASSERT_EQ(brep.CheckInvariants(), "");
}

}  // namespace
