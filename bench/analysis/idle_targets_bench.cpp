// The idle pass against its targets, every figure of the target table as its
// own row beside its target and its reference, all from the same run:
//  - the window's drag pass (FollowMshToCad_ifNeeded + IdleStep after a
//    pointer step of 0.25; the step itself is not timed) at element length 10
//    and 2.5 and in the accuracy mode, mean and 95th percentile;
//  - the quiet pass at 10: the pipeline's IdlePass with nothing changed and
//    the factor current (the window itself rests once the pitch has settled);
//  - the physical limit beside each pass: the flops and bytes of its parts
//    (assembly, numeric factorisation where the frame runs it, solves), each part at the better of
//    this machine's single-thread flop rate and cache bandwidth, both measured
//    by kernels of this run; then measured / limit;
//  - cold start (assembled system -> one cent: symbolic and numeric factor
//    and steps) beside Spectra's shift-invert Lanczos on the same K and M, at
//    10 and 5 and in the accuracy mode;
//  - tarnwick-solve's eigen part for three modes (factor and block iteration,
//    its ratio 1e-10) beside Spectra's for three (tolerance 1e-10) at 10, 5
//    and 2.5;
//  - the pipeline's own drag pass (IdlePass) at 2.5 and in the accuracy mode
//    with the refactorisation on the frame and on the worker thread, side by
//    side, alternating and sweeping;
//  - heap allocations (operator new, counted here) per drag pass after
//    warm-up, of the pipeline's pass and of the window's.
// The machine may be shared: the ratios are the figures to compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "analysis/solid/ModeSolve.h"
#include "bench/main/BenchMain.h"
#include "cad/InitialBar.h"
#include "linsys/Preconditioner_Cholesky.h"
#include "matvec/MatDia_BlkCrs.h"
#include "tests/analysis/AnalysisDriver.h"
#include "tests/support/BarFixture.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ShiftInvertReference.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"

namespace {

using AnalysisDriver::VertexAt;
using Clock = std::chrono::steady_clock;
using Com::CVector2D;

constexpr double kAccuracy = 0.0;  // the accuracy mode's row
constexpr int kWarmUpPasses = 6;
const double kCent = std::pow(2.0, 1.0 / 1200.0) - 1.0;

std::map<std::string, double> g_figures;
double Get(const std::string& key) {
  const auto it = g_figures.find(key);
  return it == g_figures.end() ? std::nan("") : it->second;
}
std::string Tag(double elen) {
  if (elen == kAccuracy) return "accuracy";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", elen);
  return buf;
}
double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())) - 1));
  return v[k];
}
double Mean(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return v.empty() ? std::nan("") : s / static_cast<double>(v.size());
}

// ---- this machine's single-thread rates, measured in this run ----

// Flops per second of independent multiply-adds: 32 chains, enough to hide
// the latency, in a loop the compiler vectorises as it does the program's
// own (this build's instruction set; the factor's dense kernels may use more).
double MeasureFlopRate() {
  constexpr int kChains = 32;
  double acc[kChains];
  for (int k = 0; k < kChains; ++k) acc[k] = 1.0 + k;
  const double a = 0.999999, b = 1e-7;
  constexpr long kRounds = 5000000;
  double best = 0.0;
  for (int trial = 0; trial < 3; ++trial) {
    const Clock::time_point t0 = Clock::now();
    for (long r = 0; r < kRounds; ++r) {
      for (double& x : acc) x = x * a + b;
      benchmark::ClobberMemory();
    }
    best = std::max(best, 2.0 * kChains * static_cast<double>(kRounds) / Seconds(t0));
  }
  double sum = 0.0;
  for (double x : acc) sum += x;
  benchmark::DoNotOptimize(sum);
  return best;
}

// Bytes per second read from an array of `bytes` (the working set of a pass,
// so from the cache it lives in), summed with several accumulators.
double MeasureReadBandwidth(size_t bytes) {
  std::vector<double> data(std::max<size_t>(bytes / sizeof(double), 1024), 1.0);
  const int rounds = static_cast<int>(std::max<size_t>(1, (size_t{1} << 30) / (data.size() * sizeof(double))));
  double best = 0.0;
  for (int trial = 0; trial < 3; ++trial) {
    const Clock::time_point t0 = Clock::now();
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int r = 0; r < rounds; ++r) {
      for (size_t i = 0; i + 3 < data.size(); i += 4) {
        s0 += data[i];
        s1 += data[i + 1];
        s2 += data[i + 2];
        s3 += data[i + 3];
      }
      benchmark::DoNotOptimize(s0);
    }
    const double s = Seconds(t0);
    benchmark::DoNotOptimize(s1 + s2 + s3);
    best = std::max(best, static_cast<double>(rounds) * static_cast<double>(data.size() * sizeof(double)) / s);
  }
  return best;
}

