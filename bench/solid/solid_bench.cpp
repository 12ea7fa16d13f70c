// The eigen engine on the program's own meshes (the initial bar at element
// lengths 10, 5 and 2.5, extruded to 4 in layers of 2):
//  - how the program's iteration (ILU(2), ratio 0.001, 300 iterations, two
//    steps per call) settles against a reference eigenvalue of the same K
//    and M, how many ILU(2) pivots are not positive definite, and PCG
//    iterations per step;
//  - SetValueLinearSystem (assembly and transformation) per tetrahedron;
//  - one SolveEigenStep of two steps;
//  - cold start: from the assembled system to a frequency within one cent
//    of the reference (symbolic and numeric ILU(2) plus steps) beside
//    Spectra's shift-invert Lanczos on Eigen's SimplicialLDLT;
//  - warm re-settle after one outline vertex moved by 1 unit, with the ILU
//    refactored and kept stale.
// The reference eigenvalue is Spectra's (tolerance 1e-10); at element length
// 10 it is also checked against a dense generalized solver. After the run a
// table prints every figure beside its reference from the same run.

#include <benchmark/benchmark.h>

#include <Eigen/Eigenvalues>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/solid/SolidEigenPipeline.h"
#include "bench/main/BenchMain.h"
#include "cad/Cad2D.h"
#include "cad/InitialBar.h"
#include "matvec/MatDiaFrac_BlkCrs.h"
#include "tests/support/BarFixture.h"
#include "tests/support/ShiftInvertReference.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"

namespace {

using Solid::CSolidEigenPipeline;

// One cent, as a frequency ratio.
const double kCent = std::pow(2.0, 1.0 / 1200.0) - 1.0;
// Steps after which a run that has not reached one cent counts as failed.
constexpr int kMaxSteps = 200;
constexpr double kSigma = TestSupport::kShiftInvertSigma;

const double kLengths[] = {10.0, 5.0, 2.5};

std::string Key(const char* what, double elen) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s/%g", what, elen);
  return buf;
}
std::map<std::string, double> g_figures;
double Get(const std::string& key) {
  const auto it = g_figures.find(key);
  return it == g_figures.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
}

using TestSupport::CStandardProblem;
using TestSupport::SpectraLowestElastic;
using TestSupport::SpectraLowestElastics;
using TestSupport::StandardForm;

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A bar at one element length, built with the program's settings.
struct CBar {
  std::unique_ptr<CSolidEigenPipeline> p;
  TestSupport::CStandardProblem standard;  // of the reference
  double lambda_ref = 0.0;
  double hz_ref = 0.0;
  int nodes = 0;
  int tets = 0;
};

std::unique_ptr<CBar> BuildBar(const Solid::CPipelineSettings& settings) {
  auto bar = std::make_unique<CBar>();
  TestSupport::CSilenceStdout quiet;
  bar->p = TestSupport::BuildInitialBar(settings);
  bar->standard = StandardForm(TestSupport::AssembleRawProblem(*bar->p));
  bar->lambda_ref = SpectraLowestElastic(bar->standard);
  bar->hz_ref = TestSupport::FrequencyOf(bar->lambda_ref);
  for (int iseg = 0; iseg < bar->p->ls.SolverSystem().SegmentCount(); ++iseg) {
    bar->nodes += bar->p->ls.SolverSystem().Segment(iseg).nblk;
  }
  for (const auto& a : bar->p->mesh3d.tet_arrays) bar->tets += static_cast<int>(a.elems.size());
  return bar;
}
std::unique_ptr<CBar> BuildBar(double elen) {
  Solid::CPipelineSettings settings;
  settings.elem_length = elen;
  settings.preconditioner = Solid::PRECONDITIONER_ILU;  // the program's ILU(2) at every length
  return BuildBar(settings);
}

// Shared bars for the timing benchmarks, by element length.
CBar& Bar(double elen) {
  static std::map<double, std::unique_ptr<CBar>> bars;
  std::unique_ptr<CBar>& bar = bars[elen];
  if (!bar) bar = BuildBar(elen);
  return *bar;
}

bool WithinOneCent(double hz, double hz_ref) { return std::fabs(hz / hz_ref - 1.0) < kCent; }

