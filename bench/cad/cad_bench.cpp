// Cost per call of the drag moves (PlaceVertex, ShiftEdge, ShiftLoop) on the
// ten-vertex bar and on a 200-vertex outline. Iterations alternate forth and back
// so the shape stays the same; the reported time is per move. The reference is a
// plain all-pairs segment intersection test of the same outline, the core of what
// every move has to re-check.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cad/CadObj2D_Move.h"
#include "cad/InitialBar.h"

using Com::CVector2D;

namespace {

// A wavy closed outline of n vertices around the origin, counter-clockwise.
std::vector<CVector2D> WavyPoints(unsigned n) {
  std::vector<CVector2D> pts;
  for (unsigned i = 0; i < n; ++i) {
    const double a = 2.0 * 3.14159265358979323846 * i / n;
    const double r = 100.0 + 8.0 * std::sin(7.0 * a);
    pts.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return pts;
}

std::vector<CVector2D> Outline(int which) { return which == 0 ? Cad::InitialBarOutline() : WavyPoints(200); }

void SetLabel(benchmark::State& state, unsigned n) {
  state.SetLabel(n == 10 ? "bar (10 vertices)" : "outline (200 vertices)");
}

// Adds the outline that state.range(0) selects (0 the bar, 1 the wavy outline) as
// loop 1 of the model; returns its vertex count.
unsigned AddOutline(benchmark::State& state, Cad::CCadObj2D_Move& cad) {
  const std::vector<CVector2D> pts = Outline(static_cast<int>(state.range(0)));
  cad.AddPolygonLoop(pts, 0);
  return static_cast<unsigned>(pts.size());
}

// Runs move(forth) once per iteration, alternating forth and back so the shape
// stays the same; a refused move ends the benchmark with an error.
template <class Move>
void AlternateMoves(benchmark::State& state, Move move) {
  bool forth = true;
  for (auto _ : state) {
    if (!move(forth)) state.SkipWithError("move refused");
    forth = !forth;
  }
}

void BM_PlaceVertex(benchmark::State& state) {
  Cad::CCadObj2D_Move cad;
  const unsigned n = AddOutline(state, cad);
  const CVector2D p0 = cad.VertexPosition(1);
  const CVector2D p1 = p0 + CVector2D(-0.5, -0.25);
  AlternateMoves(state, [&](bool forth) { return cad.PlaceVertex(1, forth ? p1 : p0); });
  SetLabel(state, n);
}

void BM_PlaceVertexRefused(benchmark::State& state) {
  Cad::CCadObj2D_Move cad;
  const unsigned n = AddOutline(state, cad);
  // Across the whole outline: every move is refused and restored.
  const CVector2D across(-cad.VertexPosition(1).x * 1.5, cad.VertexPosition(1).y);
  for (auto _ : state) {
    if (cad.PlaceVertex(1, across)) state.SkipWithError("move accepted");
  }
  SetLabel(state, n);
}

void BM_ShiftEdge(benchmark::State& state) {
  Cad::CCadObj2D_Move cad;
  const unsigned n = AddOutline(state, cad);
  const CVector2D d(0.25, 0.125);
  const CVector2D back(-0.25, -0.125);
  AlternateMoves(state, [&](bool forth) { return cad.ShiftEdge(3, forth ? d : back); });
  SetLabel(state, n);
}

void BM_ShiftLoop(benchmark::State& state) {
  Cad::CCadObj2D_Move cad;
  const unsigned n = AddOutline(state, cad);
  const CVector2D d(2.0, -1.0);
  const CVector2D back(-2.0, 1.0);
  AlternateMoves(state, [&](bool forth) { return cad.ShiftLoop(1, forth ? d : back); });
  SetLabel(state, n);
}

// Reference: all pairs of non-adjacent sides tested for intersection once.
bool Meets(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d) {
  const double o1 = Com::TriArea(a, b, c), o2 = Com::TriArea(a, b, d);
  const double o3 = Com::TriArea(c, d, a), o4 = Com::TriArea(c, d, b);
  return o1 * o2 <= 0 && o3 * o4 <= 0;
}

void BM_ReferenceAllPairs(benchmark::State& state) {
  const std::vector<CVector2D> pts = Outline(static_cast<int>(state.range(0)));
  const size_t n = pts.size();
  for (auto _ : state) {
    int hits = 0;
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 2; j < n; ++j) {
        if (i == 0 && j == n - 1) continue;
        hits += Meets(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n]);
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  SetLabel(state, static_cast<unsigned>(n));
}

}  // namespace

BENCHMARK(BM_PlaceVertex)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceVertexRefused)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShiftEdge)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShiftLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceAllPairs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