// ---- the parts of a drag pass and their flops and bytes ----

struct CPartCost {
  double flops = 0.0;
  double bytes = 0.0;
};

// Stored scalar entries of the square and coupling matrices of ls (both
// triangles, as the products read them).
double StoredEntries(const LsSol::CLinearSystem& system) {
  double n = 0.0;
  for (int s = 0; s < system.SegmentCount(); ++s) {
    for (int t = 0; t < system.SegmentCount(); ++t) {
      const MatVec::CMat_BlkCrs* m = s == t ? system.DiagonalMatrixPtr(s) : system.OffDiagonalMatrixPtr(s, t);
      if (m != nullptr) n += 9.0 * m->NCrs();
    }
    n += 9.0 * system.DiagonalMatrixPtr(s)->NBlkRow();
  }
  return n;
}
double Unknowns(const LsSol::CLinearSystem& system) {
  double n = 0.0;
  for (int s = 0; s < system.SegmentCount(); ++s) n += 3.0 * system.Segment(s).nblk;
  return n;
}

// The pipeline's drag pass in its parts, timed one by one over the same
// pointer steps as the window's drag (IdlePass's order: follow the mesh,
// assemble, refactor by the pipeline's rule, two steps).
struct CParts {
  // factor_s: the frame's part of a refactoring pass (the whole factorisation,
  // or its start on the worker); join_s: the wait for the worker at the swap.
  std::vector<double> join_s, follow_s, assemble_s, factor_s, solve_s;
  std::vector<double> factorisation_s;  // one numeric factorisation, on this thread
  bool is_factor_on_worker = false;
  double pcg_iterations = 0.0;  // per solve
  double solves_per_pass = 0.0;
  double allocations_per_pass = 0.0;
  CPartCost assemble, factor, solve_iteration, solve_fixed;  // solve: per PCG iteration and per solve
};

