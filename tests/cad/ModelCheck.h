#ifndef TARNWICK_TESTS_CAD_MODELCHECK_H
#define TARNWICK_TESTS_CAD_MODELCHECK_H

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cad/CadObj2D.h"
#include "cad/CadObj2D_Move.h"
#include "cad/InitialBar.h"
#include "tests/cad/KernelCheck.h"

// Shared fixtures and checks for the CAD model tests.

// A model whose vertices can be placed without any check, to build invalid shapes.
class CUncheckedModel : public Cad::CCadObj2D_Move {
 public:
  using Cad::CCadObj2D::SetVertexCoord;
};

// Topology invariants and the agreement of the record sets with the topology.
inline ::testing::AssertionResult ModelValid(const Cad::CCadObj2D& cad) {
  return TestSupport::Valid(cad.CheckConsistency());
}

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

// Equal models: the same ids of every kind in the same order, bit-identical vertex
// coordinates, the same edge ends, loop sides, loop attributes and topology records.
inline ::testing::AssertionResult ModelsEqual(const Cad::CCadObj2D& a, const Cad::CCadObj2D& b) {
  for (Cad::CadElemKind kind : {Cad::CAD_VERTEX, Cad::CAD_EDGE, Cad::CAD_LOOP}) {
    if (a.ElementIds(kind) != b.ElementIds(kind)) return ::testing::AssertionFailure() << "ids of kind " << kind;
  }
  for (unsigned id_v : a.ElementIds(Cad::CAD_VERTEX)) {
    const Com::CVector2D& pa = a.VertexPosition(id_v);
    const Com::CVector2D& pb = b.VertexPosition(id_v);
    if (!SameBits(pa.x, pb.x) || !SameBits(pa.y, pb.y)) {
      return ::testing::AssertionFailure()
             << "vertex " << id_v << " at (" << pa.x << ", " << pa.y << ") vs (" << pb.x << ", " << pb.y << ")";
    }
  }
  for (unsigned id_e : a.ElementIds(Cad::CAD_EDGE)) {
    unsigned sa, ea, sb, eb, la, ra, lb, rb;
    a.VerticesOfEdge(sa, ea, id_e);
    b.VerticesOfEdge(sb, eb, id_e);
    a.LoopsOfEdge(la, ra, id_e);
    b.LoopsOfEdge(lb, rb, id_e);
    if (sa != sb || ea != eb || la != lb || ra != rb || a.EdgeCurveKind(id_e) != b.EdgeCurveKind(id_e)) {
      return ::testing::AssertionFailure() << "edge " << id_e;
    }
  }
  for (unsigned id_l : a.ElementIds(Cad::CAD_LOOP)) {
    double ca[3], cb[3];
    a.LoopColor(id_l, ca);
    b.LoopColor(id_l, cb);
    if (a.LoopLayer(id_l) != b.LoopLayer(id_l) || ca[0] != cb[0] || ca[1] != cb[1] || ca[2] != cb[2]) {
      return ::testing::AssertionFailure() << "loop " << id_l;
    }
  }
  return KernelsEqual(a.BRep().Kernel(), b.BRep().Kernel());
}

#endif
