// The eigen engine with the exact sparse Cholesky preconditioner on the
// initial bar at element lengths 10, 5, 2.5 and 1.25, extruded to 4 in layers
// of 2 (and in layers of 1 at 1.25):
//  - cold start: from the assembled system, the factor's pattern (gathering
//    and fill-reducing ordering with the symbolic factor), the numeric
//    factorisation and inverse-iteration steps (one per call) until the
//    frequency is within 1e-6 of its settled value, beside Spectra's
//    shift-invert Lanczos on Eigen's SimplicialLDLT for the same mode of the
//    same K and M (factorisation included, tolerance 1e-6);
//  - the idle pass of a drag (the pipeline's IdlePass): the mesh takes the
//    moved coordinates or connectivity, the system is reassembled,
//    refactorised on a new pattern and on every third pass, and two steps run
//    from the last mode (the move of the 2D mesh itself belongs to the
//    pointer callback and is not timed);
//  - cost growth: every phase against the number of unknowns.
// After the run the tables print every figure beside its reference from the
// same run.

#include <benchmark/benchmark.h>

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
#include "msh/Mesher2D_Edit.h"
#include "tests/support/BarFixture.h"
#include "tests/support/ShiftInvertReference.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"

namespace {

using Solid::CSolidEigenPipeline;

// Distance to the settled frequency at which a cold start is done.
constexpr double kColdTolerance = 1e-6;
constexpr int kMaxSteps = 60;

struct CSize {
  double elem_length;
  double layer_length;
};
const CSize kSizes[] = {{10.0, 2.0}, {5.0, 2.0}, {2.5, 2.0}, {1.25, 2.0}, {1.25, 1.0}};
constexpr int kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);

std::string SizeName(int isize) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g/%d layers", kSizes[isize].elem_length,
                static_cast<int>(std::lround(4.0 / kSizes[isize].layer_length)));
  return buf;
}

