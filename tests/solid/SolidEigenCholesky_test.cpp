#include "analysis/solid/SolidEigenPipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linsys/Preconditioner_Cholesky.h"
#include "matvec/MatDia_BlkCrs.h"
#include "tests/support/BarFixture.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"
#include "tests/support/SplitSystem.h"

namespace {

using Solid::CPipelineSettings;
using Solid::CSolidEigenPipeline;
using Solid::EPreconditionerChoice;
using TestSupport::BuildInitialBar;
using TestSupport::ModeFieldValues;

CPipelineSettings Settings(double elem_length, EPreconditionerChoice choice = Solid::PRECONDITIONER_AUTO,
                           double layer_length = 2.0) {
  CPipelineSettings settings;
  settings.elem_length = elem_length;
  settings.layer_length = layer_length;
  settings.preconditioner = choice;
  return settings;
}

// The musical distance of two frequencies, in cents.
double Cents(double hz, double hz_ref) { return 1200.0 * std::log2(hz / hz_ref); }

// The program's choice is the exact factor on every mesh, its own included;
// the ILU(2) only when chosen, on any mesh. The pattern step sets up only the
// chosen one. IluHolds says where the ILU(2) still gives the pitch.
TEST(PreconditionerChoice, CholeskyUnlessTheIluIsChosen) {
  struct Case {
    double elem_length;
    double layer_length;
    EPreconditionerChoice choice;
    bool cholesky;
    bool ilu_holds;
  };
  const Case cases[] = {
      {10.0, 2.0, Solid::PRECONDITIONER_AUTO, true, true},     {20.0, 2.0, Solid::PRECONDITIONER_AUTO, true, true},
      {5.0, 2.0, Solid::PRECONDITIONER_AUTO, true, false},     {10.0, 1.0, Solid::PRECONDITIONER_AUTO, true, false},
      {10.0, 2.0, Solid::PRECONDITIONER_CHOLESKY, true, true}, {2.5, 2.0, Solid::PRECONDITIONER_ILU, false, false},
      {10.0, 2.0, Solid::PRECONDITIONER_ILU, false, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.elem_length) + " / " + std::to_string(tc.layer_length) + " / " +
                 std::to_string(tc.choice));
    EXPECT_EQ(Solid::UsesCholesky(Settings(tc.elem_length, tc.choice, tc.layer_length)), tc.cholesky);
    EXPECT_EQ(Solid::IluHolds(Settings(tc.elem_length, tc.choice, tc.layer_length)), tc.ilu_holds);
  }
  for (EPreconditionerChoice choice : {Solid::PRECONDITIONER_AUTO, Solid::PRECONDITIONER_ILU}) {
    std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar(Settings(10.0, choice));
    const bool cholesky = choice != Solid::PRECONDITIONER_ILU;
    EXPECT_EQ(p->UsesCholesky(), cholesky);
    EXPECT_EQ(&p->Preconditioner(), cholesky ? static_cast<LsSol::CPreconditioner*>(&p->prec_cholesky_projected)
                                             : static_cast<LsSol::CPreconditioner*>(&p->prec));
    EXPECT_EQ(p->prec.FactorSegmentCount(), cholesky ? 0 : 1);
    EXPECT_EQ(p->prec_cholesky.Size(), cholesky ? 3 * p->ls.SolverSystem().Segment(0).nblk : 0);
    EXPECT_EQ(p->IterationSettings().conv_ratio, cholesky ? 1e-8 : 0.001);
    EXPECT_TRUE(p->FactorIsCurrent());
  }
}

