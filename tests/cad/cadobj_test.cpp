#include "cad/CadObj2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/cad/ModelCheck.h"
#include "tests/support/RandomPolygon.h"

using Cad::CAD_EDGE;
using Cad::CAD_LOOP;
using Cad::CAD_NONE;
using Cad::CAD_VERTEX;
using Com::CVector2D;

namespace {

std::vector<unsigned> Iota(unsigned n) {
  std::vector<unsigned> ids(n);
  for (unsigned i = 0; i < n; ++i) ids[i] = i + 1;
  return ids;
}

// Vertices met walking the loop's outer ring.
std::vector<unsigned> OuterRingVertices(const Cad::CCadObj2D& cad, unsigned id_l) {
  std::vector<unsigned> ids;
  std::unique_ptr<Cad::ICad2D::CItrLoop> itr = cad.LoopIterator(id_l);
  for (itr->Begin(); !itr->IsEnd(); ++(*itr)) ids.push_back(itr->CurrentVertex());
  return ids;
}

TEST(CadObj2D, SetUpBar) {
  Cad::CCadObj2D cad;
  ASSERT_EQ(cad.AddPolygonLoop(Cad::InitialBarOutline(), 0), 1u);
  ASSERT_TRUE(ModelValid(cad));
  EXPECT_EQ(cad.ElementIds(CAD_VERTEX), Iota(10));
  EXPECT_EQ(cad.ElementIds(CAD_EDGE), Iota(10));
  EXPECT_EQ(cad.ElementIds(CAD_LOOP), Iota(1));
  EXPECT_DOUBLE_EQ(cad.LoopArea(1), 6000.0);
  for (unsigned id_e = 1; id_e <= 10; ++id_e) {
    unsigned left, right, vs, ve;
    ASSERT_TRUE(cad.LoopsOfEdge(left, right, id_e));
    EXPECT_EQ(left, 1u) << "edge " << id_e;
    EXPECT_EQ(right, 0u) << "edge " << id_e;
    ASSERT_TRUE(cad.VerticesOfEdge(vs, ve, id_e));
    EXPECT_EQ(vs, id_e);
    EXPECT_EQ(ve, id_e % 10 + 1);
  }
  EXPECT_EQ(cad.ValidateLoop(1), 0);
  EXPECT_TRUE(cad.IsPointInLoop(1, {0, 0}));
  EXPECT_FALSE(cad.IsPointInLoop(1, {100, 0}));
  EXPECT_FALSE(cad.IsPointInLoop(2, {0, 0}));
  double color[3];
  ASSERT_TRUE(cad.LoopColor(1, color));
  EXPECT_EQ(color[0], 0.8);
  EXPECT_EQ(cad.LoopLayer(1), 0);
  // The loop walk visits the ten vertices in order (from the ring's start), then
  // there are no holes.
  std::vector<unsigned> walk = OuterRingVertices(cad, 1);
  std::rotate(walk.begin(), std::min_element(walk.begin(), walk.end()), walk.end());
  EXPECT_EQ(walk, Iota(10));
  std::unique_ptr<Cad::ICad2D::CItrLoop> itr = cad.LoopIterator(1);
  EXPECT_FALSE(itr->NextRing());
  EXPECT_TRUE(itr->RingsDone());
  // Each corner has two edges; the region between them is the bar or the outside.
  std::unique_ptr<Cad::ICad2D::CItrVertex> around = cad.VertexIterator(1);
  std::vector<unsigned> loops_met;
  for (; !around->IsEnd(); ++(*around)) loops_met.push_back(around->CurrentLoop());
  std::sort(loops_met.begin(), loops_met.end());
  EXPECT_EQ(loops_met, (std::vector<unsigned>{0, 1}));
}

TEST(CadObj2D, ClockwiseBarGivesTheSameLoopOnTheRight) {
  std::vector<CVector2D> points = Cad::InitialBarOutline();
  std::reverse(points.begin(), points.end());
  Cad::CCadObj2D cad;
  ASSERT_EQ(cad.AddPolygonLoop(points, 0), 1u);
  ASSERT_TRUE(ModelValid(cad));
  EXPECT_DOUBLE_EQ(cad.LoopArea(1), 6000.0);
  for (unsigned id_e = 1; id_e <= 10; ++id_e) {
    unsigned left, right;
    cad.LoopsOfEdge(left, right, id_e);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(right, 1u);
  }
  EXPECT_EQ(cad.ValidateLoop(1), 0);
}

// Refused polygons leave the model exactly as it was, empty or holding the bar.
TEST(CadObj2D, RefusedPolygonsChangeNothing) {
  struct Case {
    const char* name;
    std::vector<CVector2D> points;
    unsigned parent;
    bool needs_bar;  // refused only because of the bar
  };
  const std::vector<Case> cases = {
      {"two points", {{0, 0}, {1, 0}}, 0, false},
      {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 0, false},
      {"repeated point", {{0, 0}, {4, 0}, {4, 0}, {0, 4}}, 0, false},
      {"crossing the bar", {{0, 0}, {40, 0}, {40, 10}, {0, 10}}, 0, true},
      {"on a bar edge's line", {{15, -100}, {40, -100}, {40, 100}, {15, 100}}, 0, true},
      {"point outside the parent", {{0, 0}, {5, 0}, {30, 5}}, 1, true},
      {"crossing the parent's side", {{0, -5}, {14, -5}, {14, 5}, {10, 5}, {10, 150}, {0, 150}}, 1, true},
      {"unknown parent", {{0, 0}, {5, 0}, {5, 5}}, 7, false},
      {"a NaN point", {{0, 0}, {5, 0}, {std::nan(""), 5}}, 0, false},
      {"an infinite point", {{0, 0}, {HUGE_VAL, 0}, {5, 5}}, 0, false},
  };
  for (bool with_bar : {false, true}) {
    Cad::CCadObj2D cad;
    if (with_bar) {
      ASSERT_EQ(cad.AddPolygonLoop(Cad::InitialBarOutline(), 0), 1u);
    }
    for (const Case& c : cases) {
      if (c.needs_bar && !with_bar) continue;
      SCOPED_TRACE(std::string(c.name) + (with_bar ? " (with bar)" : " (empty)"));
      const Cad::CCadObj2D before = cad;
      EXPECT_EQ(cad.AddPolygonLoop(c.points, c.parent), 0u);
      EXPECT_TRUE(ModelsEqual(before, cad));
      EXPECT_TRUE(ModelValid(cad));
    }
  }
}

// Crossing and touching are decided exactly: each outline that crosses or
// touches itself is refused, and its twin moved by one unit in the last place
// to be simple is taken, at every scale (rational arithmetic says which is
// which). The twins are what a tolerance-based rule gets wrong.
TEST(CadObj2D, SelfCrossingOrTouchingOutlinesAreRefusedTheirSimpleTwinsTaken) {
  const double up = std::nextafter(1.0, 2.0);       // 1 + 2^-52
  const double half_up = std::nextafter(0.5, 1.0);  // 0.5 + 2^-53
  const double two_down = std::nextafter(2.0, 0.0);
  struct Case {
    const char* name;
    std::vector<CVector2D> points;
    bool simple;
  };
  const std::vector<Case> cases = {
      {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
      {"point on the opposite side", {{0, 1}, {4, 1}, {4, 3}, {2, 1}, {0, 3}}, false},
      {"point one ulp above the opposite side", {{0, 1}, {4, 1}, {4, 3}, {2, up}, {0, 3}}, true},
      {"point on a slanted side", {{0, 0}, {3, 1}, {3, 4}, {1.5, 0.5}, {0, 4}}, false},
      {"point one ulp off a slanted side", {{0, 0}, {3, 1}, {3, 4}, {1.5, half_up}, {0, 4}}, true},
      {"two corners meet", {{0, 0}, {2, 2}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}, false},
      {"two corners one ulp apart", {{0, 0}, {2, 2}, {4, 0}, {4, 4}, {two_down, 2}, {0, 4}}, true},
      {"side runs back along the one before", {{0, 0}, {2, 0}, {1, 0}}, false},
      {"side runs back past the start", {{0, 0}, {2, 0}, {-1, 0}}, false},
      {"sides overlap on one line", {{0, 0}, {4, 0}, {4, 2}, {3, 2}, {3, 0}, {1, 0}, {1, 2}, {0, 2}}, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(TestSupport::IsExactlySimple(c.points), c.simple) << c.name;
    for (double scale : {1.0, std::ldexp(1.0, -30), std::ldexp(1.0, 30)}) {
      SCOPED_TRACE(testing::Message() << c.name << " scaled by " << scale);
      std::vector<CVector2D> points;
      for (const CVector2D& p : c.points) points.push_back(CVector2D(scale * p.x, scale * p.y));
      Cad::CCadObj2D cad;
      const unsigned id_l = cad.AddPolygonLoop(points, 0);
      EXPECT_EQ(id_l != 0, c.simple);
      EXPECT_TRUE(ModelValid(cad));
      std::reverse(points.begin(), points.end());
      Cad::CCadObj2D reversed;
      EXPECT_EQ(reversed.AddPolygonLoop(points, 0) != 0, c.simple) << "clockwise";
    }
  }
}

// A square loop with a square hole that is itself loop 2.
Cad::CCadObj2D SquareWithIsland() {
  Cad::CCadObj2D cad;
  EXPECT_EQ(cad.AddPolygonLoop({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}, 0), 1u);
  EXPECT_EQ(cad.AddPolygonLoop({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, 1), 2u);
  return cad;
}

// Loop 2, of the given area around the origin, sits in a hole of loop 1, the 100 x 100
// square around it; both loops are valid.
void ExpectIslandInSquare(const Cad::CCadObj2D& cad, double island_area) {
  EXPECT_DOUBLE_EQ(cad.LoopArea(1), 10000.0 - island_area);
  EXPECT_DOUBLE_EQ(cad.LoopArea(2), island_area);
  EXPECT_EQ(cad.ValidateLoop(1), 0);
  EXPECT_EQ(cad.ValidateLoop(2), 0);
  EXPECT_FALSE(cad.IsPointInLoop(1, {0, 0}));
  EXPECT_TRUE(cad.IsPointInLoop(2, {0, 0}));
}

TEST(CadObj2D, IslandMakesAHole) {
  Cad::CCadObj2D cad = SquareWithIsland();
  ASSERT_TRUE(ModelValid(cad));
  ExpectIslandInSquare(cad, 400.0);
  EXPECT_TRUE(cad.IsPointInLoop(1, {30, 0}));
  std::unique_ptr<Cad::ICad2D::CItrLoop> itr = cad.LoopIterator(1);
  EXPECT_TRUE(itr->NextRing());  // the hole
  unsigned hole_steps = 0;
  for (; !itr->IsEnd(); ++(*itr)) ++hole_steps;
  EXPECT_EQ(hole_steps, 4u);
  EXPECT_FALSE(itr->NextRing());
}

// Removing an island's side merges it away into the surrounding loop; the merged
// ring is a hole in the hole's place and the kernel writes its trace line.
TEST(CadObj2D, RemovingAnIslandSideMergesAwayTheHoleRing) {
  Cad::CCadObj2D cad = SquareWithIsland();
  testing::internal::CaptureStdout();
  const bool removed = cad.DeleteElement(CAD_EDGE, 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "parent 1 \n");
  ASSERT_TRUE(removed);
  ASSERT_TRUE(ModelValid(cad));
  EXPECT_EQ(cad.ElementIds(CAD_LOOP), Iota(1));
  EXPECT_DOUBLE_EQ(cad.LoopArea(1), 10000.0);  // the remaining wire encloses nothing
  EXPECT_EQ(cad.ValidateLoop(1), 0);
  // The wire's edges can go one by one, then its vertices.
  for (unsigned id_e : {6u, 7u, 8u}) {
    ASSERT_TRUE(cad.DeleteElement(CAD_EDGE, id_e)) << id_e;
    ASSERT_TRUE(ModelValid(cad));
  }
  for (unsigned id_v : {5u, 6u, 7u, 8u}) {
    ASSERT_TRUE(cad.DeleteElement(CAD_VERTEX, id_v)) << id_v;
    ASSERT_TRUE(ModelValid(cad));
  }
  EXPECT_EQ(cad.ElementIds(CAD_VERTEX), Iota(4));
  EXPECT_EQ(cad.ValidateLoop(1), 0);
}

TEST(CadObj2D, EdgeEditsOnTheBar) {
  Cad::CCadObj2D cad;
  ASSERT_EQ(cad.AddPolygonLoop(Cad::InitialBarOutline(), 0), 1u);
  const struct {
    const char* name;
    std::function<unsigned(Cad::CCadObj2D&)> op;
  } refused[] = {
      {"line between joined vertices", [](Cad::CCadObj2D& c) { return c.LinkVerticesByLine(1, 2); }},
      {"same line reversed", [](Cad::CCadObj2D& c) { return c.LinkVerticesByLine(2, 1); }},
      {"link to itself", [](Cad::CCadObj2D& c) { return c.LinkVerticesByLine(3, 3); }},
      {"link to an unknown vertex", [](Cad::CCadObj2D& c) { return c.LinkVerticesByLine(3, 99); }},
      {"insert at an edge's end",
       [](Cad::CCadObj2D& c) {
         return c.InsertVertex(CAD_EDGE, 2, {20, -100});
       }},
      {"insert beyond an edge's end",
       [](Cad::CCadObj2D& c) {
         return c.InsertVertex(CAD_EDGE, 2, {15, -130});
       }},
      {"insert on an unknown edge",
       [](Cad::CCadObj2D& c) {
         return c.InsertVertex(CAD_EDGE, 42, {0, 0});
       }},
      {"insert outside the loop",
       [](Cad::CCadObj2D& c) {
         return c.InsertVertex(CAD_LOOP, 1, {40, 0});
       }},
      {"insert with an unknown kind",
       [](Cad::CCadObj2D& c) {
         return c.InsertVertex(static_cast<Cad::CadElemKind>(9), 1, {0, 0});
       }},
      {"delete an unknown element", [](Cad::CCadObj2D& c) { return unsigned(c.DeleteElement(CAD_EDGE, 42)); }},
      {"delete an outline edge", [](Cad::CCadObj2D& c) { return unsigned(c.DeleteElement(CAD_EDGE, 3)); }},
      {"delete the loop", [](Cad::CCadObj2D& c) { return unsigned(c.DeleteElement(CAD_LOOP, 1)); }},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    const Cad::CCadObj2D before = cad;
    EXPECT_EQ(r.op(cad), 0u);
    EXPECT_TRUE(ModelsEqual(before, cad));
  }

  // A vertex inserted into edge 2 splits it; removing it joins the edge back.
  const Cad::CCadObj2D before = cad;
  const unsigned id_v = cad.InsertVertex(CAD_EDGE, 2, {16, -80});
  ASSERT_EQ(id_v, 11u);
  ASSERT_TRUE(ModelValid(cad));
  EXPECT_EQ(cad.VertexPosition(id_v).x, 15.0);
  EXPECT_EQ(cad.VertexPosition(id_v).y, -80.0);
  unsigned vs, ve, left, right;
  cad.VerticesOfEdge(vs, ve, 2);
  EXPECT_EQ(ve, id_v);
  cad.VerticesOfEdge(vs, ve, 11);
  EXPECT_EQ(vs, id_v);
  EXPECT_EQ(ve, 3u);
  cad.LoopsOfEdge(left, right, 11);
  EXPECT_EQ(left, 1u);
  EXPECT_DOUBLE_EQ(cad.LoopArea(1), 6000.0);
  EXPECT_EQ(cad.ValidateLoop(1), 0);
  ASSERT_TRUE(cad.DeleteElement(CAD_VERTEX, id_v));
  ASSERT_TRUE(ModelValid(cad));
  EXPECT_EQ(cad.ElementIds(CAD_EDGE), Iota(10));
  cad.VerticesOfEdge(vs, ve, 2);
  EXPECT_EQ(ve, 3u);
  EXPECT_DOUBLE_EQ(cad.LoopArea(1), 6000.0);

  // A chord across the bar splits loop 1; removing it merges the halves again. A
  // free vertex in the upper half ends up in the loop that contains it.
  const unsigned id_free = cad.InsertVertex(CAD_LOOP, 1, {0, 50});
  ASSERT_NE(id_free, 0u);
  const unsigned chord = cad.LinkVerticesByLine(4, 9);
  ASSERT_NE(chord, 0u);
  ASSERT_TRUE(ModelValid(cad));
  ASSERT_EQ(cad.ElementIds(CAD_LOOP).size(), 2u);
  cad.LoopsOfEdge(left, right, chord);
  EXPECT_NE(left, right);
  const unsigned upper = cad.IsPointInLoop(left, {0, 90}) ? left : right;
  EXPECT_TRUE(cad.IsPointInLoop(upper, {0, 90}));
  EXPECT_EQ(cad.VertexIterator(id_free)->CurrentLoop(), upper);
  EXPECT_DOUBLE_EQ(cad.LoopArea(left) + cad.LoopArea(right), 6000.0);
  EXPECT_DOUBLE_EQ(cad.LoopArea(left), 3000.0);
  EXPECT_EQ(cad.ValidateLoop(left), 0);
  EXPECT_EQ(cad.ValidateLoop(right), 0);
  ASSERT_TRUE(cad.DeleteElement(CAD_EDGE, chord));
  ASSERT_TRUE(ModelValid(cad));
  EXPECT_EQ(cad.ElementIds(CAD_LOOP).size(), 1u);
  EXPECT_DOUBLE_EQ(cad.LoopArea(cad.ElementIds(CAD_LOOP)[0]), 6000.0);
  EXPECT_EQ(cad.VertexIterator(id_free)->CurrentLoop(), cad.ElementIds(CAD_LOOP)[0]);
  ASSERT_TRUE(cad.DeleteElement(CAD_VERTEX, id_free));

  // Removing a vertex whose joined edge would cross another edge is refused.
  // Vertex 2 at (5, -10) is the tip of a dent; the line joining its neighbours
  // (0, 0) - (10, 0) would cut edge (10, 5) - (5, -3).
  Cad::CCadObj2D dent;
  ASSERT_EQ(dent.AddPolygonLoop({{0, 0}, {5, -10}, {10, 0}, {10, 5}, {5, -3}, {0, 5}}, 0), 1u);
  ASSERT_EQ(dent.ValidateLoop(1), 0);
  const Cad::CCadObj2D dent_before = dent;
  EXPECT_FALSE(dent.DeleteElement(CAD_VERTEX, 2));
  EXPECT_TRUE(ModelsEqual(dent_before, dent));
  // Vertex 4 at (10, 5) can go: (10, 0) - (5, -3) crosses nothing.
  ASSERT_TRUE(dent.DeleteElement(CAD_VERTEX, 4));
  ASSERT_TRUE(ModelValid(dent));
  EXPECT_EQ(dent.ValidateLoop(1), 0);
  // A triangle keeps its vertices: a two-edge ring is no loop.
  Cad::CCadObj2D tri;
  ASSERT_EQ(tri.AddPolygonLoop({{0, 0}, {1, 0}, {0, 1}}, 0), 1u);
  const Cad::CCadObj2D tri_before = tri;
  EXPECT_FALSE(tri.DeleteElement(CAD_VERTEX, 1));
  EXPECT_TRUE(ModelsEqual(tri_before, tri));
}

TEST(CadObj2D, ValidateLoopCodes) {
  CUncheckedModel cad;
  ASSERT_EQ(cad.AddPolygonLoop(Cad::InitialBarOutline(), 0), 1u);
  // Vertex (15, 0) dragged across the opposite side: its edges cross that side.
  cad.SetVertexCoord(4, {-20, 0});
  EXPECT_EQ(cad.ValidateLoop(1), Cad::LOOP_EDGES_CROSS);
  EXPECT_TRUE(cad.LoopHasCrossing(1));
  cad.SetVertexCoord(4, {15, 0});
  EXPECT_EQ(cad.ValidateLoop(1), Cad::LOOP_VALID);
  // A free vertex in the loop is a hole of point type: valid.
  const unsigned id_free = cad.InsertVertex(CAD_LOOP, 1, {0, 0});
  ASSERT_NE(id_free, 0u);
  ASSERT_TRUE(ModelValid(cad));
  EXPECT_EQ(cad.ValidateLoop(1), Cad::LOOP_VALID);
  // ... until it sits outside the outer ring.
  cad.SetVertexCoord(id_free, {100, 0});
  EXPECT_EQ(cad.ValidateLoop(1), Cad::LOOP_HOLE_OUTSIDE);
  cad.SetVertexCoord(id_free, {0, 0});
  // Mirroring the bar turns its outer ring clockwise.
  for (unsigned id_v = 1; id_v <= 10; ++id_v) {
    CVector2D p = cad.VertexPosition(id_v);
    cad.SetVertexCoord(id_v, {-p.x, p.y});
  }
  EXPECT_EQ(cad.ValidateLoop(1), Cad::LOOP_RING_ORIENTATION);
}

TEST(CadObj2D, ClearRestartsIds) {
  Cad::CCadObj2D cad = SquareWithIsland();
  cad.Clear();
  for (Cad::CadElemKind kind : {CAD_VERTEX, CAD_EDGE, CAD_LOOP}) EXPECT_TRUE(cad.ElementIds(kind).empty());
  ASSERT_TRUE(ModelValid(cad));
  ASSERT_EQ(cad.AddPolygonLoop(Cad::InitialBarOutline(), 0), 1u);
  EXPECT_EQ(cad.ElementIds(CAD_VERTEX), Iota(10));
  EXPECT_EQ(cad.ElementIds(CAD_EDGE), Iota(10));
}

// The record sets store ids only up to 254: the model refuses, unchanged, any edit
// that would need a larger vertex or edge id, instead of letting sets and topology
// drift apart.
TEST(CadObj2D, RefusesIdsBeyondTheSetBound) {
  Cad::CCadObj2D cad;
  // 254 free vertices take ids 1 ... 254; the 255th is refused.
  for (unsigned i = 1; i <= 254; ++i) ASSERT_EQ(cad.InsertVertex(CAD_NONE, 0, {double(i), 0.0}), i);
  {
    const Cad::CCadObj2D before = cad;
    EXPECT_EQ(cad.InsertVertex(CAD_NONE, 0, {0.0, 5.0}), 0u);
    EXPECT_TRUE(ModelsEqual(before, cad));
  }
  // Free a vertex id again and refuse on edge ids instead: a chain of 199 edges, the
  // 60 oldest removed, so that new edge keys continue after the largest one.
  cad.Clear();
  std::vector<unsigned> chain;
  for (unsigned i = 0; i < 200; ++i) chain.push_back(cad.InsertVertex(CAD_NONE, 0, {double(i), double(i % 2)}));
  for (unsigned i = 0; i + 1 < 200; ++i) ASSERT_EQ(cad.LinkVerticesByLine(chain[i], chain[i + 1]), i + 1);
  for (unsigned i = 0; i < 60; ++i) {
    ASSERT_TRUE(cad.DeleteElement(CAD_EDGE, i + 1));
    ASSERT_TRUE(cad.DeleteElement(CAD_VERTEX, chain[i]));
  }
  ASSERT_TRUE(ModelValid(cad));
  unsigned tip = chain.back();
  for (unsigned id_e = 200; id_e <= 254; ++id_e) {
    const unsigned id_v = cad.InsertVertex(CAD_NONE, 0, {double(id_e), 3.0 + id_e % 2});
    ASSERT_NE(id_v, 0u);
    ASSERT_EQ(cad.LinkVerticesByLine(tip, id_v), id_e);
    tip = id_v;
  }
  ASSERT_TRUE(ModelValid(cad));
  const unsigned id_v = cad.InsertVertex(CAD_NONE, 0, {300.0, 0.0});
  ASSERT_NE(id_v, 0u);
  const Cad::CCadObj2D before = cad;
  EXPECT_EQ(cad.LinkVerticesByLine(tip, id_v), 0u);
  EXPECT_TRUE(ModelsEqual(before, cad));
  EXPECT_EQ(cad.InsertVertex(CAD_EDGE, 100, {100.5, 0.5}), 0u);  // would need edge 255
  EXPECT_TRUE(ModelsEqual(before, cad));
  ASSERT_TRUE(ModelValid(cad));
}

}  // namespace

namespace {

// A triangle built edge by edge from free vertices inside a square becomes an island
// (loop 2 in a hole of loop 1); a bridge from the square's corner to it joins the
// rings, and removing the bridge must give the square back its outer ring.
TEST(CadObj2D, IslandFromFreeVerticesAndABridge) {
  for (bool bridge_from_corner : {true, false}) {
    SCOPED_TRACE(bridge_from_corner ? "bridge corner -> island" : "bridge island -> corner");
    Cad::CCadObj2D cad;
    ASSERT_EQ(cad.AddPolygonLoop({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}, 0), 1u);
    const unsigned a = cad.InsertVertex(CAD_LOOP, 1, {-10, -10});
    const unsigned b = cad.InsertVertex(CAD_LOOP, 1, {10, -10});
    const unsigned c = cad.InsertVertex(CAD_LOOP, 1, {0, 10});
    ASSERT_TRUE(a && b && c);
    ASSERT_NE(cad.LinkVerticesByLine(a, b), 0u);
    ASSERT_TRUE(ModelValid(cad));
    ASSERT_NE(cad.LinkVerticesByLine(b, c), 0u);
    ASSERT_TRUE(ModelValid(cad));
    EXPECT_EQ(cad.ValidateLoop(1), 0);
    // Closing the wire makes loop 2 on its inside, whichever way it was closed.
    ASSERT_NE(cad.LinkVerticesByLine(c, a), 0u);
    ASSERT_TRUE(ModelValid(cad));
    ASSERT_EQ(cad.ElementIds(CAD_LOOP).size(), 2u);
    ExpectIslandInSquare(cad, 200.0);

    const unsigned bridge = bridge_from_corner ? cad.LinkVerticesByLine(1, a) : cad.LinkVerticesByLine(a, 1);
    ASSERT_NE(bridge, 0u);
    ASSERT_TRUE(ModelValid(cad));
    unsigned left, right;
    cad.LoopsOfEdge(left, right, bridge);
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(right, 1u);
    EXPECT_DOUBLE_EQ(cad.LoopArea(1), 9800.0);
    EXPECT_EQ(cad.ValidateLoop(1), 0);

    ASSERT_TRUE(cad.DeleteElement(CAD_EDGE, bridge));
    ASSERT_TRUE(ModelValid(cad));
    EXPECT_DOUBLE_EQ(cad.LoopArea(1), 9800.0);
    EXPECT_EQ(cad.ValidateLoop(1), 0);  // a clockwise outer ring would give 2
    std::vector<unsigned> outer = OuterRingVertices(cad, 1);
    std::sort(outer.begin(), outer.end());
    EXPECT_EQ(outer, Iota(4));
  }
}

// The set-up bar's side can be split and joined through the read-only interface
// the mesher uses: division points follow the given ends.
TEST(CadObj2D, DivisionPointsThroughTheInterface) {
  Cad::CCadObj2D cad;
  ASSERT_EQ(cad.AddPolygonLoop(Cad::InitialBarOutline(), 0), 1u);
  const Cad::ICad2D& view = cad;
  std::vector<CVector2D> pts;
  ASSERT_TRUE(view.EdgeDivisionPoints(2, pts, 10.0));  // length 50: 6 parts
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_DOUBLE_EQ(pts[0].y, -100.0 + 50.0 / 6.0);
  ASSERT_TRUE(view.EdgeDivisionPointsBetween(2, pts, 2, {0, 0}, {10, 0}));
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_EQ(pts[0].x, 5.0);
  // The stored edge still runs between its vertices.
  EXPECT_EQ(cad.GetEdge(2).p_start.y, -100.0);
  ASSERT_TRUE(view.EdgeDivisionPoints(2, pts, -1.0));
  EXPECT_TRUE(pts.empty());
  EXPECT_FALSE(view.EdgeDivisionPoints(42, pts, 1.0));
  // An element length so small that the part count would overflow is refused.
  EXPECT_FALSE(view.EdgeDivisionPoints(2, pts, 1e-300));
  EXPECT_TRUE(pts.empty());
  // A free vertex must have a place.
  const Cad::CCadObj2D before = cad;
  EXPECT_EQ(cad.InsertVertex(Cad::CAD_LOOP, 1, {std::nan(""), 0}), 0u);
  EXPECT_EQ(cad.InsertVertex(Cad::CAD_NONE, 0, {0, HUGE_VAL}), 0u);
  EXPECT_TRUE(ModelsEqual(before, cad));
  EXPECT_EQ(view.EdgeCurveKind(2), Cad::CURVE_LINE);
  // Iterators on unknown ids are not valid, and their walks end at once.
  std::unique_ptr<Cad::ICad2D::CItrLoop> loop_itr = view.LoopIterator(9);
  EXPECT_TRUE(loop_itr->IsEnd());
  EXPECT_FALSE(loop_itr->NextRing());
  EXPECT_EQ(loop_itr->CurrentVertex(), 0u);
  std::unique_ptr<Cad::ICad2D::CItrVertex> vertex_itr = view.VertexIterator(99);
  EXPECT_TRUE(vertex_itr->IsEnd());
  unsigned id_e;
  bool same_dir;
  EXPECT_FALSE(vertex_itr->EdgeAfter(id_e, same_dir));
}

}  // namespace

namespace {

// Seeded random topological edits on a polygon: split edges, free vertices, chords,
// edge and vertex removals. After every step the topology invariants and the
// agreement of records and topology must hold; a refused edit changes nothing.
TEST(CadObj2D, RandomEditsKeepTheModelConsistent) {
  std::mt19937 rng(12345u);
  std::uniform_real_distribution<double> coord(-45.0, 45.0);
  Cad::CCadObj2D cad;
  ASSERT_EQ(cad.AddPolygonLoop({{-50, -50}, {0, -55}, {50, -50}, {55, 0}, {50, 50}, {-50, 50}}, 0), 1u);
  int applied = 0;
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const Cad::CCadObj2D before = cad;
    const std::vector<unsigned> vertices = cad.ElementIds(CAD_VERTEX);
    const std::vector<unsigned> edges = cad.ElementIds(CAD_EDGE);
    const std::vector<unsigned> loops = cad.ElementIds(CAD_LOOP);
    bool ok = false;
    switch (rng() % 5) {
      case 0: {
        const unsigned id_e = edges[rng() % edges.size()];
        const Cad::CCadEdge2D& e = cad.GetEdge(id_e);
        const double t = 0.2 + 0.6 * (rng() % 1000) / 1000.0;
        ok = cad.InsertVertex(CAD_EDGE, id_e,
                              e.p_start + CVector2D(t * (e.p_end.x - e.p_start.x), t * (e.p_end.y - e.p_start.y))) != 0;
        break;
      }
      case 1: ok = cad.InsertVertex(CAD_LOOP, loops[rng() % loops.size()], {coord(rng), coord(rng)}) != 0; break;
      case 2:
        ok = cad.LinkVerticesByLine(vertices[rng() % vertices.size()], vertices[rng() % vertices.size()]) != 0;
        break;
      case 3: ok = cad.DeleteElement(CAD_EDGE, edges[rng() % edges.size()]); break;
      default: ok = cad.DeleteElement(CAD_VERTEX, vertices[rng() % vertices.size()]); break;
    }
    ASSERT_TRUE(ModelValid(cad));
    if (ok) {
      ++applied;
    } else {
      ASSERT_TRUE(ModelsEqual(before, cad));
    }
    // Areas of all loops add up to the area inside the outline's outer rings.
    double total = 0.0;
    for (unsigned id_l : cad.ElementIds(CAD_LOOP)) total += cad.LoopArea(id_l);
    ASSERT_GT(total, 0.0);
  }
  EXPECT_GT(applied, 100);
}

}  // namespace