std::map<std::string, double> g_figures;
std::string Key(const char* what, int isize) { return std::string(what) + "/" + std::to_string(isize); }
double Get(const std::string& key) {
  const auto it = g_figures.find(key);
  return it == g_figures.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A bar of one size with the Cholesky preconditioner, its settled frequency
// and the reference problem.
struct CBar {
  std::unique_ptr<CSolidEigenPipeline> p;
  TestSupport::CStandardProblem standard;
  double hz_settled = 0.0;
  double hz_reference = 0.0;  // Spectra, tolerance 1e-10
  int unknowns = 0;
};

CBar& Bar(int isize) {
  static std::map<int, std::unique_ptr<CBar>> bars;
  std::unique_ptr<CBar>& bar = bars[isize];
  if (bar) return *bar;
  bar = std::make_unique<CBar>();
  Solid::CPipelineSettings settings;
  settings.elem_length = kSizes[isize].elem_length;
  settings.layer_length = kSizes[isize].layer_length;
  settings.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
  bar->p = TestSupport::BuildInitialBar(settings);
  TestSupport::SettleFrequency(*bar->p, 1e-13, 40);
  bar->hz_settled = bar->p->frequency;
  bar->standard = TestSupport::StandardForm(TestSupport::AssembleRawProblem(*bar->p));
  bar->hz_reference = TestSupport::FrequencyOf(TestSupport::SpectraLowestElastic(bar->standard));
  bar->unknowns = bar->p->prec_cholesky.Size();
  g_figures[Key("unknowns", isize)] = bar->unknowns;
  g_figures[Key("hz_settled", isize)] = bar->hz_settled;
  g_figures[Key("hz_reference", isize)] = bar->hz_reference;
  g_figures[Key("anz", isize)] = static_cast<double>(bar->p->prec_cholesky.MatrixNonzeros());
  g_figures[Key("lnz", isize)] = bar->p->prec_cholesky.FactorNonzeros();
  g_figures[Key("flops", isize)] = bar->p->prec_cholesky.FactorFlops();
  return *bar;
}

bool Within(double hz, double hz_ref, double tolerance) { return std::fabs(hz / hz_ref - 1.0) < tolerance; }

// ---- cold start ----
void BM_ColdStart_Cholesky(benchmark::State& state) {
  const int isize = static_cast<int>(state.range(0));
  CBar& bar = Bar(isize);
  CSolidEigenPipeline& p = *bar.p;
  TestSupport::CSilenceStdout quiet;
  double pattern = 0.0, numeric = 0.0, steps_time = 0.0;
  int count = 0, steps = -1;
  for (auto _ : state) {
    p.world.GetField(p.id_field_mode).FillRandom(p.world);  // the start of a rebuild
    const auto t0 = std::chrono::steady_clock::now();
    p.prec_cholesky.SetupPattern(p.ls.SolverSystem());
    const auto t1 = std::chrono::steady_clock::now();
    p.FactorPreconditioner();
    const auto t2 = std::chrono::steady_clock::now();
    p.n_iter = 1;
    steps = -1;
    for (int step = 1; step <= kMaxSteps; ++step) {
      p.SolveEigenStep();
      if (Within(p.frequency, bar.hz_settled, kColdTolerance)) {
        steps = step;
        break;
      }
    }
    const double total = Seconds(t0);
    state.SetIterationTime(total);
    pattern += std::chrono::duration<double>(t1 - t0).count();
    numeric += std::chrono::duration<double>(t2 - t1).count();
    steps_time += total - std::chrono::duration<double>(t2 - t0).count();
    ++count;
  }
  if (steps < 0) state.SkipWithError("not within 1e-6 of the settled frequency");
  state.counters["steps"] = steps;
  g_figures[Key("cold_pattern", isize)] = pattern / count;
  g_figures[Key("cold_numeric", isize)] = numeric / count;
  g_figures[Key("cold_steps_s", isize)] = steps_time / count;
  g_figures[Key("cold_steps", isize)] = steps;
  g_figures[Key("cold_total", isize)] = (pattern + numeric + steps_time) / count;
}

void BM_ColdStart_Spectra(benchmark::State& state) {
  const int isize = static_cast<int>(state.range(0));
  CBar& bar = Bar(isize);
  double total = 0.0, lambda = 0.0;
  int count = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    lambda = TestSupport::SpectraLowestElastic(bar.standard, kColdTolerance);
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    total += s;
    ++count;
  }
  const double hz = TestSupport::FrequencyOf(lambda);
  if (!Within(hz, bar.hz_settled, kColdTolerance)) state.SkipWithError("Spectra not within 1e-6");
  g_figures[Key("spectra", isize)] = total / count;
  g_figures[Key("spectra_error", isize)] = hz / bar.hz_settled - 1.0;
}

// One solve of the factor and one numeric refactorisation, for the growth
// table.
void BM_Kernels(benchmark::State& state) {
  const int isize = static_cast<int>(state.range(0));
  CBar& bar = Bar(isize);
  CSolidEigenPipeline& p = *bar.p;
  LsSol::CLinearSystem& ls = p.ls.SolverSystem();
  p.FactorPreconditioner();
  double apply = 0.0, factor = 0.0;
  int count = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    p.prec_cholesky.SetValue(ls);
    factor += Seconds(t0);
    ls.Copy(LsSol::kIdUpdate, 1);
    t0 = std::chrono::steady_clock::now();
    p.prec_cholesky.ApplyPreconditioner(ls, 1);
    apply += Seconds(t0);
    state.SetIterationTime(Seconds(t0));
    ++count;
  }
  g_figures[Key("factor", isize)] = factor / count;
  g_figures[Key("apply", isize)] = apply / count;
}

