#include "analysis/solid/SolidEigenSolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/solid/SolidEigenPipeline.h"
#include "cad/InitialBar.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/support/BarFixture.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"

namespace {

using Solid::CEigenStepReport;
using Solid::CPipelineSettings;
using Solid::CSolidEigenPipeline;
using TestSupport::BuildInitialBar;
using TestSupport::ModeFieldValues;
using TestSupport::SetModeFieldValues;

// The initial bar at element length 10 (two layers through the thickness,
// 234 nodes): the dense generalized solver's lowest elastic eigenvalue of its
// K and M, as a frequency, and where the program's iteration (ILU(2), ratio
// 0.001, 300 iterations per solve, two steps per call) settles.
constexpr double kDenseHz = 660.82714420;
constexpr double kSettledHz = 660.8273;  // calls 5..30 within 6e-7 of kDenseHz

// Reference of the bar, computed once: K, M and lambda_1 (the seventh
// eigenvalue, after the six rigid ones).
struct CBarReference {
  TestSupport::CRawEigenProblem raw;
  Eigen::VectorXd eigenvalues;
  double lambda1 = 0.0;
};
const CBarReference& BarReference() {
  static const CBarReference ref = [] {
    CBarReference r;
    std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar();
    r.raw = TestSupport::AssembleRawProblem(*p);
    r.eigenvalues = TestSupport::DenseGeneralizedEigenvalues(r.raw);
    r.lambda1 = r.eigenvalues[6];
    return r;
  }();
  return ref;
}

CEigenStepReport QuietStep(CSolidEigenPipeline& p) {
  CEigenStepReport report;
  TestSupport::CSilenceStdout quiet;
  p.SolveEigenStep(&report);
  return report;
}

TEST(BarPitch, DenseReferenceHasSixRigidModesAndTheRecordedPitch) {
  const CBarReference& ref = BarReference();
  ASSERT_EQ(ref.eigenvalues.size(), 702);
  for (int i = 0; i < 6; ++i) EXPECT_LT(std::fabs(ref.eigenvalues[i]), 1e-9 * ref.lambda1) << i;
  EXPECT_GT(ref.eigenvalues[7], 2.0 * ref.lambda1);
  EXPECT_NEAR(TestSupport::FrequencyOf(ref.lambda1), kDenseHz, 1e-9 * kDenseHz);
}

// The pitch of the real bar, call after call, against the dense value. The
// ILU(2) factor of this bar's scaled stiffness is not positive definite, so
// this also shows that the solves run through it. With an exact factor or a
// tight tolerance the iteration is exact to 1e-8: the shift is removed
// exactly (it is applied in the mass-scaled space).
TEST(BarPitch, SettlesOnTheDenseEigenvalue) {
  struct Case {
    const char* name;
    int fill_level;
    double conv_ratio;
    double tolerance;  // relative, calls 5..last_call
    int last_call;
  };
  const Case cases[] = {
      {"ILU(2), ratio 0.001", 2, 0.001, 1e-4, 30},
      {"complete factor", -1, 0.001, 1e-8, 12},
      {"tight tolerance", 2, 1e-10, 1e-8, 12},
  };
  const double dense_hz = TestSupport::FrequencyOf(BarReference().lambda1);
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    CPipelineSettings settings;
    settings.preconditioner = Solid::PRECONDITIONER_ILU;
    settings.fill_level = tc.fill_level;
    settings.iteration.conv_ratio = tc.conv_ratio;
    std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar(settings);
    p->n_iter = 2;
    bool indefinite = false;
    for (int call = 2; call <= tc.last_call; ++call) {
      const CEigenStepReport report = QuietStep(*p);
      ASSERT_EQ(report.outcome, Solid::EIGEN_STEP_DONE) << call;
      for (const LsSol::CPcgReport& solve : report.iteration.solves) {
        EXPECT_EQ(solve.outcome, LsSol::PCG_CONVERGED) << call;
      }
      indefinite = indefinite || report.iteration.preconditioner_indefinite;
      if (call >= 5) {
        EXPECT_NEAR(p->frequency / dense_hz, 1.0, tc.tolerance) << call;
      }
    }
    if (tc.fill_level == 2) {
      EXPECT_TRUE(indefinite);
      if (tc.conv_ratio == 0.001) {
        EXPECT_NEAR(p->frequency, kSettledHz, 1e-6 * kSettledHz);
      }
    }
  }
}