CParts MeasureParts(const Solid::CPipelineSettings& settings, int passes) {
  CParts parts;
  TestSupport::CSilenceStdout quiet;
  Solid::CSolidEigenPipeline p(settings);
  p.BuildFromOutline(Cad::InitialBarOutline());
  Com::CVector2D at(15, 0);
  long solves = 0, iterations = 0, counted = 0, news = 0;
  for (int pass = 0; pass < passes + kWarmUpPasses; ++pass) {
    const Com::CVector2D to(pass % 2 == 0 ? 15.25 : 15.0, 0);
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    if (!TestSupport::MoveVertex(p, at, to, flags)) break;
    at = to;
    const long news_before = TestSupport::OperatorNewCount();
    // IdlePass's order: the worker's factor swapped in, follow the mesh,
    // assemble, refactor by the pipeline's rule (RefactorAfterUpdate), two
    // steps.
    Clock::time_point t0 = Clock::now();
    p.FinishBackgroundFactor();
    const double join = Seconds(t0);
    t0 = Clock::now();
    p.FollowMesh(flags);
    const double follow = Seconds(t0);
    t0 = Clock::now();
    p.SetValueLinearSystem();
    const double assemble = Seconds(t0);
    Solid::CIdlePassReport step;
    step.is_reconnected = (flags & Msh::FOLLOW_FLIPPED) != 0;
    t0 = Clock::now();
    p.RefactorAfterUpdate(step);
    const double factor = Seconds(t0);
    const bool is_refactor = step.is_refactored || step.is_factor_started;
    if (step.is_factor_started) parts.is_factor_on_worker = true;
    p.n_iter = Solid::kStepsPerIdlePass;
    t0 = Clock::now();
    p.SolveEigenStep();
    const double solve = Seconds(t0);
    const long news_pass = TestSupport::OperatorNewCount() - news_before;
    const Solid::CEigenStepReport& report = p.LastStep();
    if (pass < kWarmUpPasses) continue;
    parts.join_s.push_back(join);
    parts.follow_s.push_back(follow);
    parts.assemble_s.push_back(assemble);
    if (is_refactor) parts.factor_s.push_back(factor);
    parts.solve_s.push_back(solve);
    for (const LsSol::CPcgReport& s : report.iteration.solves) {
      ++solves;
      iterations += s.iterations;
    }
    news += news_pass;
    ++counted;
  }
  parts.pcg_iterations = solves > 0 ? static_cast<double>(iterations) / solves : 0.0;
  parts.solves_per_pass = counted > 0 ? static_cast<double>(solves) / counted : 0.0;
  parts.allocations_per_pass = counted > 0 ? static_cast<double>(news) / counted : 0.0;
  // The numeric factorisation itself, wherever it runs: on this thread, on
  // the last matrix.
  p.FinishBackgroundFactor();
  for (int k = 0; k < 3; ++k) {
    const Clock::time_point t0 = Clock::now();
    p.FactorPreconditioner();
    parts.factorisation_s.push_back(Seconds(t0));
  }

  // The costs. Assembly: per linear tetrahedron about 0.9 kflop (gradients,
  // 10 blocks of 9 entries and their mirrors, 16 block sums), per 10-node
  // one about 8 kflop (shape gradients at 4 points, 55 blocks of 9 entries
  // from 4-point sums, 100 block sums, the mass); the values are written by
  // the zeroing, the element sums and the mass scaling, each a read and a
  // write.
  const LsSol::CLinearSystem& system = p.ls.SolverSystem();
  const double entries = StoredEntries(system);
  const double n = Unknowns(system);
  double tets = 0.0;
  for (const auto& array : p.mesh3d.tet_arrays) tets += static_cast<double>(array.elems.size());
  const double per_tet = settings.element_order == 2 ? 8000.0 : 900.0;
  parts.assemble.flops = tets * per_tet + 2.0 * entries;
  parts.assemble.bytes = 3.0 * 2.0 * 8.0 * entries + 8.0 * 3.0 * n;
  // Numeric factorisation: the library's count of its flops; reads K's
  // triangle and writes the factor.
  const bool cholesky = p.UsesCholesky();
  const double factor_nz = cholesky ? p.prec_cholesky.FactorNonzeros() : entries;
  parts.factor.flops = cholesky ? p.prec_cholesky.FactorFlops() : 2.0 * entries * 9.0;
  parts.factor.bytes = 12.0 * (0.5 * entries) + 12.0 * factor_nz;
  // One PCG iteration: the product with K (an entry and its column index per
  // multiply-add), both triangular solves through the factor, the projections
  // off 6 + 6 modes (a dot and an update each) and the iteration's own vector work.
  parts.solve_iteration.flops = 2.0 * entries + 4.0 * factor_nz + 12.0 * 4.0 * n + 10.0 * n;
  parts.solve_iteration.bytes = 12.0 * entries + 2.0 * 12.0 * factor_nz + 12.0 * 2.0 * 8.0 * n + 10.0 * 8.0 * n;
  // Per solve outside the iterations: the deflation and normalisation of the
  // step (6 dots and updates, 2 dots, a scaling).
  parts.solve_fixed.flops = 6.0 * 4.0 * n + 5.0 * n;
  parts.solve_fixed.bytes = 6.0 * 3.0 * 8.0 * n + 5.0 * 8.0 * n;
  g_figures["entries/" + Tag(settings.element_order == 2 ? kAccuracy : settings.elem_length)] = entries;
  g_figures["factor_nz/" + Tag(settings.element_order == 2 ? kAccuracy : settings.elem_length)] = factor_nz;
  return parts;
}

double PartLimit(const CPartCost& cost, double flop_rate, double bandwidth) {
  return std::max(cost.flops / flop_rate, cost.bytes / bandwidth);
}

// ---- the benchmarks ----

Solid::CPipelineSettings ProgramSettings(double elen) {
  CAnalysisResponsive_SolidEigen3DExt probe;
  if (elen == kAccuracy) return Solid::AccuracySettings();
  Solid::CPipelineSettings s = probe.ModeSettings();
  s.elem_length = elen;
  return s;
}

void StartBar(CAnalysisResponsive_SolidEigen3DExt& analysis, double elen) {
  analysis.BuildInitialModel();
  if (elen == kAccuracy) {
    analysis.SetAccurateSettle(false);  // the drag mesh alone: no worker beside the timed passes
    analysis.SetAccuracyMode(true);
  } else if (elen != analysis.elem_length) {
    analysis.elem_length = elen;
    analysis.RebuildAll();
  }
  AnalysisDriver::SettleFrequency(analysis, 1e-6, elen >= 10.0 || elen == kAccuracy ? 100 : 3);
}