// ---- the idle pass of a drag ----
// Arguments: size, and 1 for the pipeline's own choice (the ILU(2) at 10) or
// 0 for the Cholesky factor.
void BM_IdlePass(benchmark::State& state) {
  const int isize = static_cast<int>(state.range(0));
  const bool auto_choice = state.range(1) != 0;
  Solid::CPipelineSettings settings;
  settings.elem_length = kSizes[isize].elem_length;
  settings.layer_length = kSizes[isize].layer_length;
  if (!auto_choice) settings.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
  std::unique_ptr<CSolidEigenPipeline> p = TestSupport::BuildInitialBar(settings);
  TestSupport::SettleFrequency(*p, 1e-9, 40, 2);
  unsigned id_vertex = 0;
  for (unsigned id : p->cad.ElementIds(Cad::CAD_VERTEX)) {
    const Com::CVector2D& v = p->cad.VertexPosition(id);
    if (v.x == 15.0 && v.y == 0.0) id_vertex = id;
  }
  TestSupport::CSilenceStdout quiet;
  int pass = 0, flips = 0, refused = 0;
  double total = 0.0, refactor_total = 0.0, iterations = 0.0, solves = 0.0;
  int refactor_passes = 0;
  for (auto _ : state) {
    // The pointer moves the vertex back and forth across one unit, 0.1 per
    // pass, and the 2D mesh follows (the motion callback's work, untimed).
    const double x = 15.0 + 0.1 * (pass % 20 < 10 ? pass % 10 + 1 : 9 - pass % 10);
    ++pass;
    Msh::FollowFlag follow = Msh::FOLLOW_NONE;
    const bool followed =
        p->cad.PlaceVertex(id_vertex, Com::CVector2D(x, 0.0)) && p->mesher.FollowVertex(p->cad, id_vertex, follow);
    if (!followed) ++refused;
    if (follow & Msh::FOLLOW_FLIPPED) ++flips;
    const auto t0 = std::chrono::steady_clock::now();
    const Solid::CIdlePassReport idle = p->IdlePass(follow);
    const double s = Seconds(t0);
    if (idle.is_rebuild_needed) state.SkipWithError("the solid did not follow the mesh");
    state.SetIterationTime(s);
    total += s;
    if (idle.is_refactored) {
      refactor_total += s;
      ++refactor_passes;
    }
    for (const LsSol::CPcgReport& solve : p->LastStep().iteration.solves) {
      iterations += solve.iterations;
      ++solves;
    }
  }
  const std::string tag = std::to_string(isize) + (auto_choice ? "/auto" : "/cholesky");
  g_figures["idle_mean/" + tag] = total / pass;
  g_figures["idle_refactor/" + tag] = refactor_passes > 0 ? refactor_total / refactor_passes : 0.0;
  g_figures["idle_other/" + tag] = pass > refactor_passes ? (total - refactor_total) / (pass - refactor_passes) : 0.0;
  g_figures["idle_iter/" + tag] = solves > 0 ? iterations / solves : 0.0;
  g_figures["idle_flips/" + tag] = flips;
  g_figures["idle_refused/" + tag] = refused;
  g_figures["idle_ilu/" + tag] = p->UsesCholesky() ? 0.0 : 1.0;
}