// ILU(2) block pivots whose symmetric part is not positive definite. The
// factor keeps the inverted pivots, which are definite exactly when the
// pivots are.
int IndefinitePivots(const LsSol::CPreconditioner_ILU& prec) {
  const MatVec::CMatDiaFrac_BlkCrs& f = *prec.DiagonalFactor(0);
  int count = 0;
  for (int i = 0; i < f.NBlkRow(); ++i) {
    const Eigen::Map<const Eigen::Matrix<double, 3, 3, Eigen::RowMajor>> inv(f.DiaBlock(i));
    const Eigen::Matrix3d sym = 0.5 * (inv + inv.transpose());
    if (Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(sym, Eigen::EigenvaluesOnly).eigenvalues()[0] <= 0.0) ++count;
  }
  return count;
}

// Runs SolveEigenStep one step at a time from the current mode field until
// the frequency is within one cent of hz_ref; the number of steps, or -1.
int StepsToOneCent(CSolidEigenPipeline& p, double hz_ref) {
  p.n_iter = 1;
  for (int step = 1; step <= kMaxSteps; ++step) {
    p.SolveEigenStep();
    if (WithinOneCent(p.frequency, hz_ref)) return step;
  }
  return -1;
}

// ---- how the program's iteration settles ----
void BM_Settle(benchmark::State& state) {
  const double elen = kLengths[state.range(0)];
  for (auto _ : state) {
    std::unique_ptr<CBar> bar = BuildBar(elen);  // a fresh start from the random fill
    CSolidEigenPipeline& p = *bar->p;
    double max_error = 0.0;
    double sum_iterations = 0.0;
    int steps = 0;
    int max_iterations = 0;
    int hits_limit = 0;
    bool indefinite = false;
    p.n_iter = 2;
    const auto t0 = std::chrono::steady_clock::now();
    for (int call = 2; call <= 30; ++call) {
      Solid::CEigenStepReport report;
      {
        TestSupport::CSilenceStdout quiet;
        p.SolveEigenStep(&report);
      }
      for (const LsSol::CPcgReport& solve : report.iteration.solves) {
        sum_iterations += solve.iterations;
        max_iterations = std::max(max_iterations, static_cast<int>(solve.iterations));
        if (solve.outcome != LsSol::PCG_CONVERGED) ++hits_limit;
        ++steps;
      }
      indefinite = indefinite || report.iteration.preconditioner_indefinite;
      if (call >= 5) max_error = std::max(max_error, std::fabs(p.frequency / bar->hz_ref - 1.0));
    }
    const double seconds = Seconds(t0);
    state.SetIterationTime(seconds);
    g_figures[Key("nodes", elen)] = bar->nodes;
    g_figures[Key("tets", elen)] = bar->tets;
    g_figures[Key("pivots_bad", elen)] = IndefinitePivots(p.prec);
    g_figures[Key("indefinite", elen)] = indefinite ? 1.0 : 0.0;
    g_figures[Key("iter_mean", elen)] = sum_iterations / steps;
    g_figures[Key("iter_max", elen)] = max_iterations;
    g_figures[Key("iter_limit", elen)] = hits_limit;
    g_figures[Key("steps", elen)] = steps;
    g_figures[Key("settle_error", elen)] = max_error;
    g_figures[Key("hz_ref", elen)] = bar->hz_ref;
    g_figures[Key("hz_settled", elen)] = p.frequency;
    if (elen == 10.0) {
      const Eigen::VectorXd dense = TestSupport::DenseGeneralizedEigenvalues(TestSupport::AssembleRawProblem(p));
      g_figures["dense_hz"] = TestSupport::FrequencyOf(dense[6]);
    }
  }
}

// ---- assembly and transformation per tetrahedron ----
void BM_SetValueLinearSystem(benchmark::State& state) {
  const double elen = kLengths[state.range(0)];
  CBar& bar = Bar(elen);
  TestSupport::CSilenceStdout quiet;
  double total = 0.0;
  int count = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bar.p->SetValueLinearSystem();
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
    ++count;
  }
  g_figures[Key("setvalue_s", elen)] = total / count;
  g_figures[Key("tets", elen)] = bar.tets;
  g_figures[Key("nodes", elen)] = bar.nodes;
}

// ---- one call of two steps ----
void BM_SolveEigenStep(benchmark::State& state) {
  const double elen = kLengths[state.range(0)];
  CBar& bar = Bar(elen);
  TestSupport::CSilenceStdout quiet;
  bar.p->n_iter = 2;
  double total = 0.0;
  double iterations = 0.0;
  int count = 0;
  for (auto _ : state) {
    Solid::CEigenStepReport report;
    const auto t0 = std::chrono::steady_clock::now();
    bar.p->SolveEigenStep(&report);
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
    for (const LsSol::CPcgReport& solve : report.iteration.solves) iterations += solve.iterations;
    ++count;
  }
  g_figures[Key("step2_s", elen)] = total / count;
  g_figures[Key("step2_iter", elen)] = iterations / (2.0 * count);
}

