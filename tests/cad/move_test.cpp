/*
 * Drives vertex, edge and loop moves on a small CAD model and judges each outcome from plain
 * coordinates. A table of fixed moves on one polygon comes first, then a free vertex inside a
 * loop, then seeded random drags. The random drags keep a Shape, the vertex ids of the rings,
 * beside the model; Positions reads the coordinates and Clearance judges them. Accepted moves must
 * land bit for bit on the expected coordinates, and refused ones must leave the model equal to a
 * copy taken before the call.
 */
#include "cad/CadObj2D_Move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "tests/cad/ModelCheck.h"

using Cad::CAD_EDGE;
using Cad::CAD_LOOP;
using Cad::CAD_VERTEX;
using Com::CVector2D;

namespace {

// ---------------------------------------------------------------------------
// An independent check of simple polygons, sharing no code with the model.

double Orient(const CVector2D& a, const CVector2D& b, const CVector2D& c) {
  // Twice the signed area of triangle a, b, c: positive when c lies left of a to b, zero when the
  // three are collinear. For (0,0), (2,0), (1,1) it is 2 * 1 - 0 * 1 = 2.
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// A bounding box test, so it answers correctly just for a p already known to be collinear with a
// and b. For (0,0) and (2,2) it would accept (0,2), which is why SegmentsMeet asks for a zero
// Orient first.
bool OnSegment(const CVector2D& a, const CVector2D& b, const CVector2D& p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Closed segments a-b and c-d share a point.
bool SegmentsMeet(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d) {
  const double o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
  // Strict signs on both sides mean a proper crossing; a touching end gives a zero and is left to
  // the next statement.
  if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) return true;
  // Handles touching ends and collinear overlap. When all four points are collinear all four
  // values are zero, and overlapping segments have at least one end inside the other.
  return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) || (o3 == 0 && OnSegment(c, d, a)) ||
         (o4 == 0 && OnSegment(c, d, b));
}

double PointSegmentDistance(const CVector2D& p, const CVector2D& a, const CVector2D& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // A segment of zero length would divide by zero, so the distance is then measured to a. Clamping
  // t afterwards makes points beyond either end measure to that end.
  double t = len2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Shoelace sum, positive for a counter-clockwise ring. The unit square from (0,0) adds 0, 1, 1 and
// 0, so the result is 1.
double SignedArea(const std::vector<CVector2D>& ring) {
  double twice = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const CVector2D& a = ring[i];
    const CVector2D& b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - a.y * b.x;
  }
  return 0.5 * twice;
}

bool InsidePolygon(const std::vector<CVector2D>& ring, const CVector2D& p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const CVector2D& a = ring[i];
    const CVector2D& b = ring[j];
    // Even-odd rule with a ray towards +x. Comparing both ends with the same strict test counts a
    // vertex shared by two sides consistently, and skips horizontal sides, so the division never
    // has a zero divisor.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// A region: counter-clockwise outer ring, optional rings nested strictly inside
// (islands, each counter-clockwise as seen from inside the island).
struct Shape {
  // Ids stand in ring order: neighbours in the list are joined by a side, and the last id joins
  // back to the first.
  std::vector<std::vector<unsigned>> rings;  // vertex ids; rings[0] the outer one
};

// Smallest distance from a vertex to a segment it is not an end of (every ring
// against every ring); negative when the rings are not simple and properly nested.
double Clearance(const Shape& shape, const std::map<unsigned, CVector2D>& pos) {
  std::vector<std::vector<CVector2D>> rings;
  for (const auto& ids : shape.rings) {
    rings.emplace_back();
    for (unsigned id : ids) rings.back().push_back(pos.at(id));
  }
  for (const auto& ring : rings) {
    // A ring that was turned inside out can still be free of crossings, so its orientation has to
    // be tested separately.
    if (SignedArea(ring) <= 0) return -1;
  }
  double clearance = 1e300;
  for (size_t ra = 0; ra < rings.size(); ++ra) {
    const auto& A = rings[ra];
    for (size_t rb = 0; rb < rings.size(); ++rb) {
      const auto& B = rings[rb];
      for (size_t i = 0; i < A.size(); ++i) {
        for (size_t j = 0; j < B.size(); ++j) {
          const size_t i2 = (i + 1) % A.size(), j2 = (j + 1) % B.size();
          const bool same = ra == rb;
          // Inside one ring each pair of sides is tested once. Different rings are visited in both
          // orders, which the distance step below needs because it measures only from vertices of
          // A to sides of B.
          if (same && j <= i) continue;
          // The second condition catches the closing pair: with four sides, i = 0 and j = 3 give
          // j2 = 0.
          const bool adjacent = same && (j == i2 || i == j2);
          if (!adjacent && SegmentsMeet(A[i], A[i2], B[j], B[j2])) return -1;
          if (adjacent) {
            // Consecutive sides must not fold back onto each other.
            const CVector2D& shared = (j == i2) ? A[i2] : A[i];
            const CVector2D& p = (j == i2) ? A[i] : A[i2];
            const CVector2D& q = (j == i2) ? B[j2] : B[j];
            const double cross = Orient(shared, p, q);
            const double dot = (p.x - shared.x) * (q.x - shared.x) + (p.y - shared.y) * (q.y - shared.y);
            // Collinear sides are a fold only if they leave the shared vertex in the same
            // direction. A straight run such as (0,0), (1,0), (2,0) gives dot = -1 and is allowed.
            if (cross == 0 && dot > 0) return -1;
          }
        }
        {
          for (size_t j = 0; j < B.size(); ++j) {
            const size_t j2 = (j + 1) % B.size();
            // Both sides ending at vertex i are at distance zero from it and would force the
            // clearance to zero.
            if (ra == rb && (i == j || i == j2)) continue;
            clearance = std::min(clearance, PointSegmentDistance(A[i], B[j], B[j2]));
          }
        }
      }
    }
  }
  // A ring lying wholly outside the outer one crosses nothing, so nesting needs this point test as
  // well.
  for (size_t r = 1; r < rings.size(); ++r) {
    for (const CVector2D& p : rings[r]) {
      if (!InsidePolygon(rings[0], p)) return -1;
    }
  }
  return clearance;
}

std::map<unsigned, CVector2D> Positions(const Cad::CCadObj2D& cad) {
  std::map<unsigned, CVector2D> pos;
  for (unsigned id : cad.ElementIds(CAD_VERTEX)) pos[id] = cad.VertexPosition(id);
  return pos;
}

Cad::CCadObj2D_Move Bar() {
  Cad::CCadObj2D_Move cad;
  // The cases address the loop as 1. EXPECT is used because gtest's fatal assertions need a
  // function returning void.
  EXPECT_EQ(cad.AddPolygonLoop(Cad::InitialBarOutline(), 0), 1u);
  return cad;
}

// ---------------------------------------------------------------------------

TEST(CadObj2D_Move, MovesOfTheBar) {
  struct Case {
    const char* name;
    std::function<bool(Cad::CCadObj2D_Move&)> move;
    bool accepted;
    std::map<unsigned, CVector2D> moved;  // expected new positions when accepted
  };
  const std::vector<Case> cases = {
      {"corner nudged",
       [](Cad::CCadObj2D_Move& c) {
         return c.PlaceVertex(1, {-16, -101});
       },
       true,
       {{1, {-16, -101}}}},
      {"vertex across the opposite side",
       [](Cad::CCadObj2D_Move& c) {
         return c.PlaceVertex(4, {-20, 0});
       },
       false,
       {}},
      {"vertex onto the opposite side",
       [](Cad::CCadObj2D_Move& c) {
         return c.PlaceVertex(4, {-15, 0});
       },
       false,
       {}},
      {"vertex onto its neighbour",
       [](Cad::CCadObj2D_Move& c) {
         return c.PlaceVertex(4, {15, 50});
       },
       false,
       {}},
      {"unknown vertex",
       [](Cad::CCadObj2D_Move& c) {
         return c.PlaceVertex(99, {0, 0});
       },
       false,
       {}},
      {"edge outward by (5, 0)",
       [](Cad::CCadObj2D_Move& c) {
         return c.ShiftEdge(3, {5, 0});
       },
       true,
       {{3, {20, -50}}, {4, {20, 0}}}},
      {"edge by (-40, 0) through the left side",
       [](Cad::CCadObj2D_Move& c) {
         // Vertices 3 and 4 start at x = 15, so this would take them to x = -25, beyond the left
         // side at x = -15.
         return c.ShiftEdge(3, {-40, 0});
       },
       false,
       {}},
      {"unknown edge",
       [](Cad::CCadObj2D_Move& c) {
         return c.ShiftEdge(99, {1, 0});
       },
       false,
       {}},
      {"whole loop",
       [](Cad::CCadObj2D_Move& c) {
         return c.ShiftLoop(1, {123.25, -7.5});
       },
       true,
       {}},
      {"unknown loop",
       [](Cad::CCadObj2D_Move& c) {
         return c.ShiftLoop(2, {1, 0});
       },
       false,
       {}},
      // No number passes every comparison of the checks: refused outright.
      {"vertex to NaN",
       [](Cad::CCadObj2D_Move& c) {
         return c.PlaceVertex(1, {std::nan(""), 0});
       },
       false,
       {}},
      {"vertex to -infinity",
       [](Cad::CCadObj2D_Move& c) {
         return c.PlaceVertex(1, {-HUGE_VAL, -100});
       },
       false,
       {}},
      {"edge by NaN",
       [](Cad::CCadObj2D_Move& c) {
         return c.ShiftEdge(3, {std::nan(""), 0});
       },
       false,
       {}},
      {"loop by NaN",
       [](Cad::CCadObj2D_Move& c) {
         return c.ShiftLoop(1, {std::nan(""), std::nan("")});
       },
       false,
       {}},
      {"loop by infinity",
       [](Cad::CCadObj2D_Move& c) {
         return c.ShiftLoop(1, {HUGE_VAL, 0});
       },
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cad::CCadObj2D_Move cad = Bar();
    const Cad::CCadObj2D_Move before = cad;
    ASSERT_EQ(c.move(cad), c.accepted);
    EXPECT_TRUE(ModelValid(cad));
    if (!c.accepted) {
      EXPECT_TRUE(ModelsEqual(before, cad));
      continue;
    }
    EXPECT_EQ(cad.ValidateLoop(1), 0);
    // An accepted case without listed positions is taken to be the loop shift, and the offset
    // below must match the one in the table. Any other accepted case has to list its moved
    // vertices.
    const bool whole_loop = c.moved.empty();
    for (unsigned id : cad.ElementIds(CAD_VERTEX)) {
      CVector2D expected = before.VertexPosition(id);
      if (whole_loop) expected = expected + CVector2D(123.25, -7.5);
      if (c.moved.count(id)) expected = c.moved.at(id);
      EXPECT_TRUE(SameBits(cad.VertexPosition(id).x, expected.x) && SameBits(cad.VertexPosition(id).y, expected.y))
          << "vertex " << id;
    }
  }
}

TEST(CadObj2D_Move, FreeVertexStaysInItsLoop) {
  Cad::CCadObj2D_Move cad = Bar();
  const unsigned id_v = cad.InsertVertex(CAD_LOOP, 1, {0, 0});
  ASSERT_NE(id_v, 0u);
  EXPECT_TRUE(cad.PlaceVertex(id_v, {10, -25}));
  const Cad::CCadObj2D_Move before = cad;
  // The bar's right side is at x = 15 here, so this target lies outside the loop.
  EXPECT_FALSE(cad.PlaceVertex(id_v, {50, 0}));
  EXPECT_TRUE(ModelsEqual(before, cad));
  // Nor may a side be dragged past it.
  EXPECT_FALSE(cad.ShiftEdge(3, {-10, 0}));
  // Edge 3 would have gone from x = 15 to x = 5, leaving the free vertex at (10, -25) outside.
  EXPECT_TRUE(ModelsEqual(before, cad));
  // Moving the loop takes it along.
  ASSERT_TRUE(cad.ShiftLoop(1, {0, 100}));
  EXPECT_EQ(cad.VertexPosition(id_v).y, 75.0);
}

// A few hundred random drags. After every accepted move the outline must be simple
// (checked above, independently of the model) and only the moved vertices may have
// changed; after every refused one the model must equal its copy. A move whose
// result is simple with a clear margin must not be refused.
void RandomDrags(Cad::CCadObj2D_Move& cad, const Shape& shape, unsigned seed, int count, double vertex_step,
                 double edge_step, double loop_step) {
  // A fixed seed makes runs repeatable with one standard library; the distributions may produce
  // other values with another.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const std::vector<unsigned> vertices = cad.ElementIds(CAD_VERTEX);
  const std::vector<unsigned> edges = cad.ElementIds(CAD_EDGE);
  const std::vector<unsigned> loops = cad.ElementIds(CAD_LOOP);
  // Each drag also pulls back a little towards the starting shape, so that the
  // outline keeps its proportions and refusals stay frequent.
  const std::map<unsigned, CVector2D> start = Positions(cad);
  // Weighted mean offset from the current positions back to the starting ones. Two ends displaced
  // by (4,0) and (2,0) with weight 0.3 give 0.3 * -6 / 2 = -0.9 in x.
  auto pull = [&](const std::vector<unsigned>& ids, double weight) {
    CVector2D offset(0, 0);
    for (unsigned id : ids) offset = offset + (start.at(id) - cad.VertexPosition(id));
    return CVector2D(weight * offset.x / ids.size(), weight * offset.y / ids.size());
  };
  int accepted = 0, refused = 0;
  for (int step = 0; step < count; ++step) {
    // Both the copy and the target positions have to be taken before the move, since cad is
    // changed in place.
    const Cad::CCadObj2D_Move before = cad;
    std::map<unsigned, CVector2D> target = Positions(cad);
    // Half of the drags move a vertex (0 to 4), three in ten an edge (5 to 7) and two in ten a
    // loop (8 and 9).
    const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
    bool ok;
    if (kind < 5) {
      const unsigned id_v = vertices[rng() % vertices.size()];
      const CVector2D p =
          target[id_v] + CVector2D(vertex_step * unit(rng), vertex_step * unit(rng)) + pull({id_v}, 0.3);
      target[id_v] = p;
      ok = cad.PlaceVertex(id_v, p);
    } else if (kind < 8) {
      const unsigned id_e = edges[rng() % edges.size()];
      unsigned vs, ve;
      cad.VerticesOfEdge(vs, ve, id_e);
      const CVector2D d = CVector2D(edge_step * unit(rng), edge_step * unit(rng)) + pull({vs, ve}, 0.3);
      // The bitwise comparison below relies on the model reaching the same rounding as this single
      // addition per vertex.
      target[vs] = target[vs] + d;
      target[ve] = target[ve] + d;
      ok = cad.ShiftEdge(id_e, d);
    } else {
      const unsigned id_l = loops[rng() % loops.size()];
      const CVector2D d = CVector2D(loop_step * unit(rng), loop_step * unit(rng)) + pull(vertices, 0.5);
      std::unique_ptr<Cad::ICad2D::CItrLoop> itr = cad.LoopIterator(id_l);
      std::map<unsigned, bool> seen;
      do {
        for (itr->Begin(); !itr->IsEnd(); ++(*itr)) {
          const unsigned id_v = itr->CurrentVertex();
          // The iterator may come to a vertex more than once, in one ring or in several; seen
          // makes sure the offset is added once.
          if (!seen[id_v]) target[id_v] = target[id_v] + d;
          seen[id_v] = true;
        }
      } while (itr->NextRing());
      ok = cad.ShiftLoop(id_l, d);
    }
    SCOPED_TRACE("step " + std::to_string(step));
    if (ok) {
      ++accepted;
      ASSERT_GE(Clearance(shape, Positions(cad)), 0.0) << "accepted move left a non-simple outline";
      // The target holds every vertex, so this also proves that the ones not dragged stayed where
      // they were.
      for (const auto& entry : target) {
        const CVector2D& p = cad.VertexPosition(entry.first);
        ASSERT_TRUE(SameBits(p.x, entry.second.x) && SameBits(p.y, entry.second.y)) << "vertex " << entry.first;
      }
    } else {
      ++refused;
      ASSERT_TRUE(ModelsEqual(before, cad));
      // Refusals are accepted for invalid targets, where the clearance is -1, and for near misses
      // below 1e-3, where the model may be stricter than this check.
      ASSERT_LT(Clearance(shape, target), 1e-3) << "a clearly valid move was refused";
    }
  }
  ::testing::Test::RecordProperty("accepted", accepted);
  ::testing::Test::RecordProperty("refused", refused);
  // Both outcomes must have been exercised.
  EXPECT_GT(accepted, count / 5);
  // With 400 steps this asks for more than 20 refusals, and the line above for more than 80
  // accepted moves.
  EXPECT_GT(refused, count / 20);
}

TEST(CadObj2D_Move, RandomDragsOfTheBar) {
  Cad::CCadObj2D_Move cad = Bar();
  // The ids must follow the order in which the outline's points were added, or Clearance would
  // join the wrong vertices.
  const Shape bar{{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  RandomDrags(cad, bar, 20261222u, 400, 35.0, 25.0, 40.0);
  EXPECT_TRUE(ModelValid(cad));
}

TEST(CadObj2D_Move, RandomDragsOfAnOutlineWithAHole) {
  Cad::CCadObj2D_Move cad;
  ASSERT_EQ(cad.AddPolygonLoop({{-60, -60}, {0, -70}, {60, -60}, {60, 60}, {-60, 60}}, 0), 1u);
  // Added inside loop 1, this polygon becomes loop 2 and its corners get the ids 6 to 9 used in
  // the shape.
  ASSERT_EQ(cad.AddPolygonLoop({{-20, -20}, {20, -20}, {25, 10}, {-20, 20}}, 1), 2u);
  const Shape holed{{{1, 2, 3, 4, 5}, {6, 7, 8, 9}}};
  // Confirms that the start is valid, so a later failure comes from a drag.
  ASSERT_GT(Clearance(holed, Positions(cad)), 1.0);
  RandomDrags(cad, holed, 7u, 400, 25.0, 15.0, 30.0);
  EXPECT_TRUE(ModelValid(cad));
}

}  // namespace