// After a call the mode field holds 1000 M^-1/2 v for the unit scaled
// eigenvector v: u^T M u = 1000^2, M-orthogonal to the six rigid modes, with
// the Rayleigh quotient of the dense eigenvalue.
TEST(BarPitch, ModeFieldHoldsTheScaledEigenvector) {
  std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar();
  p->n_iter = 2;
  for (int call = 0; call < 3; ++call) QuietStep(*p);
  const CBarReference& ref = BarReference();
  const std::vector<double> values = ModeFieldValues(*p);
  const Eigen::Map<const Eigen::VectorXd> u(values.data(), static_cast<Eigen::Index>(values.size()));
  const Eigen::VectorXd mu = ref.raw.m.cwiseProduct(u);
  EXPECT_NEAR(u.dot(mu), 1e6, 1e-8 * 1e6);
  for (int mode = 0; mode < 6; ++mode) {
    const Eigen::VectorXd r = ref.raw.rigid.col(mode);
    EXPECT_LT(std::fabs(r.dot(mu)), 1e-9 * std::sqrt(u.dot(mu) * r.dot(ref.raw.m.cwiseProduct(r)))) << mode;
  }
  EXPECT_NEAR(u.dot(ref.raw.k * u) / u.dot(mu) / ref.lambda1, 1.0, 1e-4);
}

// A rigid translation added to the mode field is projected out: the estimate
// changes only within rounding. Compared with a complete factor, so that every
// solve is exact: an inexact solve (ILU(2), ratio 0.001) stops at an iteration
// count that a change in the last bits can move, which alone moves the
// estimate by up to about 1e-6 relative.
TEST(BarPitch, RigidTranslationOfTheStartIsProjectedOut) {
  CPipelineSettings settings;
  settings.fill_level = -1;
  std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar(settings);
  p->n_iter = 2;
  const std::vector<double> start = ModeFieldValues(*p);
  const double plain = QuietStep(*p).estimate;
  std::vector<double> moved = start;
  for (size_t i = 0; i < moved.size(); i += 3) {
    moved[i] += 2.0;
    moved[i + 1] -= 1.0;
    moved[i + 2] += 3.0;
  }
  SetModeFieldValues(*p, moved);
  const double translated = QuietStep(*p).estimate;
  ASSERT_GT(plain, 0.0);
  EXPECT_NEAR(translated / plain, 1.0, 1e-10);
}

// The fixed lines, byte for byte, and the step count left as it was.
TEST(BarPitch, PrintsItsLinesAndKeepsTheStepCount) {
  std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(p->SetValueLinearSystem());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "SetValueLinearSystem\nLinearSolid3D Eigen TetP1\n");
  {
    TestSupport::CSilenceStdout quiet;
    p->FactorPreconditioner();
  }
  for (int n_iter : {2, 3}) {
    SCOPED_TRACE(n_iter);
    p->n_iter = n_iter;
    CEigenStepReport report;
    testing::internal::CaptureStdout();
    p->SolveEigenStep(&report);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p->n_iter, n_iter);
    ASSERT_EQ(report.iteration.solves.size(), static_cast<size_t>(n_iter));
    std::ostringstream expected;
    for (const LsSol::CPcgReport& solve : report.iteration.solves) {
      ASSERT_EQ(solve.outcome, LsSol::PCG_CONVERGED);
      expected << "PCG iter : " << solve.iterations - 1 << " " << solve.residual_ratio << "\n";
    }
    EXPECT_EQ(printed, expected.str());
  }
}

// A step that cannot be used (here: the matrix went bad after the
// factorisation, so the first solve breaks down) publishes nothing.
TEST(BarPitch, FailedStepKeepsTheLastValues) {
  std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar();
  const double frequency = p->frequency;
  const std::vector<double> mode = ModeFieldValues(*p);
  p->ls.SolverSystem().DiagonalMatrixPtr(0)->DiaVal()[4] = std::nan("");
  p->n_iter = 2;
  const CEigenStepReport report = QuietStep(*p);
  EXPECT_EQ(report.outcome, Solid::EIGEN_STEP_FAILED);
  ASSERT_EQ(report.iteration.solves.size(), 1u);
  EXPECT_EQ(report.iteration.solves[0].outcome, LsSol::PCG_BREAKDOWN);
  EXPECT_EQ(p->frequency, frequency);
  EXPECT_EQ(ModeFieldValues(*p), mode);
}