// Where the dragged vertex is after `pass` pointer steps of 0.25: out and
// back on alternate passes, or (sweep) out for 20 steps and back for 20, as
// a hand drags (the alternating drag returns to the matrix of two passes
// before, which a factor that old preconditions exactly).
double DragX(int pass, bool sweep) {
  if (!sweep) return pass % 2 == 0 ? 15.0 : 15.25;
  const int phase = pass % 40;
  return 15.0 + 0.25 * (phase <= 20 ? phase : 40 - phase);
}

// The window's drag pass along DragX.
void BM_DragPass(benchmark::State& state, double elen, bool sweep) {
  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt analysis;
  StartBar(analysis, elen);
  const unsigned id_v = VertexAt(analysis, CVector2D(15, 0));
  int pass = 0;
  long news = 0, counted = 0;
  std::vector<double> times;
  for (auto _ : state) {
    const CVector2D from(DragX(pass, sweep), 0), to(DragX(pass + 1, sweep), 0);
    analysis.MovePicked(Cad::CAD_VERTEX, id_v, from, to, -1.0);
    const long before = TestSupport::OperatorNewCount();
    const Clock::time_point t0 = Clock::now();
    AnalysisDriver::IdlePass(analysis);
    const double s = Seconds(t0);
    const long news_pass = TestSupport::OperatorNewCount() - before;
    state.SetIterationTime(s);
    if (pass++ < kWarmUpPasses) continue;
    news += news_pass;
    ++counted;
    times.push_back(s);
  }
  if (sweep) {
    g_figures["sweep_mean/" + Tag(elen)] = Mean(times);
    g_figures["sweep_p95/" + Tag(elen)] = Percentile(times, 0.95);
    return;
  }
  g_figures["drag_mean/" + Tag(elen)] = Mean(times);
  g_figures["drag_p95/" + Tag(elen)] = Percentile(times, 0.95);
  g_figures["window_news/" + Tag(elen)] = counted > 0 ? static_cast<double>(news) / counted : std::nan("");
  const CParts parts = MeasureParts(ProgramSettings(elen), elen == 2.5 ? 12 : 60);
  const std::string t = Tag(elen);
  g_figures["follow/" + t] = Mean(parts.follow_s);
  g_figures["assemble/" + t] = Mean(parts.assemble_s);
  g_figures["factor/" + t] = Mean(parts.factor_s);
  g_figures["join/" + t] = Mean(parts.join_s);
  g_figures["join_max/" + t] =
      parts.join_s.empty() ? std::nan("") : *std::max_element(parts.join_s.begin(), parts.join_s.end());
  g_figures["factorisation/" + t] = Percentile(parts.factorisation_s, 0.5);
  g_figures["factor_on_worker/" + t] = parts.is_factor_on_worker ? 1.0 : 0.0;
  g_figures["factor_share/" + t] =
      static_cast<double>(parts.factor_s.size()) / static_cast<double>(std::max<size_t>(1, parts.solve_s.size()));
  g_figures["solve/" + t] = Mean(parts.solve_s);
  g_figures["pcg/" + t] = parts.pcg_iterations;
  g_figures["pipeline_news/" + t] = parts.allocations_per_pass;
  const double flop_rate = Get("flop_rate");
  // Read bandwidth at this pass's working set (matrix and factor values and indices).
  const double bandwidth =
      MeasureReadBandwidth(static_cast<size_t>(12.0 * (Get("entries/" + t) + Get("factor_nz/" + t))));
  g_figures["bandwidth/" + t] = bandwidth;
  const double share = Get("factor_share/" + t);
  const double solves = parts.solves_per_pass;
  const double limit_assemble = PartLimit(parts.assemble, flop_rate, bandwidth);
  // The frame's limit: a factorisation on the worker is not the frame's work.
  const double frame_share = parts.is_factor_on_worker ? 0.0 : share;
  const double limit_factor = frame_share * PartLimit(parts.factor, flop_rate, bandwidth);
  const double limit_solve = solves * (parts.pcg_iterations * PartLimit(parts.solve_iteration, flop_rate, bandwidth) +
                                       PartLimit(parts.solve_fixed, flop_rate, bandwidth));
  g_figures["limit_assemble/" + t] = limit_assemble;
  g_figures["limit_factor/" + t] = limit_factor;
  g_figures["limit_solve/" + t] = limit_solve;
  g_figures["limit/" + t] = limit_assemble + limit_factor + limit_solve;
  g_figures["flops/" + t] = parts.assemble.flops + frame_share * parts.factor.flops +
                            solves * (parts.pcg_iterations * parts.solve_iteration.flops + parts.solve_fixed.flops);
  g_figures["bytes/" + t] = parts.assemble.bytes + frame_share * parts.factor.bytes +
                            solves * (parts.pcg_iterations * parts.solve_iteration.bytes + parts.solve_fixed.bytes);
}