// ---- cold start: assembled system -> one cent ----
void BM_ColdStart_Ours(benchmark::State& state) {
  const double elen = kLengths[state.range(0)];
  CBar& bar = Bar(elen);
  CSolidEigenPipeline& p = *bar.p;
  TestSupport::CSilenceStdout quiet;
  double total = 0.0;
  int count = 0;
  int steps = 0;
  for (auto _ : state) {
    p.world.GetField(p.id_field_mode).FillRandom(p.world);  // the start of a rebuild
    const auto t0 = std::chrono::steady_clock::now();
    p.prec.Clear();
    p.prec.fill_levels.push_back({p.settings.fill_level, -1});
    p.prec.SetupPattern(p.ls.SolverSystem());
    p.FactorPreconditioner();
    steps = StepsToOneCent(p, bar.hz_ref);
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
    ++count;
  }
  if (steps < 0) state.SkipWithError("did not reach one cent");
  state.counters["steps"] = steps;
  g_figures[Key("cold_s", elen)] = total / count;
  g_figures[Key("cold_steps", elen)] = steps;
}

void BM_ColdStart_Spectra(benchmark::State& state) {
  const double elen = kLengths[state.range(0)];
  CBar& bar = Bar(elen);
  double total = 0.0;
  int count = 0;
  double lambda = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    lambda = TestSupport::SpectraLowestElastic(bar.standard);
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
    ++count;
  }
  if (!WithinOneCent(TestSupport::FrequencyOf(lambda), bar.hz_ref)) state.SkipWithError("Spectra off");
  g_figures[Key("spectra_s", elen)] = total / count;
}

// ---- warm re-settle after a drag step ----
// A settled bar whose vertex (15, 0) has just been moved to (16, 0) and
// followed by the mesh: its settled mode, the reference of the moved bar and,
// unless refreshed, the ILU factor of the bar before the move.
struct CMovedBar {
  std::unique_ptr<CBar> bar;
  std::vector<double> settled_mode;
  double hz_moved_ref = 0.0;
  bool followed = false;
};

CMovedBar& MovedBar(double elen, bool refactor) {
  static std::map<std::pair<double, bool>, std::unique_ptr<CMovedBar>> moved;
  std::unique_ptr<CMovedBar>& m = moved[{elen, refactor}];
  if (m) return *m;
  m = std::make_unique<CMovedBar>();
  m->bar = BuildBar(elen);
  CSolidEigenPipeline& p = *m->bar->p;
  TestSupport::CSilenceStdout quiet;
  p.n_iter = 2;
  for (int call = 0; call < 15; ++call) p.SolveEigenStep();
  m->followed = TestSupport::DragVertex(p, {15.0, 0.0}, {16.0, 0.0});
  m->settled_mode = TestSupport::ModeFieldValues(p);
  m->hz_moved_ref = TestSupport::FrequencyOf(
      TestSupport::SpectraLowestElastic(TestSupport::StandardForm(TestSupport::AssembleRawProblem(p))));
  return *m;
}

void BM_WarmResettle(benchmark::State& state) {
  const double elen = kLengths[state.range(0)];
  const bool refactor = state.range(1) != 0;
  CMovedBar& m = MovedBar(elen, refactor);
  if (!m.followed) {
    state.SkipWithError("the mesh did not follow the move without flips");
    for (auto _ : state) {
    }
    return;
  }
  CSolidEigenPipeline& p = *m.bar->p;
  TestSupport::CSilenceStdout quiet;
  double total = 0.0;
  int count = 0;
  int steps = 0;
  for (auto _ : state) {
    TestSupport::SetModeFieldValues(p, m.settled_mode);
    const auto t0 = std::chrono::steady_clock::now();
    p.SetValueLinearSystem();
    if (refactor) p.FactorPreconditioner();
    steps = StepsToOneCent(p, m.hz_moved_ref);
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
    ++count;
  }
  if (steps < 0) state.SkipWithError("did not reach one cent");
  state.counters["steps"] = steps;
  const char* tag = refactor ? "warm_fresh" : "warm_stale";
  g_figures[Key(tag, elen)] = total / count;
  g_figures[Key(refactor ? "warm_fresh_steps" : "warm_stale_steps", elen)] = steps;
  g_figures[Key("hz_moved", elen)] = m.hz_moved_ref;
  g_figures[Key("hz_before_move", elen)] = m.bar->hz_ref;
}