// No tetrahedra: nothing assembled or iterated, "no pitch"; a later valid
// rebuild works again.
TEST(BarPitch, EmptyMeshGivesNoPitch) {
  struct Case {
    const char* name;
    std::vector<Com::CVector2D> outline;
    double height;
  };
  const Case cases[] = {
      {"no outline", {}, 4.0},
      {"thinner than one layer: no extrusion", Cad::InitialBarOutline(), 1.0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    CPipelineSettings settings;
    settings.height = tc.height;
    TestSupport::CSilenceStdout quiet;
    CSolidEigenPipeline p(settings);
    p.BuildFromOutline(tc.outline);
    EXPECT_TRUE(std::isnan(p.frequency));
    EXPECT_FALSE(p.SetValueLinearSystem());
    EXPECT_TRUE(p.deflation_ids.empty());
    p.frequency = 0.0;
    EXPECT_EQ(p.SolveEigenStep(), Solid::EIGEN_NO_SYSTEM);
    EXPECT_TRUE(std::isnan(p.frequency));

    p.settings.height = 4.0;
    p.BuildFromOutline(Cad::InitialBarOutline());
    p.n_iter = 2;
    for (int call = 0; call < 3; ++call) EXPECT_EQ(p.SolveEigenStep(), Solid::EIGEN_STEP_DONE);
    EXPECT_NEAR(p.frequency / kDenseHz, 1.0, 1e-4);
  }
}

TEST(FrequencyOfEstimate, ShiftIsAddedBackUnderTheRoot) {
  EXPECT_EQ(Solid::FrequencyOfEstimate(1e-5, Solid::kShift), 0.0);
  EXPECT_TRUE(std::isnan(Solid::FrequencyOfEstimate(0.99e-5, Solid::kShift)));
  EXPECT_DOUBLE_EQ(Solid::FrequencyOfEstimate(0.25 + 1e-5, Solid::kShift), 0.5 * Solid::kFrequencyFactor);
}

// The shift follows the matrix: the program's bars (medians 266.7 with
// linear tetrahedra, 638.5 in the accuracy mode) keep exactly kShift, a
// median 4^k times as large gets exactly 4^k kShift.
TEST(DiagonalShift, RelativeToTheDiagonalInPowersOfFour) {
  struct Case {
    double median;
    double shift;
  };
  const Case cases[] = {
      {266.65, Solid::kShift},           {638.46, Solid::kShift}, {4 * 266.65, 4 * Solid::kShift},
      {266.65 / 16, Solid::kShift / 16}, {0.0, Solid::kShift},    {NAN, Solid::kShift},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.median);
    EXPECT_EQ(Solid::ShiftForDiagonalMedian(c.median), c.shift);
  }
  EXPECT_EQ(Solid::ShiftForDiagonalMedian(266.65 * std::ldexp(1.0, 40)), std::ldexp(Solid::kShift, 40));
}

// The material 1e8 times as stiff scales D K D by 1e8: with an absolute shift
// the exact factor found that matrix singular (the fault of outlines of a
// few hundredths). Now it factors, and the pitch is 1e4 times the bar's.
TEST(DiagonalShift, StiffMaterialFactorsAndScalesThePitch) {
  auto pitch = [](double stiffness) {
    CPipelineSettings settings;
    settings.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
    settings.lame_lambda *= stiffness;
    settings.lame_mu *= stiffness;
    TestSupport::CSilenceStdout quiet;
    CSolidEigenPipeline p(settings);
    p.BuildFromOutline(Cad::InitialBarOutline());
    EXPECT_TRUE(p.FactorIsCurrent());
    p.n_iter = 20;
    EXPECT_NE(p.SolveEigenStep(), Solid::EIGEN_STEP_FAILED);
    return p.frequency;
  };
  const double unit = pitch(1.0);
  EXPECT_NEAR(pitch(1e8) / 1e4, unit, 1e-9 * unit);
}

}  // namespace

namespace {

// The fold drag of the vertex at (15, 0) towards (-9, 60) in small steps, each
// an idle pass: the mesh moves and, on the way, flips edges (new patterns).
// Stops before the first step the mesh cannot follow; false when a pass
// needed a rebuild. flips counts the passes that reconnected.
bool FoldDrag(CSolidEigenPipeline& p, int& flips) {
  TestSupport::CSilenceStdout quiet;
  Com::CVector2D at(15, 0);
  flips = 0;
  constexpr int kSteps = 40;
  for (int step = 1; step <= kSteps; ++step) {
    const double t = static_cast<double>(step) / kSteps;
    const Com::CVector2D to(15.0 - 24.0 * t, 60.0 * t);
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    if (!TestSupport::MoveVertex(p, at, to, flags)) break;
    at = to;
    const Solid::CIdlePassReport report = p.IdlePass(flags);
    if (report.is_rebuild_needed) return false;
    if (report.is_reconnected) ++flips;
  }
  return true;
}

}  // namespace

