/*
 * Tests a node array that keeps the values of all its segments in one dense block per node, each
 * segment starting at its own offset in that block. The tests add segments, then read and write
 * them through views fetched by id, and compare against values worked out from the node-major
 * layout. Refused calls are checked twice: for what they print or return, and for leaving the
 * stored values as they were. The array reports on stdout when built and destroyed, so most tests
 * create and delete it through the two quiet helpers.
 */
#include "fem/field/NodeAry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matvec/Vector_Blk.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::CNodeAry;
using Fem::Field::CNodeSegment;

// Builds a node array while swallowing its construction line.
CNodeAry* NewQuiet(unsigned nnode) {
  return TestSupport::Quietly([nnode] { return new CNodeAry(nnode); });
}

// The guard lives until the function returns, so the line printed by the destructor falls inside
// the silenced stretch.
void DeleteQuiet(CNodeAry* na) {
  TestSupport::CSilenceStdout quiet;
  delete na;
}

TEST(NodeAry, ConstructionAndDestructionLines) {
  testing::internal::CaptureStdout();
  CNodeAry* na = new CNodeAry(4);
  EXPECT_EQ("Construction of class CNodeAry : from size\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(4u, na->Size());
  EXPECT_EQ(0, na->Ndof());
  // A second capture can start here because reading the first one ended it.
  testing::internal::CaptureStdout();
  delete na;
  EXPECT_EQ("Destruction of class CNodeAry\n", testing::internal::GetCapturedStdout());
}

TEST(NodeAry, SegmentsAreLaidOutNodeMajorWithGrowingOffsets) {
  CNodeAry* na = NewQuiet(4);
  std::vector<double> coords;
  for (int i = 0; i < 12; ++i) coords.push_back(10.0 + i);
  const std::vector<unsigned> id_coord = na->AddSegment({{1, 3, "COORD"}}, coords);
  ASSERT_EQ(std::vector<unsigned>({1}), id_coord);
  EXPECT_EQ(3, na->Ndof());
  CNodeSegment coord = na->GetSegment(1);
  EXPECT_EQ(0, coord.offset);
  EXPECT_EQ("COORD", coord.name);
  for (unsigned i = 0; i < 4; ++i) {
    // Node i starts at entry 3 * i, so component 1 of node 2 is entry 7 of coords, which is 17.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(10.0 + 3 * i + j, coord.GetValue(i, j));
  }

  // A second segment with an initial value goes after the first in each block;
  // the coordinates stay in place.
  const std::vector<unsigned> id_val =
      na->AddSegment({{static_cast<int>(na->NewSegmentIds(1)[0]), 3, "VEC3_VAL"}}, 0.5);
  ASSERT_EQ(std::vector<unsigned>({2}), id_val);
  EXPECT_EQ(6, na->Ndof());
  CNodeSegment val = na->GetSegment(2);
  // The offset counts components within a node's block, so the new segment starts right after the
  // three of COORD.
  EXPECT_EQ(3, val.offset);
  coord = na->GetSegment(1);  // views are refreshed on access
  for (unsigned i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(10.0 + 3 * i + j, coord.GetValue(i, j));
      EXPECT_EQ(0.5, val.GetValue(i, j));
    }
  }

  // Several segments in one call take their values node-major in list order.
  const std::vector<unsigned> ids =
      na->AddSegment({{0, 1, "A"}, {0, 2, "B"}}, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // Both requests gave id 0, and the array picked the next free ids itself.
  ASSERT_EQ(std::vector<unsigned>({3, 4}), ids);
  EXPECT_EQ(9, na->Ndof());
  const CNodeSegment a = na->GetSegment(3);
  const CNodeSegment b = na->GetSegment(4);
  EXPECT_EQ(6, a.offset);
  EXPECT_EQ(7, b.offset);
  // Each node takes three values here, one for A and two for B, so node 2 reads entries 6 to 8,
  // which are 7, 8 and 9.
  EXPECT_EQ(7.0, a.GetValue(2, 0));
  EXPECT_EQ(8.0, b.GetValue(2, 0));
  EXPECT_EQ(9.0, b.GetValue(2, 1));
  DeleteQuiet(na);
}

TEST(NodeAry, SizeMismatchPrintsTheCountsAndChangesNothing) {
  CNodeAry* na = NewQuiet(4);
  na->AddSegment({{1, 3, "COORD"}}, std::vector<double>(12, 1.0));
  testing::internal::CaptureStdout();
  // Four nodes of three components need 12 values, and 11 are given.
  const std::vector<unsigned> ids = na->AddSegment({{0, 3, "VEC3_VAL"}}, std::vector<double>(11, 2.0));
  EXPECT_EQ("11 4 3\nError!-->Not Mattching\n", testing::internal::GetCapturedStdout());
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(3, na->Ndof());
  EXPECT_FALSE(na->IsSegmentId(2));
  EXPECT_EQ(1.0, na->GetSegment(1).GetValue(3, 2));
  DeleteQuiet(na);
}

TEST(NodeAry, WritesThroughTheViewLandInTheDenseArray) {
  // Component 1 of node 2 of the second segment of a 5-node array is
  // values[2*6 + 3 + 1]; check it through both segments' views.
  CNodeAry* na = NewQuiet(5);
  na->AddSegment({{1, 3, "COORD"}}, 0.0);
  na->AddSegment({{2, 3, "VEC3_VAL"}}, 0.0);
  CNodeSegment val = na->GetSegment(2);
  val.SetValue(2, 1, 7.0);
  val.AddValue(2, 1, 1.0);
  const CNodeAry& const_na = *na;
  EXPECT_EQ(8.0, const_na.GetSegment(2).GetValue(2, 1));
  EXPECT_EQ(0.0, const_na.GetSegment(1).GetValue(2, 1));
  double block[3];
  const_na.GetSegment(2).GetValues(2, block);
  EXPECT_EQ(0.0, block[0]);
  EXPECT_EQ(8.0, block[1]);
  EXPECT_EQ(0.0, block[2]);
  DeleteQuiet(na);
}

TEST(NodeAry, AddToSegmentChecksTheBlockVectorShape) {
  CNodeAry* na = NewQuiet(3);
  na->AddSegment({{1, 3, "COORD"}}, 1.0);
  na->AddSegment({{2, 2, "VEC2_VAL"}}, 0.0);
  MatVec::CVector_Blk update(3, 4);
  for (int k = 0; k < update.Size(); ++k) update[k] = k;  // block i = 4i, 4i+1, 4i+2, 4i+3

  // The last argument is the first component taken from each update block. Node 1's block is 4, 5,
  // 6, 7, so it receives 2 * 5 and 2 * 6.
  EXPECT_TRUE(na->AddToSegment(2, update, 2.0, 1));  // += 2 * components 1 and 2
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(2.0 * (4 * i + 1), na->GetSegment(2).GetValue(i, 0));
    EXPECT_EQ(2.0 * (4 * i + 2), na->GetSegment(2).GetValue(i, 1));
    EXPECT_EQ(1.0, na->GetSegment(1).GetValue(i, 2));
  }

  testing::internal::CaptureStdout();
  EXPECT_FALSE(na->AddToSegment(2, update, 1.0, 3));  // needs 5 entries per block
  EXPECT_EQ("2 3 4\n", testing::internal::GetCapturedStdout());
  MatVec::CVector_Blk too_few(2, 4);
  too_few.SetZero();
  // Two blocks cannot cover three nodes, and the next call names a segment id that was never
  // added.
  EXPECT_FALSE(na->AddToSegment(2, too_few, 1.0, 0));
  EXPECT_FALSE(na->AddToSegment(9, update, 1.0, 0));
  EXPECT_EQ(2.0, na->GetSegment(2).GetValue(0, 0));  // unchanged by the failures

  // Blocks of their own lengths: node i's entries start at its block start.
  MatVec::CVector_Blk variable;
  // The blocks start at entries 0, 2 and 5. The segment takes two entries of each, so the third
  // entry of the middle block, 104, goes unused.
  variable.InitializeVariable(3, {2, 3, 2});
  for (int k = 0; k < variable.Size(); ++k) variable[k] = 100.0 + k;
  EXPECT_TRUE(na->AddToSegment(2, variable, 1.0, 0));
  EXPECT_EQ(2.0 + 100.0, na->GetSegment(2).GetValue(0, 0));
  EXPECT_EQ(10.0 + 102.0, na->GetSegment(2).GetValue(1, 0));
  // 20 is left from the first update, 2 * (4 * 2 + 2), and 106 is entry 5 + 1.
  EXPECT_EQ(20.0 + 106.0, na->GetSegment(2).GetValue(2, 1));
  DeleteQuiet(na);
}

