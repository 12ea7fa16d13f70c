#include "com/ObjSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One step of a scenario: add an object (with a requested id, 0 for none) and
// expect the id it gets, or remove an id.
struct Step {
  enum Kind { kAdd, kRemove, kClear } kind;
  int id;             // requested id (kAdd) or id to remove (kRemove)
  unsigned expected;  // id given (kAdd only)
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
  std::vector<unsigned> ids_in_order;  // GetIds() afterwards
  unsigned next_id;                    // NewId() afterwards
  unsigned table_length;
};

// Checks the set's invariants through its public interface: objects parallel to
// ids, each id maps back to its position, ids unique, free ids give -1.
template <class T>
void ExpectConsistent(const CIdObjectSet<T>& set) {
  std::vector<bool> used(set.TableLength(), false);
  for (unsigned k = 0; k < set.Size(); ++k) {
    const unsigned id = set.IdAtIndex(k);
    ASSERT_GE(id, 1u);
    ASSERT_LT(id, set.TableLength());
    EXPECT_FALSE(used[id]) << "duplicate id " << id;
    used[id] = true;
    EXPECT_EQ(set.IndexOf(id), static_cast<int>(k));
  }
  for (unsigned i = 0; i < set.TableLength(); ++i) {
    if (!used[i]) {
      EXPECT_EQ(set.IndexOf(i), -1) << "id " << i;
    }
  }
}

TEST(IdObjectSet, ReuseAndBoundScenarios) {
  using S = Step;
  const std::vector<Scenario> table = {
      {"fresh ids count up", {{S::kAdd, 0, 1}, {S::kAdd, 0, 2}}, {1, 2}, 3, 3},
      {"deleted id reused, order kept",
       {{S::kAdd, 0, 1}, {S::kAdd, 0, 2}, {S::kAdd, 0, 3}, {S::kRemove, 2, 0}, {S::kAdd, 0, 2}},
       {1, 3, 2},
       4,
       4},
      {"smallest released id first",
       {{S::kAdd, 0, 1},
        {S::kAdd, 0, 2},
        {S::kAdd, 0, 3},
        {S::kRemove, 3, 0},
        {S::kRemove, 1, 0},
        {S::kAdd, 0, 1},
        {S::kAdd, 0, 3}},
       {2, 1, 3},
       4,
       4},
      {"requested 7 in empty set", {{S::kAdd, 7, 7}}, {7}, 1, 8},
      {"254 honoured", {{S::kAdd, 254, 254}}, {254}, 1, 255},
      {"255 is the bound", {{S::kAdd, 255, 1}}, {1}, 2, 2},
      {"300 gives free id", {{S::kAdd, 0, 1}, {S::kAdd, 300, 2}}, {1, 2}, 3, 3},
      {"negative gives free id", {{S::kAdd, -4, 1}}, {1}, 2, 2},
      {"requested id in use gives free id", {{S::kAdd, 0, 1}, {S::kAdd, 0, 2}, {S::kAdd, 1, 3}}, {1, 2, 3}, 4, 4},
      {"gap below a requested id is filled",
       {{S::kAdd, 3, 3}, {S::kAdd, 0, 1}, {S::kAdd, 0, 2}, {S::kAdd, 0, 4}},
       {3, 1, 2, 4},
       5,
       5},
      {"table keeps its length after removal", {{S::kAdd, 9, 9}, {S::kRemove, 9, 0}}, {}, 1, 10},
      {"clear restarts at 1", {{S::kAdd, 5, 5}, {S::kClear, 0, 0}, {S::kAdd, 0, 1}}, {1}, 2, 2},
  };
  for (const Scenario& sc : table) {
    SCOPED_TRACE(sc.name);
    CIdObjectSet<std::string> set;
    for (const Step& st : sc.steps) {
      if (st.kind == S::kAdd) {
        const unsigned id = set.AddObj("obj" + std::to_string(st.expected), st.id);
        EXPECT_EQ(id, st.expected);
      } else if (st.kind == S::kRemove) {
        EXPECT_TRUE(set.RemoveObj(static_cast<unsigned>(st.id)));
      } else {
        set.Clear();
      }
      ExpectConsistent(set);
    }
    EXPECT_EQ(set.GetIds(), sc.ids_in_order);
    EXPECT_EQ(set.NewId(), sc.next_id);
    EXPECT_EQ(set.TableLength(), sc.table_length);
    // Objects stay attached to their ids through removals and reuse.
    for (unsigned id : sc.ids_in_order) EXPECT_EQ(set.GetObj(id), "obj" + std::to_string(id));
  }
}

TEST(IdObjectSet, IndexOfNeverFails) {
  CIdObjectSet<int> set;
  EXPECT_EQ(set.IndexOf(0), -1);
  EXPECT_EQ(set.IndexOf(1), -1);
  set.AddObj(10);
  set.AddObj(20);
  set.RemoveObj(1);
  EXPECT_EQ(set.IndexOf(0), -1);
  EXPECT_EQ(set.IndexOf(1), -1);  // deleted
  EXPECT_EQ(set.IndexOf(2), 0);
  EXPECT_EQ(set.IndexOf(100000), -1);  // beyond the table
  EXPECT_FALSE(set.IsId(1));
  EXPECT_TRUE(set.IsId(2));
  EXPECT_EQ(set.ObjUnchecked(2), 20);
}

TEST(IdObjectSet, NewIdsListsHolesThenContinuesPastTheTable) {
  CIdObjectSet<int> set;
  EXPECT_EQ(set.NewIds(3), (std::vector<unsigned>{1, 2, 3}));
  for (int i = 0; i < 5; ++i) set.AddObj(i);
  set.RemoveObj(2);
  set.RemoveObj(4);
  EXPECT_EQ(set.NewIds(4), (std::vector<unsigned>{2, 4, 6, 7}));
  EXPECT_EQ(set.Size(), 3u);  // nothing registered
}

// Callers that keep the id inside the object request NewId(); the set must hand
// out exactly that id even above the request bound, or the two would disagree.
TEST(IdObjectSet, RequestingNewIdAlwaysYieldsItBeyondTheBound) {
  CIdObjectSet<unsigned> set;
  for (unsigned n = 0; n < 400; ++n) {
    const unsigned want = set.NewId();
    ASSERT_EQ(set.AddObj(want, static_cast<int>(want)), want);
  }
  set.RemoveObj(300);
  set.RemoveObj(3);
  const std::vector<unsigned> two = set.NewIds(2);
  ASSERT_EQ(two, (std::vector<unsigned>{3, 300}));
  EXPECT_EQ(set.AddObj(3, 3), 3u);
  EXPECT_EQ(set.AddObj(300, 300), 300u);
  ExpectConsistent(set);
  for (unsigned k = 0; k < set.Size(); ++k) EXPECT_EQ(set.ObjAtIndex(k), set.IdAtIndex(k));
}

TEST(IdObjectSetDeathTest, GetObjOfUnusedIdEndsTheProgram) {
  CIdObjectSet<int> set;
  set.AddObj(1);
  EXPECT_DEATH(set.GetObj(2), "");
}

}  // namespace