// The pipeline's own drag pass (IdlePass after the pointer's step, which is
// not timed) along DragX, with the refactorisation on the frame or on the
// worker thread (CPipelineSettings::worker_factor_flops), side by side.
void BM_PipelinePass(benchmark::State& state, double elen, bool on_worker, bool sweep) {
  TestSupport::CSilenceStdout quiet;
  Solid::CPipelineSettings settings = ProgramSettings(elen);
  if (on_worker) settings.worker_factor_flops = 0.0;
  Solid::CSolidEigenPipeline p(settings);
  p.BuildFromOutline(Cad::InitialBarOutline());
  int pass = 0;
  std::vector<double> times;
  for (auto _ : state) {
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    if (!TestSupport::MoveVertex(p, {DragX(pass, sweep), 0}, {DragX(pass + 1, sweep), 0}, flags)) {
      state.SkipWithError("the outline or the mesh refused the step");
      break;
    }
    const Clock::time_point t0 = Clock::now();
    p.IdlePass(flags);
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    if (pass++ < kWarmUpPasses) continue;
    times.push_back(s);
  }
  const std::string key = std::string(on_worker ? "worker" : "frame") + (sweep ? "_sweep/" : "/") + Tag(elen);
  g_figures["pipeline_mean_" + key] = Mean(times);
  g_figures["pipeline_p95_" + key] = Percentile(times, 0.95);
}

// The pipeline's quiet pass with the factor current: two exact steps.
void BM_QuietPass(benchmark::State& state, double elen) {
  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt analysis;
  StartBar(analysis, elen);
  std::vector<double> times;
  long news = 0;
  int pass = 0;
  for (auto _ : state) {
    const long before = TestSupport::OperatorNewCount();
    const Clock::time_point t0 = Clock::now();
    analysis.pipeline.IdlePass(Msh::FOLLOW_NONE);
    const double s = Seconds(t0);
    const long news_pass = TestSupport::OperatorNewCount() - before;
    state.SetIterationTime(s);
    if (pass++ < kWarmUpPasses) continue;
    news += news_pass;
    times.push_back(s);
  }
  const std::string t = Tag(elen);
  g_figures["quiet_mean/" + t] = Mean(times);
  g_figures["quiet_news/" + t] = times.empty() ? std::nan("") : static_cast<double>(news) / times.size();
  // Its limit: the solves of the drag pass's model, with the current factor's iterations.
  const CParts parts = MeasureParts(ProgramSettings(elen), 0);
  double iterations = 0.0, solves = 0.0;
  for (const LsSol::CPcgReport& s : analysis.pipeline.LastStep().iteration.solves) {
    iterations += s.iterations;
    ++solves;
  }
  const double flop_rate = Get("flop_rate");
  const double bandwidth =
      MeasureReadBandwidth(static_cast<size_t>(12.0 * (Get("entries/" + t) + Get("factor_nz/" + t))));
  const double per_solve = solves > 0 ? iterations / solves : 0.0;
  g_figures["quiet_limit/" + t] = solves * (per_solve * PartLimit(parts.solve_iteration, flop_rate, bandwidth) +
                                            PartLimit(parts.solve_fixed, flop_rate, bandwidth));
  g_figures["quiet_flops/" + t] = solves * (per_solve * parts.solve_iteration.flops + parts.solve_fixed.flops);
  g_figures["quiet_bytes/" + t] = solves * (per_solve * parts.solve_iteration.bytes + parts.solve_fixed.bytes);
  g_figures["quiet_pcg/" + t] = per_solve;
}

