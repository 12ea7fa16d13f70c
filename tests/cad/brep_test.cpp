#include "cad/BRep.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/cad/KernelCheck.h"

namespace {

using namespace Cad;

// Plays the kernel's owner: hands out edge ids and writes them on the half-edges
// each operation reports, as the 2D B-rep does.
class KernelOwner {
 public:
  CBRepKernel kernel;

  unsigned AddVertex(unsigned id_parent = 0) {
    unsigned v, h, r;
    EXPECT_TRUE(kernel.MakeIsolatedVertex(id_parent, v, h, r));
    return v;
  }
  unsigned He(unsigned id_v) const { return kernel.GetVertexUse(id_v).id_hedge; }
  unsigned RingOf(unsigned id_h) const { return kernel.GetHalfEdge(id_h).id_ring; }
  unsigned Opp(unsigned id_h) const { return kernel.GetHalfEdge(id_h).id_hedge_opp; }
  unsigned Next(unsigned id_h) const { return kernel.GetHalfEdge(id_h).id_hedge_next; }

  // Edge from a to b when both are isolated; returns the half-edge a -> b.
  unsigned LinkIsolated(unsigned a, unsigned b) {
    const unsigned ha = He(a), hb = He(b);
    EXPECT_TRUE(kernel.ConnectIsolatedVertices(ha, hb));
    Name(ha, hb);
    return ha;
  }
  // Edge from vertex a (has edges, half-edge d leaves it) to isolated vertex b.
  unsigned LinkToIsolated(unsigned id_d, unsigned b) {
    const unsigned hb = He(b);
    unsigned n = 0;
    EXPECT_TRUE(kernel.ConnectToIsolatedVertex(id_d, hb, n));
    Name(n, hb);
    return n;
  }
  // Edge cutting a ring between half-edges c and d; returns p (c's vertex -> d's).
  unsigned Split(unsigned id_c, unsigned id_d) {
    unsigned n, p, q;
    EXPECT_TRUE(kernel.SplitLoopUse(id_c, id_d, n, p, q));
    Name(p, q);
    return p;
  }
  // Chain v[0] - v[1] - ... of new isolated vertices; returns the vertex ids.
  std::vector<unsigned> Chain(unsigned count) {
    std::vector<unsigned> v;
    for (unsigned i = 0; i < count; ++i) v.push_back(AddVertex());
    unsigned back = Opp(LinkIsolated(v[0], v[1]));  // half-edge leaving v[1]
    for (unsigned i = 2; i < count; ++i) back = Opp(LinkToIsolated(back, v[i]));
    return v;
  }
  // Closed polygon of count vertices; returns the vertex ids.
  std::vector<unsigned> Polygon(unsigned count) {
    std::vector<unsigned> v = Chain(count);
    Split(He(v.back()), He(v.front()));
    return v;
  }
  unsigned RingSize(unsigned id_ring) const {
    const unsigned start = kernel.GetLoopUse(id_ring).id_hedge;
    unsigned n = 0, cur = start;
    do {
      ++n;
      cur = Next(cur);
    } while (cur != start);
    return n;
  }

