// Cost of keeping the drawings up to date.
//
// 1. CDrawer_Cad2D::UpdateCadTopologyGeometry (a fresh tessellation of the outline
//    and the drawer's parts) on the ten-vertex bar and on a 200-vertex outline,
//    beside the tessellation alone.
// 2. RefreshFromWorld of the solid's three field drawers (edges deformed, edges
//    undeformed, faces deformed), which the program runs three times per frame,
//    on the extruded bar at element lengths 10, 5 and 2.5: reported per node,
//    which should stay flat. Beside it, measured in the same run, the reference it
//    must stay small against: the solve of one inverse-iteration step (ILU(0) +
//    PCG to 0.001, at most 300 iterations) on a P1 elasticity grid of about as
//    many nodes; the program runs two such steps per idle pass.
// Times are CPU times. After the run a table prints the figures side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "bench/main/BenchMain.h"
#include "cad/CadObj2D_Move.h"
#include "cad/InitialBar.h"
#include "linsys/LinearSystem.h"
#include "linsys/LinearSystemPreconditioner.h"
#include "linsys/Preconditioner.h"
#include "linsys/Solver.h"
#include "matvec/Vector_Blk.h"
#include "msh/Mesher2D.h"
#include "tests/support/ExtrudedBar.h"
#include "tests/support/GridSystem.h"
#include "tests/support/SilenceStdout.h"
#include "view/DrawerCad2D.h"
#include "view/DrawerEdge.h"
#include "view/DrawerFace.h"

using Com::CVector2D;

namespace {

// The 30 x 200 bar outline with n vertices (n even, at least 8): the four corners,
// the rest spread evenly over the sides, counter-clockwise.
std::vector<CVector2D> DenseBarOutline(unsigned n) {
  // Per short side s parts, per long side l parts, 2 (s + l) = n, in the ratio
  // of the side lengths.
  const unsigned s = std::max(1u, static_cast<unsigned>(std::lround(n / 2.0 * 30.0 / 230.0)));
  const unsigned l = n / 2 - s;
  const CVector2D corners[4] = {{-15, -100}, {15, -100}, {15, 100}, {-15, 100}};
  const unsigned parts[4] = {s, l, s, l};
  std::vector<CVector2D> points;
  for (int side = 0; side < 4; ++side) {
    const CVector2D& a = corners[side];
    const CVector2D& b = corners[(side + 1) % 4];
    for (unsigned k = 0; k < parts[side]; ++k) {
      const double t = static_cast<double>(k) / parts[side];
      points.emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    }
  }
  return points;
}

// The initial bar for 10 vertices, else the dense bar outline of n vertices.
std::vector<CVector2D> Outline(unsigned n) { return n == 10 ? Cad::InitialBarOutline() : DenseBarOutline(n); }

// Mean seconds per iteration, by figure and size.
std::map<int, double> g_update_seconds;  // by vertex count
std::map<int, double> g_tessellate_seconds;
std::map<int, double> g_refresh_seconds;  // by element length x 10
std::map<int, double> g_solve_seconds;
std::map<int, unsigned> g_nodes;  // bar nodes
std::map<int, int> g_grid_n;      // reference grid size
std::map<int, unsigned> g_pcg_iterations;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

// Mean CPU seconds of body per benchmark iteration (CPU time, as the machine may
// be shared with other work).
template <class Body>
double TimedMean(benchmark::State& state, Body body) {
  const double t0 = ThreadCpuSeconds();
  int64_t count = 0;
  for (auto _ : state) {
    body();
    ++count;
  }
  return count > 0 ? (ThreadCpuSeconds() - t0) / count : 0.0;
}

// Adds the outline of state.range(0) vertices to cad; false (the benchmark skipped
// with an error) when the model refuses it.
bool AddOutline(benchmark::State& state, Cad::CCadObj2D_Move& cad) {
  if (cad.AddPolygonLoop(Outline(static_cast<unsigned>(state.range(0))), 0) != 0) return true;
  state.SkipWithError("outline refused");
  return false;
}

void BM_UpdateCadTopologyGeometry(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  Cad::CCadObj2D_Move cad;
  if (!AddOutline(state, cad)) return;
  Cad::View::CDrawer_Cad2D drawer(cad);
  g_update_seconds[static_cast<int>(n)] = TimedMean(state, [&] { drawer.UpdateCadTopologyGeometry(cad); });
  state.SetLabel(n == 10 ? "initial bar" : "dense outline");
  state.counters["triangles"] = drawer.Parts()[0]->nelem;
}

// The reference of the rebuild: the tessellation alone (a fresh CMesher2D in
// Tessellate mode), which the rebuild makes and then copies into its parts.
void BM_TessellateOnly(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  Cad::CCadObj2D_Move cad;
  if (!AddOutline(state, cad)) return;
  g_tessellate_seconds[static_cast<int>(n)] = TimedMean(state, [&] {
    Msh::CMesher2D tess;
    tess.Tessellate(cad, 0);
    benchmark::DoNotOptimize(tess.Points().data());
  });
}

// The bar at element length state.range(0) / 10 with the program's three
// drawers of its mode field (values set, so the deformed drawing moves).
struct CBarDrawers {
  explicit CBarDrawers(double elen) : bar(elen) {
    id_field = bar.MakeVectorField();
    Fem::Field::CField& field = bar.world->GetField(id_field);
    TestSupport::CSilenceStdout quiet;
    field.FillRandom(*bar.world);
    edge.reset(new Fem::Field::View::CDrawerEdge(id_field, false, *bar.world));
    edge_undeformed.reset(new Fem::Field::View::CDrawerEdge(id_field, true, *bar.world));
    face.reset(new Fem::Field::View::CDrawerFace(id_field, false, *bar.world));
  }
  bool RefreshAll() {
    const bool a = edge->RefreshFromWorld(*bar.world);
    const bool b = edge_undeformed->RefreshFromWorld(*bar.world);
    const bool c = face->RefreshFromWorld(*bar.world);
    return a && b && c;
  }
  TestSupport::CExtrudedBar bar;
  unsigned id_field = 0;
  std::unique_ptr<Fem::Field::View::CDrawerEdge> edge, edge_undeformed;
  std::unique_ptr<Fem::Field::View::CDrawerFace> face;
};

void BM_RefreshFromWorld(benchmark::State& state) {
  const int key = static_cast<int>(state.range(0));
  CBarDrawers drawers(key / 10.0);
  if (!drawers.bar.IsBuilt() || drawers.id_field == 0) {
    state.SkipWithError("bar not built");
    return;
  }
  const unsigned nnode = drawers.face->Verts().npoint;
  g_nodes[key] = nnode;
  bool refreshed = true;
  g_refresh_seconds[key] = TimedMean(state, [&] { refreshed = drawers.RefreshAll() && refreshed; });
  if (!refreshed) state.SkipWithError("a drawer refused the refresh");
  state.counters["nodes"] = nnode;
  state.counters["edges"] = drawers.edge->nedge;
  state.counters["per_node"] =
      benchmark::Counter(static_cast<double>(nnode),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The reference: one step's solve on an elasticity grid of about the bar's nodes.
void BM_ReferenceSolve(benchmark::State& state) {
  const int key = static_cast<int>(state.range(0));
  unsigned nnode = g_nodes[key];
  if (nnode == 0) {
    const CBarDrawers drawers(key / 10.0);
    nnode = drawers.face->Verts().npoint;
  }
  const int n = std::max(2, static_cast<int>(std::lround(std::cbrt(static_cast<double>(nnode)))));
  g_grid_n[key] = n;
  LsSol::CLinearSystem ls;
  TestSupport::AssembleElasticityGrid(n, ls);
  ls.ResizeTmpVectors(3);
  constexpr int kIdRhs = 2;
  MatVec::CVector_Blk& rhs = ls.Vector(kIdRhs, 0);
  for (int k = 0; k < rhs.Size(); ++k) rhs[k] = 1.0 + 0.5 * ((k * 7919) % 13) / 13.0;
  LsSol::CPreconditioner_ILU prec;
  prec.fill_levels.push_back({0, -1});
  {
    TestSupport::CSilenceStdout quiet;
    prec.SetupPattern(ls);
    prec.SetValue(ls);
  }
  LsSol::CLinearSystemPreconditioner lsp(ls, prec);
  unsigned iterations = 0;
  bool converged = true;
  g_solve_seconds[key] = TimedMean(state, [&] {
    ls.Copy(kIdRhs, LsSol::kIdResidual);
    double ratio = 0.001;
    unsigned max_iter = 300;
    converged = LsSol::RunPCG(ratio, max_iter, lsp) && converged;
    iterations = max_iter + 1;
  });
  if (!converged) state.SkipWithError("PCG did not converge");
  g_pcg_iterations[key] = iterations;
  state.counters["grid_nodes"] = n * n * n;
  state.counters["iterations"] = iterations;
}

constexpr int kElementLengths[] = {100, 50, 25};  // x 10

BENCHMARK(BM_UpdateCadTopologyGeometry)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TessellateOnly)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshFromWorld)
    ->Arg(kElementLengths[0])
    ->Arg(kElementLengths[1])
    ->Arg(kElementLengths[2])
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceSolve)
    ->Arg(kElementLengths[0])
    ->Arg(kElementLengths[1])
    ->Arg(kElementLengths[2])
    ->Unit(benchmark::kMicrosecond);

