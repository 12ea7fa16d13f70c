// Costs of meshing the program's bar and of following a drag, at element lengths
// 10, 5 and 2.5. The follow operations must stay linear in the mesh size, so the
// table at the end prints the cost per point at the three sizes side by side.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/main/BenchMain.h"
#include "cad/CadObj2D_Move.h"
#include "cad/InitialBar.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D_Edit.h"

namespace {

using Com::CVector2D;

const double kLengths[] = {10.0, 5.0, 2.5};

void MakeBar(Cad::CCadObj2D_Move& cad) {
  cad.Clear();
  cad.AddPolygonLoop(Cad::InitialBarOutline(), 0);
}

std::string Name(const char* what, double elen) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s/elen=%g", what, elen);
  return buf;
}

void BM_MeshByLength(benchmark::State& state, double elen) {
  Cad::CCadObj2D_Move cad;
  MakeBar(cad);
  Msh::CMesher2D_Edit mesh;
  for (auto _ : state) {
    mesh.MeshByLength(cad, elen, {1});
    benchmark::DoNotOptimize(mesh.Points().data());
  }
  state.counters["points"] = static_cast<double>(mesh.Points().size());
  state.counters["tris"] = static_cast<double>(mesh.TriArrays()[0].tris.size());
}

// One drag step: a side vertex moves by 0.5 and back on alternate iterations; the
// CAD move itself is not timed.
void BM_FollowVertex(benchmark::State& state, double elen) {
  Cad::CCadObj2D_Move cad;
  MakeBar(cad);
  Msh::CMesher2D_Edit mesh;
  mesh.MeshByLength(cad, elen, {1});
  const CVector2D home = cad.VertexPosition(4);
  bool out = false;
  int failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    out = !out;
    cad.PlaceVertex(4, CVector2D(home.x + (out ? 0.5 : 0.0), home.y));
    state.ResumeTiming();
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    if (!mesh.FollowVertex(cad, 4, flags)) ++failures;
    benchmark::DoNotOptimize(flags);
  }
  bool degenerate = false;
  double worst = 0.0;
  mesh.MeasureQuality(mesh.WorkingLength(cad, {1}), degenerate, worst);
  state.counters["points"] = static_cast<double>(mesh.Points().size());
  state.counters["tris"] = static_cast<double>(mesh.TriArrays()[0].tris.size());
  std::size_t boundary = 0;
  for (const Msh::MeshBarArray& ba : mesh.BarArrays()) boundary += ba.bars.size();
  state.counters["interior"] = static_cast<double>(mesh.Points().size() - boundary);
  state.counters["failures"] = failures;
  state.counters["worst"] = worst;  // >= 15 makes every step also run the flip sweep
}

// A full rebuild of the solid and a reconnect, as after a remesh and after flips.
void BM_ExtrudeReconnect(benchmark::State& state, double elen) {
  Cad::CCadObj2D_Move cad;
  MakeBar(cad);
  Msh::CMesher2D_Edit mesh;
  mesh.MeshByLength(cad, elen, {1});
  Msh::CMesh3D_Extrude solid;
  for (auto _ : state) {
    solid.Clear();
    solid.Extrude(mesh, 4.0, 2.0);
    solid.Reconnect(mesh);
    benchmark::DoNotOptimize(solid.points.data());
  }
  state.counters["tets"] = static_cast<double>(solid.tet_arrays[0].elems.size());
}

// Console output plus the time and point count of every run, for the table.
void RegisterBenchmarks() {
  for (double elen : kLengths) {
    benchmark::RegisterBenchmark(Name("MeshByLength", elen).c_str(), BM_MeshByLength, elen)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("FollowVertex", elen).c_str(), BM_FollowVertex, elen)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("ExtrudeReconnect", elen).c_str(), BM_ExtrudeReconnect, elen)
        ->Unit(benchmark::kMicrosecond);
  }
}

void PrintSummary() {
  // Cost per 2D point and per triangle; the follow cost should stay flat as the
  // mesh grows. Border points cost less than interior ones (their fan walk stops
  // at the border), and the border share falls as the mesh is refined, so the
  // per-triangle figure is the steadier measure of the work.
  std::printf("\nCost of the bar per 2D point and per 2D triangle (same run)\n");
  std::printf("%-6s %7s %7s %22s %22s %22s\n", "elen", "points", "tris", "MeshByLength", "FollowVertex",
              "Extrude+Reconnect");
  std::printf("%-6s %7s %7s %22s %22s %22s\n", "", "", "", "ns/point  ns/tri", "ns/point  ns/tri", "ns/point  ns/tri");
  for (double elen : kLengths) {
    const Bench::CRunFigures* mesh = Bench::FindRun(Name("MeshByLength", elen));
    if (mesh == nullptr || mesh->counters.count("points") == 0) continue;
    const double npoint = mesh->Counter("points");
    const double ntri = mesh->Counter("tris");
    std::printf("%-6g %7.0f %7.0f", elen, npoint, ntri);
    for (const char* what : {"MeshByLength", "FollowVertex", "ExtrudeReconnect"}) {
      const Bench::CRunFigures* run = Bench::FindRun(Name(what, elen));
      const double ns = run == nullptr ? 0.0 : run->time * 1000.0;  // run unit is microseconds
      std::printf(" %12.1f %8.1f", ns / npoint, ns / ntri);
    }
    std::printf("\n");
  }
  // Only interior points are relaxed; their count is the follow operation's work.
  std::printf("\nFollowVertex per interior (relaxed) point\n%-6s %9s %14s\n", "elen", "interior", "ns/interior");
  for (double elen : kLengths) {
    const Bench::CRunFigures* run = Bench::FindRun(Name("FollowVertex", elen));
    if (run == nullptr || !(run->Counter("interior") > 0)) continue;
    const double interior = run->Counter("interior");
    std::printf("%-6g %9.0f %14.1f\n", elen, interior, run->time * 1000.0 / interior);
  }
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({RegisterBenchmarks, PrintSummary});

}  // namespace