TEST(NodeAry, ElementSegmentUsersAreRegisteredOnce) {
  CNodeAry* na = NewQuiet(2);
  EXPECT_EQ(0u, na->AddElemSegUser(3, 1));
  EXPECT_EQ(1u, na->AddElemSegUser(4, 1));
  // Registering a known pair again returns its existing index and adds nothing.
  EXPECT_EQ(0u, na->AddElemSegUser(3, 1));
  EXPECT_EQ(2u, na->ElemSegUsers().size());
  EXPECT_EQ(1u, na->FindElemSegUser(4, 1));
  // A pair that is not registered gives the list's size, so a caller must compare the result with
  // it before indexing.
  EXPECT_EQ(2u, na->FindElemSegUser(4, 2));
  na->AddIncludedUser(1, 0);
  EXPECT_EQ(std::vector<unsigned>({0}), na->ElemSegUsers()[1].included_ids);
  na->AddSegment({{1, 1, "SCAL_VAL"}}, 3.0);
  // Clearing drops the segments and their components but keeps the registered users.
  na->ClearSegments();
  EXPECT_EQ(0, na->Ndof());
  EXPECT_FALSE(na->IsSegmentId(1));
  EXPECT_EQ(2u, na->ElemSegUsers().size());
  DeleteQuiet(na);
}

}  // namespace
