/*
 * Gives the topology tests two gtest assertions on a kernel: one that its invariants hold, one
 * that two kernels have equal records. The comparison writes each ring, half-edge and vertex
 * record as a line of text in a map keyed by id, then compares the maps. On failure the same lines
 * become the message, so a differing link can be read directly.
 */
#ifndef TARNWICK_TESTS_CAD_KERNELCHECK_H
#define TARNWICK_TESTS_CAD_KERNELCHECK_H

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "cad/BRep.h"
#include "tests/support/Valid.h"

// Shared checks for the topology tests.

// The kernel's invariants (next/prev inverse, opp involution, ring membership,
// child chains, dummies, two half-edges per edge), as a gtest assertion.
inline ::testing::AssertionResult KernelValid(const Cad::CBRepKernel& kernel) {
  return TestSupport::Valid(kernel.CheckInvariants());
}

// Structural equality: the same ids in each record set with equal records
// (set order is ignored).
inline ::testing::AssertionResult KernelsEqual(const Cad::CBRepKernel& a, const Cad::CBRepKernel& b) {
  auto describe = [](const Cad::CBRepKernel& k) {
    // Keyed by id, so the position of a record in its set has no effect on the comparison.
    std::map<unsigned, std::string> out;
    for (unsigned i = 0; i < k.LoopUses().Size(); ++i) {
      const Cad::CBRepLoop& r = k.LoopUses().ObjAtIndex(i);
      std::ostringstream s;
      s << "ring " << r.id << " loop " << r.id_loop << " he " << r.id_hedge << " next " << r.id_ring_next << " parent "
        << r.id_ring_parent;
      out[r.id] = s.str();
    }
    for (unsigned i = 0; i < k.HalfEdges().Size(); ++i) {
      const Cad::CBRepHalfEdge& h = k.HalfEdges().ObjAtIndex(i);
      std::ostringstream s;
      s << "hedge " << h.id << " v " << h.id_vuse << " next " << h.id_hedge_next << " prev " << h.id_hedge_prev
        << " opp " << h.id_hedge_opp << " ring " << h.id_ring << " edge " << h.id_edge << " fwd " << h.runs_forward;
      // The offsets let three kinds of record share one map: half-edge 7 goes to 100007, vertex 7
      // to 200007. This needs ids below 100000, or one kind would overwrite another.
      out[100000 + h.id] = s.str();
    }
    for (unsigned i = 0; i < k.VertexUses().Size(); ++i) {
      const Cad::CBRepVertex& v = k.VertexUses().ObjAtIndex(i);
      std::ostringstream s;
      s << "vertex " << v.id << " he " << v.id_hedge << " cad " << v.id_vertex;
      out[200000 + v.id] = s.str();
    }
    return out;
  };
  const auto da = describe(a);
  const auto db = describe(b);
  if (da == db) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (const auto& entry : da) {
    const auto it = db.find(entry.first);
    if (it == db.end()) {
      failure << "only in first: " << entry.second << "\n";
    } else if (it->second != entry.second) {
      failure << entry.second << "  vs  " << it->second << "\n";
    }
  }
  // Records present in both were compared above, so this pass looks only for ids the first kernel
  // lacks.
  for (const auto& entry : db) {
    if (da.count(entry.first) == 0) failure << "only in second: " << entry.second << "\n";
  }
  return failure;
}

#endif