// A pipeline of the program's settings on the initial bar, and the reference
// frequency of its K and M (Spectra, 1e-10), with Spectra's time.
struct CColdBar {
  std::unique_ptr<Solid::CSolidEigenPipeline> p;
  TestSupport::CStandardProblem standard;
  double hz_ref = 0.0;
};
CColdBar& ColdBar(double elen) {
  static std::map<double, std::unique_ptr<CColdBar>> bars;
  std::unique_ptr<CColdBar>& bar = bars[elen];
  if (bar) return *bar;
  bar = std::make_unique<CColdBar>();
  TestSupport::CSilenceStdout quiet;
  bar->p = std::make_unique<Solid::CSolidEigenPipeline>(ProgramSettings(elen));
  bar->p->BuildFromOutline(Cad::InitialBarOutline());
  bar->standard = TestSupport::StandardForm(TestSupport::AssembleRawProblem(*bar->p));
  bar->hz_ref = TestSupport::FrequencyOf(TestSupport::SpectraLowestElastic(bar->standard));
  return *bar;
}

// Assembled system -> one cent of the reference: the preconditioner's
// pattern (ordering, symbolic factor) and values, then single steps.
void BM_ColdStart(benchmark::State& state, double elen, bool spectra) {
  CColdBar& bar = ColdBar(elen);
  Solid::CSolidEigenPipeline& p = *bar.p;
  TestSupport::CSilenceStdout quiet;
  std::vector<double> times;
  int steps = 0;
  for (auto _ : state) {
    if (!spectra) {
      p.world.GetField(p.id_field_mode).FillRandom(p.world);
      p.BuildPattern();
      p.SetValueLinearSystem();
    }
    const Clock::time_point t0 = Clock::now();
    if (spectra) {
      benchmark::DoNotOptimize(TestSupport::SpectraLowestElastic(bar.standard));
    } else {
      p.Preconditioner().SetupPattern(p.ls.SolverSystem());
      p.FactorPreconditioner();
      p.n_iter = 1;
      for (steps = 1; steps <= 200; ++steps) {
        p.SolveEigenStep();
        if (std::fabs(p.frequency / bar.hz_ref - 1.0) < kCent) break;
      }
    }
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    times.push_back(s);
  }
  g_figures[std::string(spectra ? "cold_spectra/" : "cold/") + Tag(elen)] = Percentile(times, 0.5);
  if (!spectra) g_figures["cold_steps/" + Tag(elen)] = steps;
}

// tarnwick-solve's eigen part for three modes, beside Spectra on the same K, M.
void BM_ThreeModes(benchmark::State& state, double elen, bool spectra) {
  TestSupport::CSilenceStdout quiet;
  Solid::CModeSolveSettings settings;
  settings.pipeline.elem_length = elen;
  settings.pipeline.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
  Solid::SetSettledSolveTolerances(settings.pipeline);  // the tool's ratios
  settings.modes = 3;
  TestSupport::CStandardProblem standard;
  if (spectra) {
    Solid::CSolidEigenPipeline p(settings.pipeline);
    p.BuildFromOutline(Cad::InitialBarOutline());
    standard = TestSupport::StandardForm(TestSupport::AssembleRawProblem(p));
  }
  std::vector<double> times;
  for (auto _ : state) {
    double s = 0.0;
    if (spectra) {
      const Clock::time_point t0 = Clock::now();
      benchmark::DoNotOptimize(TestSupport::SpectraLowestElastics(standard, 3));
      s = Seconds(t0);
    } else {
      Solid::ModeSolveResult result;
      std::string error;
      if (!Solid::SolveModes(Cad::InitialBarOutline(), settings, result, error, false)) {
        state.SkipWithError(error.c_str());
        return;
      }
      s = result.eigen_seconds;
    }
    state.SetIterationTime(s);
    times.push_back(s);
  }
  g_figures[std::string(spectra ? "modes_spectra/" : "modes/") + Tag(elen)] = Percentile(times, 0.5);
}