// The six rigid modes written from the coordinates are, bit for bit, what the
// rigid-mode fields' expressions give at the moved nodes (then scaled as the
// system is): linear and 10-node tetrahedra (corner and edge nodes), after a
// drag that moved and reconnected the mesh.
TEST(RigidModes, FromTheCoordinatesAreTheFieldExpressions) {
  for (const CPipelineSettings& settings : {CPipelineSettings(), Solid::AccuracySettings()}) {
    SCOPED_TRACE(settings.element_order);
    std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar(settings);
    int flips = 0;
    ASSERT_TRUE(FoldDrag(*p, flips));
    EXPECT_GT(flips, 0);
    {
      TestSupport::CSilenceStdout quiet;
      ASSERT_TRUE(p->SetValueLinearSystem());  // the solves orthonormalise the modes in place
    }
    LsSol::CLinearSystem& system = p->ls.SolverSystem();
    p->world.ReevaluateFieldValues(0.0);                  // the expressions at the moved nodes
    constexpr int kScratch = LsSol::kIdFirstFactorRigid;  // free between factorisations
    for (int i = 0; i < Solid::kRigidModeCount; ++i) {
      ASSERT_TRUE(p->ls.LoadVectorFromField(kScratch, p->id_field_rigid[i], p->world, Fem::Field::VALUE));
      p->ls.DivideByMassDiagonal(kScratch);
      for (int iseg = 0; iseg < system.SegmentCount(); ++iseg) {
        const MatVec::CVector_Blk& expected = system.Vector(kScratch, iseg);
        const MatVec::CVector_Blk& direct = system.Vector(Solid::kFirstRigidVectorId + i, iseg);
        ASSERT_EQ(expected.Size(), direct.Size());
        for (int k = 0; k < expected.Size(); ++k) ASSERT_EQ(expected[k], direct[k]) << i << " " << iseg << " " << k;
      }
    }
  }
}

// Assembly through the slot maps kept from pass to pass gives, bit for bit,
// the matrix of a plain assembly, also after new patterns (edge flips) made
// the maps be built again.
TEST(AssemblySlots, KeptMapsAssembleThePlainMatrix) {
  for (const CPipelineSettings& settings : {CPipelineSettings(), Solid::AccuracySettings()}) {
    SCOPED_TRACE(settings.element_order);
    std::unique_ptr<CSolidEigenPipeline> p = BuildInitialBar(settings);
    int flips = 0;
    ASSERT_TRUE(FoldDrag(*p, flips));
    EXPECT_GT(flips, 0);
    EXPECT_FALSE(p->workspace.slots.IsEmpty());
    const LsSol::CLinearSystem& system = p->ls.SolverSystem();
    std::vector<double> kept;
    const auto values = [&system](std::vector<double>& out) {
      out.clear();
      for (int s = 0; s < system.SegmentCount(); ++s) {
        for (int t = 0; t < system.SegmentCount(); ++t) {
          const MatVec::CMat_BlkCrs* m = s == t ? system.DiagonalMatrixPtr(s) : system.OffDiagonalMatrixPtr(s, t);
          if (m == nullptr) continue;
          out.insert(out.end(), m->Val(), m->Val() + m->NCrs() * 9);
        }
        const MatVec::CMatDia_BlkCrs* d = system.DiagonalMatrixPtr(s);
        out.insert(out.end(), d->DiaVal(), d->DiaVal() + d->NBlkRow() * 9);
      }
    };
    TestSupport::CSilenceStdout quiet;
    ASSERT_TRUE(p->SetValueLinearSystem());
    values(kept);
    ASSERT_TRUE(Solid::SetValueLinearSystem(p->ls, p->world, p->id_field_mode, p->deflation_ids, p->shift,
                                            settings.lame_lambda, settings.lame_mu, settings.density, nullptr));
    std::vector<double> plain;
    values(plain);
    ASSERT_EQ(kept.size(), plain.size());
    for (size_t k = 0; k < kept.size(); ++k) ASSERT_EQ(kept[k], plain[k]) << k;
  }
}