void PrintSummary() {
  std::printf("\nUpdateCadTopologyGeometry beside the tessellation alone, this run (us)\n");
  std::printf("%9s %10s %10s\n", "vertices", "update", "tessellate");
  for (int n : {10, 200}) {
    if (g_update_seconds[n] == 0.0) continue;  // filtered out of this run
    std::printf("%9d %10.1f %10.1f\n", n, g_update_seconds[n] * 1e6, g_tessellate_seconds[n] * 1e6);
  }
  std::printf("\nRefreshFromWorld of the three field drawers beside one step's solve, this run\n");
  std::printf("%5s %6s | %10s %8s | %5s %6s %5s %10s | %7s\n", "elen", "nodes", "refresh_us", "ns/node", "grid",
              "nodes", "iters", "solve_us", "ratio");
  for (int key : kElementLengths) {
    const double refresh = g_refresh_seconds[key];
    const double solve = g_solve_seconds[key];
    if (refresh == 0.0 || solve == 0.0) continue;  // filtered out of this run
    const int n = g_grid_n[key];
    std::printf("%5.1f %6u | %10.1f %8.2f | %5d %6d %5u %10.1f | %7.4f\n", key / 10.0, g_nodes[key], refresh * 1e6,
                refresh * 1e9 / g_nodes[key], n, n * n * n, g_pcg_iterations[key], solve * 1e6, refresh / solve);
  }
  std::printf("ratio = refresh / solve; per idle pass and frame the program runs 3 refreshes and 2 solves\n");
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({nullptr, PrintSummary});

}  // namespace