void RegisterBenchmarks() {
  g_figures["flop_rate"] = MeasureFlopRate();
  for (bool sweep : {false, true}) {
    for (double elen : {10.0, 2.5, kAccuracy}) {
      benchmark::RegisterBenchmark(((sweep ? "SweepDragPass/" : "DragPass/") + Tag(elen)).c_str(), BM_DragPass, elen,
                                   sweep)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(elen == 2.5 ? 20 + kWarmUpPasses : 120 + kWarmUpPasses);
    }
  }
  for (bool sweep : {false, true}) {
    for (double elen : {2.5, kAccuracy}) {
      for (bool on_worker : {false, true}) {
        const std::string name = std::string("PipelinePass/") + (on_worker ? "worker/" : "frame/") +
                                 (sweep ? "sweep/" : "alternate/") + Tag(elen);
        benchmark::RegisterBenchmark(name.c_str(), BM_PipelinePass, elen, on_worker, sweep)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(elen == 2.5 ? 20 + kWarmUpPasses : 120 + kWarmUpPasses);
      }
    }
  }
  benchmark::RegisterBenchmark("QuietPass/10", BM_QuietPass, 10.0)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(100 + kWarmUpPasses);
  for (double elen : {10.0, 5.0, kAccuracy}) {
    for (bool spectra : {false, true}) {
      benchmark::RegisterBenchmark(((spectra ? "ColdStartSpectra/" : "ColdStart/") + Tag(elen)).c_str(), BM_ColdStart,
                                   elen, spectra)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(7);
    }
  }
  for (double elen : {10.0, 5.0, 2.5}) {
    for (bool spectra : {false, true}) {
      benchmark::RegisterBenchmark(((spectra ? "ThreeModesSpectra/" : "ThreeModes/") + Tag(elen)).c_str(),
                                   BM_ThreeModes, elen, spectra)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(5);
    }
  }
}

void Row(const char* figure, const std::string& measured, const char* target, const std::string& reference) {
  std::printf("%-44s %-22s %-12s %s\n", figure, measured.c_str(), target, reference.c_str());
}
std::string Ms(double s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f ms", 1e3 * s);
  return buf;
}
std::string Ratio(double r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", r);
  return buf;
}

// The limit of a pass and its parts, and measured / limit.
std::string LimitText(const std::string& t, double measured) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "limit %.3f ms (assembly %.3f, factor %.3f, solves %.3f; %.2f Mflop, %.2f MB), measured/limit %.1f",
                1e3 * Get("limit/" + t), 1e3 * Get("limit_assemble/" + t), 1e3 * Get("limit_factor/" + t),
                1e3 * Get("limit_solve/" + t), 1e-6 * Get("flops/" + t), 1e-6 * Get("bytes/" + t),
                measured / Get("limit/" + t));
  return buf;
}

// The parts of a drag pass: the frame's wait for the worker's factor at the
// pass boundary, its own work, and one numeric factorisation wherever it ran.
void PrintParts(const std::string& t) {
  char parts[512];
  std::snprintf(parts, sizeof parts,
                "  parts: wait for the worker %.3f (at most %.3f), follow %.3f, assembly %.3f, factor %.3f (x%.2f of "
                "passes; one factorisation %.3f ms, %s), solves %.3f ms (%.1f PCG iterations per solve)",
                1e3 * Get("join/" + t), 1e3 * Get("join_max/" + t), 1e3 * Get("follow/" + t),
                1e3 * Get("assemble/" + t), 1e3 * Get("factor/" + t), Get("factor_share/" + t),
                1e3 * Get("factorisation/" + t),
                Get("factor_on_worker/" + t) > 0.0 ? "on the worker thread" : "on the frame's thread",
                1e3 * Get("solve/" + t), Get("pcg/" + t));
  std::printf("%s\n", parts);
}