// ---- accuracy mode: 10-node tetrahedra ----
// The converged continuum of the initial bar: its two lowest bending modes.
constexpr double kContinuumHz[2] = {294.32, 811.84};
double Cents(double hz, double hz_ref) { return 1200.0 * std::log2(hz / hz_ref); }

// Candidate meshes: element length and layers through the thickness.
struct CAccuracyMesh {
  double elen;
  int layers;
};
const CAccuracyMesh kAccuracyMeshes[] = {{10.0, 1}, {10.0, 2}, {9.0, 1}, {8.0, 1}, {7.5, 1},
                                         {7.0, 1},  {6.0, 1},  {5.0, 1}, {5.0, 2}};

Solid::CPipelineSettings AccuracyAt(double elen, int layers) {
  Solid::CPipelineSettings settings = Solid::AccuracySettings();
  settings.elem_length = elen;
  settings.layer_length = settings.height / layers;
  return settings;
}
std::string MeshKey(const char* what, const CAccuracyMesh& mesh) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s/%g/%d", what, mesh.elen, mesh.layers);
  return buf;
}

// The accuracy-mode bar on the mesh the program uses (Solid::AccuracySettings),
// shared by the timing benchmarks.
CBar& AccuracyBar() {
  static std::unique_ptr<CBar> bar = BuildBar(Solid::AccuracySettings());
  return *bar;
}

// Modes 1 and 2 of every candidate mesh (Spectra on its K and M), in cents
// from the continuum.
void BM_AccuracyMeshes(benchmark::State& state) {
  const CAccuracyMesh& mesh = kAccuracyMeshes[state.range(0)];
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<CBar> bar = BuildBar(AccuracyAt(mesh.elen, mesh.layers));
    const Eigen::VectorXd lambda = SpectraLowestElastics(bar->standard, 2);
    state.SetIterationTime(Seconds(t0));
    g_figures[MeshKey("unknowns", mesh)] = 3.0 * bar->nodes;
    g_figures[MeshKey("tets", mesh)] = bar->tets;
    for (int k = 0; k < 2; ++k) {
      g_figures[MeshKey(k == 0 ? "mode1" : "mode2", mesh)] = TestSupport::FrequencyOf(lambda[k]);
    }
  }
}