// The factor of the bar's scaled stiffness K~ solves it to rounding, kept as
// the program's one segment and cut into two (every other node; coupling
// matrices both ways). b = K~ x: a random b would be dominated by the six
// near-rigid modes (eigenvalue 1e-5 beside about 1e2), whose solution
// components no factorisation gets to 1e-12 of b.
TEST(CholeskyOnTheBar, FactorSolvesTheScaledStiffness) {
  for (double elem_length : {10.0, 5.0}) {
    std::unique_ptr<CSolidEigenPipeline> bar = BuildInitialBar(Settings(elem_length, Solid::PRECONDITIONER_CHOLESKY));
    const MatVec::CMatDia_BlkCrs& k = *bar->ls.SolverSystem().DiagonalMatrixPtr(0);
    const int nnode = k.NBlkRow();
    std::vector<int> identity(nnode), even_first(nnode);
    for (int i = 0; i < nnode; ++i) {
      identity[i] = i;
      even_first[i] = (i % 2 == 0) ? i / 2 : (nnode + 1) / 2 + i / 2;
    }
    struct Split {
      const char* name;
      const std::vector<int>* order;
      std::vector<int> sizes;
    };
    const Split splits[] = {{"one segment", &identity, {nnode}},
                            {"two segments", &even_first, {(nnode + 1) / 2, nnode / 2}}};
    for (const Split& split : splits) {
      SCOPED_TRACE(std::to_string(elem_length) + ", " + split.name);
      LsSol::CLinearSystem ls;
      TestSupport::SplitIntoSegments(k, *split.order, split.sizes, ls);
      ls.ResizeTmpVectors(1);
      LsSol::CPreconditioner_Cholesky prec;
      ASSERT_TRUE(prec.SetupPattern(ls));
      ASSERT_TRUE(prec.SetValue(ls));
      std::vector<double> x(3 * nnode);
      for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.9 * i) + 0.3 * std::cos(0.013 * i * i);
      TestSupport::WriteAll(ls, 0, x);
      ls.MultiplyAdd(1.0, 0, 0.0, -1);
      const std::vector<double> b = TestSupport::ReadAll(ls, -1);
      ASSERT_TRUE(prec.ApplyPreconditioner(ls, -1));
      TestSupport::WriteAll(ls, 0, TestSupport::ReadAll(ls, -1));
      ls.MultiplyAdd(1.0, 0, 0.0, -1);
      const std::vector<double> ax = TestSupport::ReadAll(ls, -1);
      double rr = 0.0, bb = 0.0;
      for (size_t i = 0; i < b.size(); ++i) {
        rr += (ax[i] - b[i]) * (ax[i] - b[i]);
        bb += b[i] * b[i];
      }
      EXPECT_LT(std::sqrt(rr / bb), 1e-12);
    }
  }
}

// With the exact factor at the program's element length the published pitch
// is the dense generalized solver's eigenvalue, to 1e-8, each solve in one
// conjugate-gradient iteration.
TEST(CholeskyOnTheBar, SettlesOnTheDenseEigenvalueAtLength10) {
  std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar(Settings(10.0, Solid::PRECONDITIONER_CHOLESKY));
  const double dense_hz =
      TestSupport::FrequencyOf(TestSupport::DenseGeneralizedEigenvalues(TestSupport::AssembleRawProblem(*p))[6]);
  ASSERT_GT(TestSupport::SettleFrequency(*p, 1e-11), 0);
  EXPECT_NEAR(p->frequency / dense_hz, 1.0, 1e-8);
  Solid::CEigenStepReport report;
  {
    TestSupport::CSilenceStdout quiet;
    p->SolveEigenStep(&report);
  }
  ASSERT_EQ(report.iteration.solves.size(), 1u);
  EXPECT_EQ(report.iteration.solves[0].outcome, LsSol::PCG_CONVERGED);
  EXPECT_EQ(report.iteration.solves[0].iterations, 1u);
}