void PrintSummary() {
  std::printf(
      "\nThe idle pass against its targets (the frame on one thread, the refactorisation on one worker thread; a "
      "shared "
      "machine: compare the ratios)\n");
  std::printf(
      "machine, measured in this run: %.2f Gflop/s (independent multiply-adds); read bandwidth at each pass's working "
      "set: %.1f GB/s (10), %.1f GB/s (2.5), %.1f GB/s (accuracy)\n",
      1e-9 * Get("flop_rate"), 1e-9 * Get("bandwidth/10"), 1e-9 * Get("bandwidth/2.5"),
      1e-9 * Get("bandwidth/accuracy"));
  Row("figure", "measured", "target", "reference / limit");
  for (double elen : {10.0, 2.5}) {
    const std::string t = Tag(elen);
    if (std::isnan(Get("drag_mean/" + t))) continue;
    Row(("drag pass, element length " + t).c_str(), Ms(Get("drag_mean/" + t)), elen == 10.0 ? "< 1 ms" : "< 16 ms",
        LimitText(t, Get("drag_mean/" + t)));
    PrintParts(t);
  }
  if (!std::isnan(Get("quiet_mean/10"))) {
    char limit[256];
    std::snprintf(limit, sizeof limit, "limit %.3f ms (solves: %.2f Mflop, %.2f MB, %.1f PCG it.), measured/limit %.1f",
                  1e3 * Get("quiet_limit/10"), 1e-6 * Get("quiet_flops/10"), 1e-6 * Get("quiet_bytes/10"),
                  Get("quiet_pcg/10"), Get("quiet_mean/10") / Get("quiet_limit/10"));
    Row("quiet pass, element length 10", Ms(Get("quiet_mean/10")), "< 0.3 ms", limit);
  }
  if (!std::isnan(Get("drag_mean/accuracy"))) {
    Row("accuracy mode drag pass, mean", Ms(Get("drag_mean/accuracy")), "< 8 ms",
        LimitText("accuracy", Get("drag_mean/accuracy")));
    Row("accuracy mode drag pass, 95th percentile", Ms(Get("drag_p95/accuracy")), "< 12 ms",
        "(the refactoring passes)");
    PrintParts("accuracy");
  }
  for (double elen : {10.0, 2.5, kAccuracy}) {
    const std::string t = Tag(elen);
    if (std::isnan(Get("sweep_mean/" + t))) continue;
    char p95[64];
    std::snprintf(p95, sizeof p95, "95th percentile %s", Ms(Get("sweep_p95/" + t)).c_str());
    Row(("drag pass sweeping out and back, " + t).c_str(), Ms(Get("sweep_mean/" + t)),
        elen == 10.0  ? "< 1 ms"
        : elen == 2.5 ? "< 16 ms"
                      : "< 8 ms",
        p95);
  }
  for (bool sweep : {false, true}) {
    for (double elen : {2.5, kAccuracy}) {
      const std::string t = (sweep ? "_sweep/" : "/") + Tag(elen);
      if (std::isnan(Get("pipeline_mean_frame" + t)) || std::isnan(Get("pipeline_mean_worker" + t))) continue;
      char measured[64], p95[128];
      std::snprintf(measured, sizeof measured, "%.3f / %.3f ms", 1e3 * Get("pipeline_mean_frame" + t),
                    1e3 * Get("pipeline_mean_worker" + t));
      std::snprintf(p95, sizeof p95, "95th percentile %.3f / %.3f ms", 1e3 * Get("pipeline_p95_frame" + t),
                    1e3 * Get("pipeline_p95_worker" + t));
      Row(("IdlePass " + std::string(sweep ? "sweeping, " : "alternating, ") + Tag(elen) + ", frame / worker").c_str(),
          measured, elen == 2.5 ? "< 16 ms" : "< 8 ms", p95);
    }
  }
  for (double elen : {10.0, 5.0, kAccuracy}) {
    const std::string t = Tag(elen);
    if (std::isnan(Get("cold/" + t)) || std::isnan(Get("cold_spectra/" + t))) continue;
    char ref[128];
    std::snprintf(ref, sizeof ref, "ours %s (%.0f steps), Spectra %s", Ms(Get("cold/" + t)).c_str(),
                  Get("cold_steps/" + t), Ms(Get("cold_spectra/" + t)).c_str());
    Row(("cold start / Spectra, " + t).c_str(), Ratio(Get("cold/" + t) / Get("cold_spectra/" + t)), "<= 0.5", ref);
  }
  for (double elen : {10.0, 5.0, 2.5}) {
    const std::string t = Tag(elen);
    if (std::isnan(Get("modes/" + t)) || std::isnan(Get("modes_spectra/" + t))) continue;
    char ref[128];
    std::snprintf(ref, sizeof ref, "ours %s, Spectra %s", Ms(Get("modes/" + t)).c_str(),
                  Ms(Get("modes_spectra/" + t)).c_str());
    Row(("tarnwick-solve three modes / Spectra, " + t).c_str(), Ratio(Get("modes/" + t) / Get("modes_spectra/" + t)),
        "<= 1.0", ref);
  }
  for (double elen : {10.0, 2.5, kAccuracy}) {
    const std::string t = Tag(elen);
    if (std::isnan(Get("pipeline_news/" + t))) continue;
    char ref[128];
    std::snprintf(ref, sizeof ref, "the window's whole pass (mesh follow, drawers): %.1f", Get("window_news/" + t));
    Row(("allocations per drag pass after warm-up, " + t).c_str(), Ratio(Get("pipeline_news/" + t)), "0", ref);
  }
  if (!std::isnan(Get("quiet_news/10"))) Row("allocations per quiet pass, 10", Ratio(Get("quiet_news/10")), "0", "");
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({RegisterBenchmarks, PrintSummary});

}  // namespace