 private:
  void Name(unsigned fwd, unsigned rev) {
    ++last_edge;
    kernel.SetEdgeOfHalfEdge(fwd, last_edge, true);
    kernel.SetEdgeOfHalfEdge(rev, last_edge, false);
  }
  unsigned last_edge = 0;
};

TEST(BRepKernel, IsolatedVertexThenWire) {
  KernelOwner o;
  unsigned v, h, r;
  ASSERT_TRUE(o.kernel.MakeIsolatedVertex(0, v, h, r));
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(h, 1u);
  EXPECT_EQ(r, 1u);
  const CBRepHalfEdge& he = o.kernel.GetHalfEdge(1);
  EXPECT_EQ(he.id_hedge_next, 1u);
  EXPECT_EQ(he.id_hedge_prev, 1u);
  EXPECT_EQ(he.id_hedge_opp, 1u);
  EXPECT_EQ(o.kernel.LoopUseType(1), RING_POINT);
  EXPECT_TRUE(KernelValid(o.kernel));

  const unsigned v2 = o.AddVertex();
  o.LinkIsolated(v, v2);
  EXPECT_TRUE(KernelValid(o.kernel));
  EXPECT_EQ(o.kernel.LoopUses().Size(), 1u);
  EXPECT_EQ(o.kernel.LoopUseType(1), RING_WIRE);
  EXPECT_EQ(o.RingSize(1), 2u);
  EXPECT_EQ(o.kernel.LoopUses().NewId(), 2u);  // the second ring's id is free again
}

// One structure taken through every kind of edit, with the invariants checked
// after each step.
TEST(BRepKernel, PolygonSplitJoinAndTakeApart) {
  KernelOwner o;
  const std::vector<unsigned> v = o.Polygon(4);
  ASSERT_TRUE(KernelValid(o.kernel));
  ASSERT_EQ(o.kernel.LoopUses().Size(), 2u);
  for (unsigned k = 0; k < 2; ++k) {
    const unsigned ring = o.kernel.LoopUses().IdAtIndex(k);
    EXPECT_EQ(o.RingSize(ring), 4u);
    EXPECT_EQ(o.kernel.LoopUseType(ring), RING_GENUINE);
  }
  // The two rings run in opposite directions: each half-edge's opposite is in the other.
  const unsigned h12 = o.He(v[0]);
  EXPECT_NE(o.RingOf(h12), o.RingOf(o.Opp(h12)));

  // Insert a vertex into edge v0 -> v1 and take it out again.
  const unsigned edge_old = o.kernel.GetHalfEdge(h12).id_edge;
  const unsigned h21 = o.Opp(h12);
  unsigned p, q, w;
  ASSERT_TRUE(o.kernel.SplitEdgeAtNewVertex(h12, p, q, w));
  o.kernel.SetEdgeOfHalfEdge(q, edge_old, false);
  o.kernel.SetEdgeOfHalfEdge(p, 100, true);
  o.kernel.SetEdgeOfHalfEdge(h21, 100, false);
  ASSERT_TRUE(KernelValid(o.kernel));
  EXPECT_EQ(o.kernel.GetHalfEdge(p).id_vuse, w);
  EXPECT_EQ(o.kernel.GetHalfEdge(o.Next(h12)).id_vuse, w);
  EXPECT_EQ(o.RingSize(o.RingOf(h12)), 5u);
  EXPECT_EQ(o.RingSize(o.RingOf(h21)), 5u);
  ASSERT_TRUE(o.kernel.RemoveVertexJoinEdges(o.He(w)));
  ASSERT_TRUE(KernelValid(o.kernel));
  EXPECT_FALSE(o.kernel.IsVertexUse(w));
  EXPECT_EQ(o.RingSize(o.RingOf(h12)), 4u);
  EXPECT_EQ(o.kernel.GetHalfEdge(o.Next(h12)).id_vuse, v[1]);

  // Removing one side merges the two rings into a wire v1 - v2 - v3 - v0.
  ASSERT_TRUE(o.kernel.MergeLoopUsesByRemovingEdge(h12));
  ASSERT_TRUE(KernelValid(o.kernel));
  ASSERT_EQ(o.kernel.LoopUses().Size(), 1u);
  const unsigned wire = o.kernel.LoopUses().IdAtIndex(0);
  EXPECT_EQ(o.kernel.LoopUseType(wire), RING_WIRE);
  EXPECT_EQ(o.RingSize(wire), 6u);

  // v1 is now a free end: drop its edge, leaving v2 - v3 - v0.
  unsigned n;
  ASSERT_TRUE(o.kernel.RemoveDanglingEdge(o.He(v[1]), n));
  ASSERT_TRUE(KernelValid(o.kernel));
  EXPECT_EQ(o.kernel.LoopUseType(n), RING_POINT);
  EXPECT_EQ(o.RingSize(o.RingOf(o.He(v[2]))), 4u);

  // Extend to v2 - v3 - v0 - v4, so that v3 - v0 has other edges at both ends.
  const unsigned v4 = o.AddVertex();
  o.LinkToIsolated(o.He(v[0]), v4);
  ASSERT_TRUE(KernelValid(o.kernel));
  // Removing the bridge v3 -> v0 leaves two wires.
  unsigned h30 = 0;
  for (unsigned k = 0; k < o.kernel.HalfEdges().Size(); ++k) {
    const CBRepHalfEdge& he = o.kernel.HalfEdges().ObjAtIndex(k);
    if (he.id_vuse == v[3] && o.kernel.GetHalfEdge(he.id_hedge_next).id_vuse == v[0]) h30 = he.id;
  }
  ASSERT_NE(h30, 0u);
  ASSERT_TRUE(o.kernel.RemoveBridgeEdge(h30, n));
  ASSERT_TRUE(KernelValid(o.kernel));
  EXPECT_EQ(o.RingSize(n), 2u);
  EXPECT_EQ(o.RingSize(o.RingOf(o.He(v[2]))), 2u);
  EXPECT_NE(o.RingOf(o.He(v[2])), o.RingOf(o.He(v4)));

  // Each remaining segment separates into two isolated vertices.
  ASSERT_TRUE(o.kernel.SeparateSegment(o.He(v[2]), n));
  ASSERT_TRUE(KernelValid(o.kernel));
  ASSERT_TRUE(o.kernel.SeparateSegment(o.He(v4), n));
  ASSERT_TRUE(KernelValid(o.kernel));
  for (unsigned id : {v[0], v[1], v[2], v[3], v4}) {
    EXPECT_EQ(o.kernel.LoopUseType(o.RingOf(o.He(id))), RING_POINT) << "vertex " << id;
    ASSERT_TRUE(o.kernel.KillIsolatedVertex(id));
    ASSERT_TRUE(KernelValid(o.kernel));
  }
  EXPECT_EQ(o.kernel.HalfEdges().Size(), 0u);
  EXPECT_EQ(o.kernel.LoopUses().Size(), 0u);
}

TEST(BRepKernel, JoinLoopUsesOfTwoWires) {
  KernelOwner o;
  const std::vector<unsigned> a = o.Chain(2);
  const std::vector<unsigned> b = o.Chain(3);
  unsigned p, q;
  ASSERT_TRUE(o.kernel.JoinLoopUses(o.He(a[1]), o.He(b[0]), p, q));
  EXPECT_LT(p, q);
  o.kernel.SetEdgeOfHalfEdge(p, 50, true);
  o.kernel.SetEdgeOfHalfEdge(q, 50, false);
  ASSERT_TRUE(KernelValid(o.kernel));
  EXPECT_EQ(o.kernel.LoopUses().Size(), 1u);
  EXPECT_EQ(o.RingSize(o.RingOf(p)), 8u);
  EXPECT_EQ(o.kernel.LoopUseType(o.RingOf(p)), RING_WIRE);
}

TEST(BRepKernel, RingFamiliesStayChained) {
  KernelOwner o;
  const std::vector<unsigned> v = o.Polygon(4);
  const unsigned outer = o.RingOf(o.He(v[0]));
  const unsigned c1 = o.RingOf(o.He(o.AddVertex(outer)));
  const unsigned c2 = o.RingOf(o.He(o.AddVertex(outer)));
  ASSERT_TRUE(KernelValid(o.kernel));
  EXPECT_EQ(o.kernel.GetLoopUse(outer).id_ring_next, c1);
  EXPECT_EQ(o.kernel.GetLoopUse(c1).id_ring_next, c2);

  // c1 takes the parent role: outer becomes c1's child in c1's old place.
  ASSERT_TRUE(o.kernel.SwapParentLoopUse(c1, outer));
  ASSERT_TRUE(KernelValid(o.kernel));
  EXPECT_EQ(o.kernel.GetLoopUse(c1).id_ring_parent, 0u);
  EXPECT_EQ(o.kernel.GetLoopUse(c1).id_ring_next, outer);
  EXPECT_EQ(o.kernel.GetLoopUse(outer).id_ring_next, c2);
  EXPECT_EQ(o.kernel.GetLoopUse(c2).id_ring_parent, c1);

  // Move c2 under the other ring of the polygon.
  const unsigned other = o.RingOf(o.Opp(o.He(v[0])));
  ASSERT_TRUE(o.kernel.MoveChildLoopUse(c2, other));
  ASSERT_TRUE(KernelValid(o.kernel));
  EXPECT_EQ(o.kernel.GetLoopUse(c2).id_ring_parent, other);
  EXPECT_EQ(o.kernel.GetLoopUse(outer).id_ring_next, 0u);
}

// Every refused operation leaves the structure exactly as it was.
TEST(BRepKernel, FailedPreconditionsChangeNothing) {
  KernelOwner o;
  const std::vector<unsigned> sq = o.Polygon(4);
  const std::vector<unsigned> wire = o.Chain(3);
  const unsigned lone = o.AddVertex();
  ASSERT_TRUE(KernelValid(o.kernel));
  CBRepKernel& k = o.kernel;
  const unsigned sq_he = o.He(sq[0]);
  const unsigned wire_mid = o.He(wire[1]);
  const unsigned wire_end = o.He(wire[0]);
  const unsigned dummy = o.He(lone);
  const unsigned ring_sq = o.RingOf(sq_he);
  const unsigned ring_wire = o.RingOf(wire_end);
  unsigned a, b, c;
  struct Case {
    const char* name;
    std::function<bool()> op;
  };
  const std::vector<Case> cases = {
      {"split across two rings", [&] { return k.SplitLoopUse(sq_he, wire_end, a, b, c); }},
      {"split at one half-edge", [&] { return k.SplitLoopUse(sq_he, sq_he, a, b, c); }},
      {"split at one vertex", [&] { return k.SplitLoopUse(wire_mid, o.Next(o.Opp(wire_mid)), a, b, c); }},
      {"connect isolated with a non-dummy", [&] { return k.ConnectIsolatedVertices(dummy, sq_he); }},
      {"connect isolated to itself", [&] { return k.ConnectIsolatedVertices(dummy, dummy); }},
      {"connect to isolated in the same ring", [&] { return k.ConnectToIsolatedVertex(dummy, dummy, a); }},
      {"connect to a non-isolated", [&] { return k.ConnectToIsolatedVertex(sq_he, wire_end, a); }},
      {"join within one ring", [&] { return k.JoinLoopUses(wire_end, wire_mid, a, b); }},
      {"join with a dummy", [&] { return k.JoinLoopUses(sq_he, dummy, a, b); }},
      {"unused half-edge", [&] { return k.SplitEdgeAtNewVertex(999, a, b, c); }},
      {"split the dummy's edge", [&] { return k.SplitEdgeAtNewVertex(dummy, a, b, c); }},
      {"unused parent ring", [&] { return k.MakeIsolatedVertex(999, a, b, c); }},
      {"kill a vertex with edges", [&] { return k.KillIsolatedVertex(sq[0]); }},
      {"kill an unused vertex", [&] { return k.KillIsolatedVertex(999); }},
      {"bridge that is dangling", [&] { return k.RemoveBridgeEdge(wire_end, a); }},
      {"bridge across two rings", [&] { return k.RemoveBridgeEdge(sq_he, a); }},
      {"dangling at a joined vertex", [&] { return k.RemoveDanglingEdge(wire_mid, a); }},
      {"separate a longer wire", [&] { return k.SeparateSegment(wire_end, a); }},
      {"merge within one ring", [&] { return k.MergeLoopUsesByRemovingEdge(wire_mid); }},
      {"join edges at a wire end", [&] { return k.RemoveVertexJoinEdges(wire_end); }},
      {"join edges at a dummy", [&] { return k.RemoveVertexJoinEdges(dummy); }},
      {"move a parent ring", [&] { return k.MoveChildLoopUse(ring_sq, ring_wire); }},
      {"swap two parents", [&] { return k.SwapParentLoopUse(ring_sq, ring_wire); }},
      {"set loop of unused ring", [&] { return k.SetLoopIdOfLoopUse(999, 1); }},
      {"set edge of unused half-edge", [&] { return k.SetEdgeOfHalfEdge(999, 1, true); }},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    const CBRepKernel before = k;
    EXPECT_FALSE(cs.op());
    EXPECT_TRUE(KernelsEqual(before, k));
  }
}

// Joining the two edges at a vertex next to the free end of a wire: the ring
// turns at that end, so the half-edges around the join link to each other.
TEST(BRepKernel, JoiningEdgesNextToAWireEnd) {
  for (unsigned count : {3u, 4u}) {
    for (unsigned middle = 1; middle + 1 < count; ++middle) {
      SCOPED_TRACE(testing::Message() << "chain of " << count << ", joined at " << middle);
      KernelOwner o;
      const std::vector<unsigned> v = o.Chain(count);
      ASSERT_TRUE(o.kernel.RemoveVertexJoinEdges(o.He(v[middle])));
      ASSERT_TRUE(KernelValid(o.kernel));
      EXPECT_FALSE(o.kernel.IsVertexUse(v[middle]));
      ASSERT_EQ(o.kernel.LoopUses().Size(), 1u);
      EXPECT_EQ(o.RingSize(o.kernel.LoopUses().IdAtIndex(0)), 2 * (count - 2));
      EXPECT_EQ(o.kernel.LoopUseType(o.kernel.LoopUses().IdAtIndex(0)), RING_WIRE);
    }
  }
}

TEST(BRepKernel, DanglingEdgeRemovalUndoesTheConnection) {
  KernelOwner o;
  const std::vector<unsigned> sq = o.Polygon(4);
  const CBRepKernel before = o.kernel;
  const unsigned extra = o.AddVertex();
  const unsigned n = o.LinkToIsolated(o.He(sq[0]), extra);
  ASSERT_TRUE(KernelValid(o.kernel));
  const unsigned back = o.Opp(n);  // extra -> sq[0], its start has no other edge
  unsigned ring;
  ASSERT_TRUE(o.kernel.RemoveDanglingEdge(back, ring));
  ASSERT_TRUE(KernelValid(o.kernel));
  ASSERT_TRUE(o.kernel.KillIsolatedVertex(extra));
  EXPECT_TRUE(KernelsEqual(before, o.kernel));
}

// The checker itself must see a broken rule.
TEST(BRepKernel, CheckerReportsAnEdgeOnOneHalfEdge) {
  KernelOwner o;
  o.Polygon(3);
  ASSERT_TRUE(KernelValid(o.kernel));
  o.kernel.SetEdgeOfHalfEdge(1, 77, true);
  EXPECT_FALSE(KernelValid(o.kernel));
}

}  // namespace
