#include "msh/IdTable.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using Msh::CMeshIdTable;

// Ids registered out of order, with a gap, as the 2D mesher hands them out
// after a removal: the table grows to the largest id, the gap stays free and
// the ids come back increasing.
TEST(MeshIdTable, RegisterGrowsLeavesGapsFreeAndListsIdsIncreasing) {
  CMeshIdTable table;
  EXPECT_EQ(table.Length(), 0u);
  EXPECT_FALSE(table.IsId(0));
  table.Register(4, Msh::MESH_TRI, 0);
  table.Register(1, Msh::MESH_VERTEX, 0);
  table.Register(2, Msh::MESH_VERTEX, 1);
  EXPECT_EQ(table.Length(), 5u);
  EXPECT_EQ(table.Ids(), (std::vector<unsigned>{1, 2, 4}));
  EXPECT_FALSE(table.IsId(3));
  EXPECT_FALSE(table.IsId(5));
  EXPECT_EQ(table.TypeOf(4), Msh::MESH_TRI);
  EXPECT_EQ(table.IndexOf(2), 1);
  table.Register(2, Msh::MESH_BAR, 3);  // an id re-registered takes the new place
  EXPECT_EQ(table.TypeOf(2), Msh::MESH_BAR);
  EXPECT_EQ(table.IndexOf(2), 3);
}

// Include lists may be shorter than the table; a free id has none, and a
// rebuild of the ids (Reset, as the 3D mesh does after an extrusion) keeps them.
TEST(MeshIdTable, IncludeListsSurviveResetAndFreeIdsHaveNone) {
  CMeshIdTable table;
  table.Register(1, Msh::MESH_VERTEX, 0);
  table.Register(3, Msh::MESH_TRI, 0);
  table.SetIncludes({{}, {}, {}, {1, 2}});
  EXPECT_EQ(table.IncludesOf(3), (std::vector<unsigned>{1, 2}));
  EXPECT_TRUE(table.IncludesOf(2).empty());  // free id
  table.Register(7, Msh::MESH_BAR, 0);
  EXPECT_TRUE(table.IncludesOf(7).empty());  // beyond the lists
  table.Reset(4);
  EXPECT_TRUE(table.Ids().empty());
  EXPECT_TRUE(table.IncludesOf(3).empty());  // not in use after the reset
  table.Register(3, Msh::MESH_TRI, 0);
  EXPECT_EQ(table.IncludesOf(3), (std::vector<unsigned>{1, 2}));
  table.Clear();
  table.Register(3, Msh::MESH_TRI, 0);
  EXPECT_TRUE(table.IncludesOf(3).empty());
}

// The type or place of an id not in use is a programming error that names the id.
TEST(MeshIdTable, TypeOfAFreeIdStopsWithTheId) {
  CMeshIdTable table;
  table.Register(2, Msh::MESH_TRI, 0);
  EXPECT_DEATH(table.TypeOf(1), "\\(id 1\\)");
  EXPECT_DEATH(table.IndexOf(9), "\\(id 9\\)");
}

}  // namespace