void AllSizes(benchmark::internal::Benchmark* b) {
  for (int isize = 0; isize < kSizeCount; ++isize) b->Arg(isize);
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ColdStart_Cholesky)->Apply(AllSizes)->Iterations(2);
BENCHMARK(BM_ColdStart_Spectra)->Apply(AllSizes)->Iterations(1);
BENCHMARK(BM_Kernels)->Apply(AllSizes)->Iterations(3);
BENCHMARK(BM_IdlePass)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({2, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// Exponent of t ~ n^e between two sizes.
double Growth(double t1, double t0, double n1, double n0) { return std::log(t1 / t0) / std::log(n1 / n0); }

void PrintSummary() {
  std::printf(
      "\nCold start, Cholesky preconditioner (pattern + numeric factorisation + steps to 1e-6 of the "
      "settled frequency) beside Spectra (SimplicialLDLT shift-invert Lanczos, tol 1e-6), same K and M\n");
  std::printf("%-16s %7s | %14s %14s %9s | %10s %10s %10s %6s %10s | %10s | %8s\n", "size", "unknowns", "settled Hz",
              "Spectra Hz", "rel", "pattern ms", "numeric ms", "steps ms", "steps", "total ms", "Spectra ms", "ratio");
  for (int isize = 0; isize < kSizeCount; ++isize) {
    const double total = Get(Key("cold_total", isize));
    if (std::isnan(total)) continue;
    const double spectra = Get(Key("spectra", isize));
    std::printf("%-16s %7.0f | %14.8f %14.8f %9.1e | %10.2f %10.2f %10.2f %6.0f %10.2f | %10.2f | %8.2f\n",
                SizeName(isize).c_str(), Get(Key("unknowns", isize)), Get(Key("hz_settled", isize)),
                Get(Key("hz_reference", isize)), Get(Key("hz_settled", isize)) / Get(Key("hz_reference", isize)) - 1.0,
                Get(Key("cold_pattern", isize)) * 1e3, Get(Key("cold_numeric", isize)) * 1e3,
                Get(Key("cold_steps_s", isize)) * 1e3, Get(Key("cold_steps", isize)), total * 1e3, spectra * 1e3,
                total / spectra);
  }
  std::printf("ratio = ours / Spectra, target <= 0.5; Spectra Hz at tol 1e-10\n");

  std::printf("\nCost growth with the unknowns n (exponent e of t ~ n^e against the previous size)\n");
  std::printf("%-16s %7s %9s %10s %10s | %10s %5s | %10s %5s | %10s %5s | %10s %5s\n", "size", "n", "nnz(A)", "nnz(L)",
              "flops", "pattern ms", "e", "numeric ms", "e", "solve ms", "e", "cold ms", "e");
  int prev = -1;
  for (int isize = 0; isize < kSizeCount; ++isize) {
    if (std::isnan(Get(Key("cold_total", isize)))) continue;
    const double n = Get(Key("unknowns", isize));
    auto growth = [&](const char* what) {
      if (prev < 0 || Get(Key("unknowns", prev)) == n) return std::numeric_limits<double>::quiet_NaN();
      return Growth(Get(Key(what, isize)), Get(Key(what, prev)), n, Get(Key("unknowns", prev)));
    };
    std::printf("%-16s %7.0f %9.0f %10.3g %10.3g | %10.2f %5.2f | %10.2f %5.2f | %10.3f %5.2f | %10.2f %5.2f\n",
                SizeName(isize).c_str(), n, Get(Key("anz", isize)), Get(Key("lnz", isize)), Get(Key("flops", isize)),
                Get(Key("cold_pattern", isize)) * 1e3, growth("cold_pattern"), Get(Key("factor", isize)) * 1e3,
                growth("factor"), Get(Key("apply", isize)) * 1e3, growth("apply"), Get(Key("cold_total", isize)) * 1e3,
                growth("cold_total"));
    prev = isize;
  }
  std::printf(
      "pattern: gathering, ordering and symbolic factor; numeric: one refactorisation; solve: one "
      "application of the factor; nnz(A): one triangle\n");

  std::printf(
      "\nIdle pass during a drag (coordinates or connectivity, reassembly, refactorisation on a new "
      "pattern and every third pass, two steps); refactor / other: passes with and without the "
      "refactorisation\n");
  std::printf("%-16s %-9s | %10s %12s %12s | %9s %6s %8s | %s\n", "size", "prec", "mean ms", "refactor ms", "other ms",
              "iter/solve", "flips", "refused", "target");
  for (const char* choice : {"auto", "cholesky"}) {
    for (int isize = 0; isize < kSizeCount; ++isize) {
      const std::string tag = std::to_string(isize) + "/" + choice;
      const double mean = Get("idle_mean/" + tag);
      if (std::isnan(mean)) continue;
      const double target = isize == 0 ? 1.0 : 16.0;
      std::printf("%-16s %-9s | %10.3f %12.3f %12.3f | %9.1f %6.0f %8.0f | < %g ms: %s\n", SizeName(isize).c_str(),
                  Get("idle_ilu/" + tag) != 0.0 ? "ILU(2)" : "Cholesky", mean * 1e3, Get("idle_refactor/" + tag) * 1e3,
                  Get("idle_other/" + tag) * 1e3, Get("idle_iter/" + tag), Get("idle_flips/" + tag),
                  Get("idle_refused/" + tag), target, mean * 1e3 < target ? "met" : "MISSED");
    }
  }
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({nullptr, PrintSummary});

}  // namespace