// Three drag passes precondition with the factor of the matrix before the
// first move (no refactorisation), and their solves still converge (to the
// loose ratio of a stale factor; the exact factor is projected off its own
// and the current rigid modes); the
// next quiet pass refactors, and its pitch is the settled pitch of the moved
// bar within one cent. The program's ILU(2) at element length 10 and the
// Cholesky factor at 5.
TEST(CholeskyOnTheBar, StaleFactorKeepsThePitchWithinACentAfterTheQuietPass) {
  struct Case {
    const char* name;
    CPipelineSettings settings;
    double settled;  // relative change per call that counts as settled
  };
  // The ILU's loose solves leave the pitch jittering by about 1e-6 relative
  // (0.002 cent); the exact factor's by rounding.
  const Case cases[] = {{"ILU(2) at 10", Settings(10.0), 1e-5}, {"Cholesky at 5", Settings(5.0), 1e-10}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar(tc.settings);
    ASSERT_GT(TestSupport::SettleFrequency(*p, tc.settled, 40, 2), 0);
    TestSupport::CSilenceStdout quiet;
    double x = 15.0;
    for (int pass = 0; pass < 3; ++pass, x += 0.5) {
      ASSERT_TRUE(TestSupport::DragVertex(*p, {x, 0.0}, {x + 0.5, 0.0})) << pass;
      ASSERT_TRUE(p->SetValueLinearSystem());
      EXPECT_FALSE(p->FactorIsCurrent());
      p->n_iter = 2;
      Solid::CEigenStepReport report;
      ASSERT_EQ(p->SolveEigenStep(&report), Solid::EIGEN_STEP_DONE) << pass;
      for (const LsSol::CPcgReport& solve : report.iteration.solves) {
        EXPECT_EQ(solve.outcome, LsSol::PCG_CONVERGED) << pass;
      }
    }
    ASSERT_TRUE(p->FactorPreconditioner());
    EXPECT_TRUE(p->FactorIsCurrent());
    p->n_iter = 2;
    ASSERT_EQ(p->SolveEigenStep(), Solid::EIGEN_STEP_DONE);
    const double after_quiet_pass = p->frequency;
    ASSERT_GT(TestSupport::SettleFrequency(*p, tc.settled, 60, 2), 0);
    EXPECT_LT(std::fabs(Cents(after_quiet_pass, p->frequency)), 1.0);
  }
}