// One idle pass of the analysis in accuracy mode, as the program runs it (the
// pipeline's IdlePass): quiet (two steps from the last mode), or during a drag
// of a vertex (coordinates followed, reassembled, refactored on every third
// update and after a reconnection, two steps).
void BM_AccuracyIdlePass(benchmark::State& state) {
  const bool dragging = state.range(0) != 0;
  CBar& bar = AccuracyBar();
  CSolidEigenPipeline& p = *bar.p;
  TestSupport::CSilenceStdout quiet;
  p.n_iter = 2;
  for (int call = 0; call < 10; ++call) p.SolveEigenStep();  // settled, as after a while in the window
  unsigned id_vertex = 0;
  for (unsigned id : p.cad.ElementIds(Cad::CAD_VERTEX)) {
    if (p.cad.VertexPosition(id).x == 15.0 && p.cad.VertexPosition(id).y == 0.0) id_vertex = id;
  }
  double total = 0.0;
  int count = 0;
  for (auto _ : state) {
    // The pointer event: the vertex at (15, 0) moves by 0.25, out and back on
    // alternate passes, and the 2D mesh follows (not timed).
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    if (dragging) {
      p.cad.PlaceVertex(id_vertex, Com::CVector2D(count % 2 == 0 ? 15.25 : 15.0, 0.0));
      if (!p.mesher.FollowVertex(p.cad, id_vertex, flags)) state.SkipWithError("the mesh did not follow");
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (p.IdlePass(flags).is_rebuild_needed) state.SkipWithError("the solid did not follow");
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
    ++count;
  }
  g_figures[dragging ? "acc_idle_drag_s" : "acc_idle_quiet_s"] = total / count;
}

// Cold start in accuracy mode: from the assembled system to one cent of the
// reference (pattern, symbolic and numeric Cholesky factor, steps) beside
// Spectra.
void BM_AccuracyColdStart(benchmark::State& state) {
  const bool spectra = state.range(0) != 0;
  CBar& bar = AccuracyBar();
  CSolidEigenPipeline& p = *bar.p;
  TestSupport::CSilenceStdout quiet;
  double total = 0.0;
  int count = 0;
  int steps = 0;
  double lambda = 0.0;
  for (auto _ : state) {
    if (!spectra) p.world.GetField(p.id_field_mode).FillRandom(p.world);
    const auto t0 = std::chrono::steady_clock::now();
    if (spectra) {
      lambda = SpectraLowestElastic(bar.standard);
    } else {
      p.BuildPattern();
      p.SetValueLinearSystem();
      p.FactorPreconditioner();
      steps = StepsToOneCent(p, bar.hz_ref);
    }
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
    ++count;
  }
  if (spectra) {
    g_figures["acc_spectra_s"] = total / count;
    g_figures["acc_spectra_hz"] = TestSupport::FrequencyOf(lambda);
  } else {
    g_figures["acc_cold_s"] = total / count;
    g_figures["acc_cold_steps"] = steps;
    g_figures["acc_hz_ref"] = bar.hz_ref;
    g_figures["acc_unknowns"] = 3.0 * bar.nodes;
  }
}

void PrintAccuracySummary() {
  std::printf(
      "\nAccuracy mode (10-node tetrahedra, HRZ-lumped mass): modes 1 and 2 of the initial bar "
      "(Spectra on the mesh's K and M) against the continuum %.2f and %.2f Hz\n",
      kContinuumHz[0], kContinuumHz[1]);
  std::printf("%5s %6s | %8s %6s | %10s %8s | %10s %8s\n", "elen", "layers", "unknowns", "tets", "mode 1", "cents",
              "mode 2", "cents");
  for (const CAccuracyMesh& mesh : kAccuracyMeshes) {
    if (std::isnan(Get(MeshKey("mode1", mesh)))) continue;
    std::printf("%5g %6d | %8.0f %6.0f | %10.3f %+8.2f | %10.3f %+8.2f\n", mesh.elen, mesh.layers,
                Get(MeshKey("unknowns", mesh)), Get(MeshKey("tets", mesh)), Get(MeshKey("mode1", mesh)),
                Cents(Get(MeshKey("mode1", mesh)), kContinuumHz[0]), Get(MeshKey("mode2", mesh)),
                Cents(Get(MeshKey("mode2", mesh)), kContinuumHz[1]));
  }
  const Solid::CPipelineSettings acc = Solid::AccuracySettings();
  std::printf("program's accuracy mesh: element length %g, layer length %g (%.0f unknowns)\n", acc.elem_length,
              acc.layer_length, Get("acc_unknowns"));
  if (!std::isnan(Get("acc_idle_quiet_s")) || !std::isnan(Get("acc_idle_drag_s"))) {
    std::printf("idle pass: quiet %.2f ms, during a drag %.2f ms (mean, refactor every third); target 16 ms\n",
                Get("acc_idle_quiet_s") * 1e3, Get("acc_idle_drag_s") * 1e3);
  }
  if (!std::isnan(Get("acc_cold_s")) || !std::isnan(Get("acc_spectra_s"))) {
    std::printf(
        "cold start to one cent of %.4f Hz: ours %.2f ms (%.0f steps), Spectra %.2f ms (%.4f Hz), "
        "ratio %.2f; target 0.5\n",
        Get("acc_hz_ref"), Get("acc_cold_s") * 1e3, Get("acc_cold_steps"), Get("acc_spectra_s") * 1e3,
        Get("acc_spectra_hz"), Get("acc_cold_s") / Get("acc_spectra_s"));
  }
}

void Lengths(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 3; ++i) b->Arg(i);
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Settle)->Apply(Lengths)->Iterations(1);
BENCHMARK(BM_SetValueLinearSystem)->Apply(Lengths);
BENCHMARK(BM_SolveEigenStep)->Apply(Lengths)->Iterations(5);
BENCHMARK(BM_ColdStart_Ours)->Apply(Lengths)->Iterations(2);
BENCHMARK(BM_ColdStart_Spectra)->Apply(Lengths)->Iterations(3);
BENCHMARK(BM_WarmResettle)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK(BM_AccuracyMeshes)->DenseRange(0, 8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccuracyIdlePass)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_AccuracyColdStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void PrintSummary() {
  std::printf(
      "\nThe program's iteration (ILU(2), ratio 0.001, <= 300 iterations, 2 steps per call) on the "
      "initial bar; reference: Spectra shift-invert Lanczos (SimplicialLDLT, tol 1e-10), same K, M\n");
  std::printf("%5s %6s %6s | %11s %9s | %9s %8s %6s | %12s %12s %10s %8s\n", "elen", "nodes", "tets", "bad pivots",
              "(r,z)<0", "iter/step", "max", "at300", "ref Hz", "settled Hz", "max err", "<=1e-4");
  for (double elen : kLengths) {
    if (std::isnan(Get(Key("steps", elen)))) continue;
    std::printf("%5g %6.0f %6.0f | %5.0f/%-5.0f %9s | %9.1f %8.0f %6.0f | %12.6f %12.6f %10.2e %8s\n", elen,
                Get(Key("nodes", elen)), Get(Key("tets", elen)), Get(Key("pivots_bad", elen)), Get(Key("nodes", elen)),
                Get(Key("indefinite", elen)) != 0.0 ? "yes" : "no", Get(Key("iter_mean", elen)),
                Get(Key("iter_max", elen)), Get(Key("iter_limit", elen)), Get(Key("hz_ref", elen)),
                Get(Key("hz_settled", elen)), Get(Key("settle_error", elen)),
                Get(Key("settle_error", elen)) <= 1e-4 ? "yes" : "NO");
  }
  if (!std::isnan(Get("dense_hz"))) {
    std::printf("elen 10: dense generalized solver %.9f Hz, reference %.9f Hz (relative %.1e)\n", Get("dense_hz"),
                Get(Key("hz_ref", 10.0)), Get("dense_hz") / Get(Key("hz_ref", 10.0)) - 1.0);
  }
  std::printf("max err: largest |f / f_ref - 1| over calls 5..30; at300: solves that hit the limit\n");

  std::printf("\nSetValueLinearSystem and one SolveEigenStep of two steps\n");
  std::printf("%5s %6s | %12s %12s | %12s %10s\n", "elen", "tets", "SetValue ms", "ns per tet", "2 steps ms",
              "iter/step");
  for (double elen : kLengths) {
    const double sv = Get(Key("setvalue_s", elen));
    if (std::isnan(sv) && std::isnan(Get(Key("step2_s", elen)))) continue;
    std::printf("%5g %6.0f | %12.3f %12.1f | %12.3f %10.1f\n", elen, Get(Key("tets", elen)), sv * 1e3,
                sv * 1e9 / Get(Key("tets", elen)), Get(Key("step2_s", elen)) * 1e3, Get(Key("step2_iter", elen)));
  }

  std::printf(
      "\nCold start to one cent (%.2e) of the reference: ours (symbolic + numeric ILU(2) + steps) "
      "beside Spectra (SimplicialLDLT shift-invert Lanczos, the eigenvalue nearest %g off the rigid modes)\n",
      kCent, TestSupport::kShiftInvertSigma);
  std::printf("%5s | %10s %6s | %12s | %12s\n", "elen", "ours ms", "steps", "Spectra ms", "ours/Spectra");
  for (double elen : kLengths) {
    const double ours = Get(Key("cold_s", elen));
    const double ref = Get(Key("spectra_s", elen));
    if (std::isnan(ours) && std::isnan(ref)) continue;
    std::printf("%5g | %10.2f %6.0f | %12.2f | %12.2f\n", elen, ours * 1e3, Get(Key("cold_steps", elen)), ref * 1e3,
                ours / ref);
  }

  std::printf(
      "\nWarm re-settle: vertex (15, 0) moved to (16, 0), coordinates updated, reassembled, steps "
      "until one cent of the moved bar's reference\n");
  std::printf("%5s | %12s %12s | %12s %6s | %12s %6s\n", "elen", "Hz before", "Hz after", "refactor ms", "steps",
              "stale ms", "steps");
  for (double elen : kLengths) {
    if (std::isnan(Get(Key("hz_moved", elen)))) continue;
    std::printf("%5g | %12.6f %12.6f | %12.2f %6.0f | %12.2f %6.0f\n", elen, Get(Key("hz_before_move", elen)),
                Get(Key("hz_moved", elen)), Get(Key("warm_fresh", elen)) * 1e3, Get(Key("warm_fresh_steps", elen)),
                Get(Key("warm_stale", elen)) * 1e3, Get(Key("warm_stale_steps", elen)));
  }
  std::printf("steps -1: not within one cent after %d steps\n", kMaxSteps);
  PrintAccuracySummary();
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({nullptr, PrintSummary});

}  // namespace