// A matrix the exact factor cannot take (no shift: the free bar's K~ is
// singular; a zeroed row) is reported by FactorPreconditioner, the solves
// refuse to run on the bad factor, and the mode field and the frequency keep
// their last values. Reassembling restores a matrix that factorises.
TEST(CholeskyOnTheBar, FailedFactorisationKeepsModeAndFrequency) {
  struct Case {
    const char* name;
    std::function<void(CSolidEigenPipeline&)> spoil;
  };
  const Case cases[] = {
      {"no shift", [](CSolidEigenPipeline& p) { p.ls.ShiftDiagonal(-p.shift); }},
      {"zeroed row",
       [](CSolidEigenPipeline& p) {
         MatVec::CMatDia_BlkCrs& k = *p.ls.SolverSystem().DiagonalMatrixPtr(0);
         const int node = 7, c = 2;
         for (int j = 0; j < 3; ++j) k.DiaBlock(node)[3 * c + j] = 0.0;
         for (unsigned q = k.RowPtr()[node]; q < k.RowPtr()[node + 1]; ++q) {
           for (int j = 0; j < 3; ++j) k.BlockVal(q)[3 * c + j] = 0.0;
         }
       }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar(Settings(10.0, Solid::PRECONDITIONER_CHOLESKY));
    const double frequency = p->frequency;
    const std::vector<double> mode = ModeFieldValues(*p);
    tc.spoil(*p);
    EXPECT_FALSE(p->FactorPreconditioner());
    EXPECT_FALSE(p->prec_cholesky.HasFactor());
    Solid::CEigenStepReport report;
    p->n_iter = 2;
    {
      TestSupport::CSilenceStdout quiet;
      EXPECT_EQ(p->SolveEigenStep(&report), Solid::EIGEN_STEP_FAILED);
    }
    ASSERT_EQ(report.iteration.solves.size(), 1u);
    EXPECT_EQ(report.iteration.solves[0].outcome, LsSol::PCG_PRECONDITIONER_FAILED);
    EXPECT_EQ(p->frequency, frequency);
    EXPECT_EQ(ModeFieldValues(*p), mode);

    TestSupport::CSilenceStdout quiet;
    ASSERT_TRUE(p->SetValueLinearSystem());
    EXPECT_TRUE(p->FactorPreconditioner());
    EXPECT_EQ(p->SolveEigenStep(), Solid::EIGEN_STEP_DONE);
  }
}

// The scripted edits of the tests below: the vertex at (15, 0) moved out in
// half steps (the mesh only moves: every third update refactorises), a quiet
// pass, two more moves and two quiet passes (the factor catches up), the fold
// towards (-9, 60) (edges flip: new patterns), then quiet passes.
struct CScriptStep {
  Com::CVector2D to;
  bool is_quiet;
};
std::vector<CScriptStep> EditScript() {
  std::vector<CScriptStep> script;
  double x = 15.0;
  for (int k = 0; k < 9; ++k) script.push_back({{x += 0.5, 0.0}, false});
  script.push_back({{}, true});
  for (int k = 0; k < 2; ++k) script.push_back({{x += 0.5, 0.0}, false});
  for (int k = 0; k < 2; ++k) script.push_back({{}, true});
  constexpr int kFoldSteps = 16;
  for (int k = 1; k <= kFoldSteps; ++k) {
    const double t = static_cast<double>(k) / kFoldSteps;
    script.push_back({{x - (x + 9.0) * t, 60.0 * t}, false});
  }
  for (int k = 0; k < 10; ++k) script.push_back({{}, true});
  return script;
}

// What a run of the script gave: the frequency after every pass, and how
// many passes began a factorisation on the worker and reconnected.
struct CScriptRun {
  std::vector<double> frequencies;
  int started = 0;
  int reconnected = 0;
};

// Runs the script through IdlePass, the worker slowed by delay; or
// (synchronous) through the same rule with every refactorisation on this
// thread, before the solves of its pass.
CScriptRun RunScript(const CPipelineSettings& settings, std::chrono::milliseconds delay, bool synchronous = false) {
  std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar(settings);
  p->prec_cholesky.worker_delay = delay;
  TestSupport::CSilenceStdout quiet;
  CScriptRun run;
  Com::CVector2D at(15.0, 0.0);
  int updates = 0;
  for (const CScriptStep& step : EditScript()) {
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    if (!step.is_quiet) {
      if (!TestSupport::MoveVertex(*p, at, step.to, flags)) continue;  // refused: the same in every run
      at = step.to;
    }
    if (!synchronous) {
      const Solid::CIdlePassReport report = p->IdlePass(flags);
      EXPECT_FALSE(report.is_rebuild_needed);
      run.started += report.is_factor_started;
      run.reconnected += report.is_reconnected;
    } else {
      if (flags != Msh::FOLLOW_NONE) {
        EXPECT_TRUE(p->FollowMesh(flags));
        p->SetValueLinearSystem();
        if ((flags & Msh::FOLLOW_FLIPPED) != 0 || ++updates == Solid::kUpdatesPerRefactor) {
          p->FactorPreconditioner();
          updates = 0;
        }
      } else if (updates != 0) {
        p->FactorPreconditioner();
        updates = 0;
      }
      p->n_iter = Solid::kStepsPerIdlePass;
      p->SolveEigenStep();
    }
    run.frequencies.push_back(p->frequency);
  }
  return run;
}

CPipelineSettings OnTheWorker(CPipelineSettings settings) {
  settings.worker_factor_flops = 0.0;
  return settings;
}

// The factorisation on the worker changes no number with the machine's
// timing: the script run twice, and once with a worker slowed far beyond a
// pass, gives the same frequencies bit for bit. It changes the iterate, not
// the settled value: after the quiet passes the pitch is that of the same
// script with every factorisation on the pass's own thread, to 1e-10.
TEST(CholeskyOnTheBar, FactorOnTheWorkerKeepsTheNumbersDeterministic) {
  const struct {
    const char* name;
    CPipelineSettings settings;
  } cases[] = {{"linear, 10", OnTheWorker(Settings(10.0))}, {"accuracy mode", OnTheWorker(Solid::AccuracySettings())}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const CScriptRun first = RunScript(tc.settings, std::chrono::milliseconds(0));
    const CScriptRun again = RunScript(tc.settings, std::chrono::milliseconds(0));
    const CScriptRun slow = RunScript(tc.settings, std::chrono::milliseconds(40));
    EXPECT_GE(first.started, 3);
    EXPECT_GE(first.reconnected, 1);
    EXPECT_EQ(again.frequencies, first.frequencies);
    EXPECT_EQ(slow.frequencies, first.frequencies);
    EXPECT_EQ(slow.started, first.started);
    const CScriptRun synchronous = RunScript(tc.settings, std::chrono::milliseconds(0), true);
    ASSERT_EQ(synchronous.frequencies.size(), first.frequencies.size());
    ASSERT_FALSE(first.frequencies.empty());
    const double settled = first.frequencies.back(), reference = synchronous.frequencies.back();
    EXPECT_LT(std::fabs(settled / reference - 1.0), 1e-10) << settled << " against " << reference;
  }
}

}  // namespace
