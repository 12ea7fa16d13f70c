// The side-profile analysis: the uniform 400 x 20 x 50 bar's three
// vertical-bending partials against the converged solid, what cutting an
// arch does to them, and the choice of partials and flagged side modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/solid/DiscretisationError.h"
#include "analysis/solid/ProfilePartials.h"
#include "analysis/solid/SolidEigenSolve.h"
#include "cad/BarProfile.h"
#include "tests/support/SilenceStdout.h"
#include "tuning/PartialTargets.h"
#include "tuning/SolveUnits.h"

namespace {

using Solid::CModeType;
using Solid::CProfilePartials;

// The uniform bar's partials converged: 10-node tetrahedra with consistent
// mass fall monotonically onto them as the mesh is refined (element length
// in the profile, layers across the width; frequencies in model hertz):
//   10,  4 layers    12987 unknowns   364.8596   991.1334   1903.3222  (the profile mesh)
//    5,  8 layers    73899            364.8246   990.7967   1901.9809
//    5, 12 layers   108675            364.8235   990.7857   1901.9399
//    3,  8 layers   191097            364.8217   990.7666   1901.8661
//  2.5,  8 layers   273819            364.8214   990.7639   1901.8540
//  2.5, 12 layers   402675            364.8205   990.7558   1901.8234
// The converged values take off the rest of both refinements, extrapolated
// from their last steps as errors of the fourth power of the element size
// (0.0005 / 0.0045 / 0.019 Hz, under 0.02 cents).
constexpr double kConvergedPartial[3] = {364.8200, 990.7513, 1901.805};
constexpr double kAccuracyCents = 2.0;

double Cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

// A profile's modes and partials (marimba targets), solved once per name.
struct SolvedProfile {
  Solid::ModeSolveResult result;
  std::vector<CModeType> types;
  std::vector<double> frequencies;
  CProfilePartials partials;
};

const SolvedProfile& Solve(const std::string& name, const std::vector<Com::CVector2D>& outline) {
  static std::map<std::string, SolvedProfile> solved;
  const auto found = solved.find(name);
  if (found != solved.end()) return found->second;
  SolvedProfile& s = solved[name];
  Solid::CModeSolveSettings settings;
  settings.pipeline = Solid::ProfileSettings(Cad::kInitialProfileWidth);
  settings.modes = Solid::kProfileFirstModes;
  std::string error;
  TestSupport::CSilenceStdout quiet;
  EXPECT_TRUE(Solid::SolveProfileModes(outline, settings, s.result, s.types, error)) << name << ": " << error;
  for (double lambda : s.result.eigenvalues)
    s.frequencies.push_back(Tuning::FrequencyOfEigenvalue(lambda, Tuning::Units()));
  s.partials = Solid::FindProfilePartials(s.frequencies, s.types, {1.0, 4.0, 10.0});
  return s;
}

// The initial profile with its bottom vertices (1..9) raised to heights y(x).
std::vector<Com::CVector2D> CutBottom(const std::function<double(double)>& y) {
  std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  for (int i = 1; i <= Cad::kInitialProfileBottomVertices; ++i) outline[i].y = y(outline[i].x);
  return outline;
}

// An arch of `depth` at the middle over the middle 240 of the bar (vertices
// 3..7 raised, parabolic).
std::vector<Com::CVector2D> MiddleArch(double depth) {
  return CutBottom([depth](double x) { return std::fabs(x) < 120.0 ? depth * (1.0 - x * x / (120.0 * 120.0)) : 0.0; });
}

// The initial profile with 8 cut off the bottom of its last 40 at both ends.
std::vector<Com::CVector2D> EndsCut() {
  std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  for (int i : {0, 1, 9, 10}) outline[i].y = 8.0;
  return outline;
}

// How much of mode `mode`'s vertical motion is antisymmetric about the middle
// (0: symmetric, 1: antisymmetric): the vertical displacement averaged over
// 20 slices along the bar, compared with its mirror image.
double AntisymmetricShare(const SolvedProfile& s, int mode) {
  constexpr int kSlices = 20;
  double sum[kSlices] = {}, count[kSlices] = {};
  const Solid::SolidMesh& mesh = s.result.mesh;
  const std::vector<double>& u = s.result.shapes[static_cast<std::size_t>(mode - 1)].displacement;
  for (long n = 0; n < mesh.NodeCount(); ++n) {
    const double x = mesh.coords[static_cast<std::size_t>(3 * n)];
    const int slice = std::min(kSlices - 1, static_cast<int>((x + 200.0) / 400.0 * kSlices));
    sum[slice] += u[static_cast<std::size_t>(3 * n + 1)];
    count[slice] += 1.0;
  }
  double symmetric = 0.0, antisymmetric = 0.0;
  for (int i = 0; i < kSlices; ++i) {
    const double a = sum[i] / count[i], b = sum[kSlices - 1 - i] / count[kSlices - 1 - i];
    symmetric += (a + b) * (a + b);
    antisymmetric += (a - b) * (a - b);
  }
  return antisymmetric / (symmetric + antisymmetric);
}

TEST(ProfileAccuracy, UniformBarPartialsWithinTwoCentsOfTheConvergedSolid) {
  const SolvedProfile& s = Solve("uniform", Cad::InitialProfileOutline());
  ASSERT_TRUE(s.partials.IsComplete());
  for (int k = 0; k < 3; ++k) {
    const Solid::CPartial& partial = s.partials.partials[static_cast<std::size_t>(k)];
    const double cents = Cents(partial.frequency, kConvergedPartial[k]);
    std::printf("vertical bending %d: %.4f Hz, converged %.4f Hz: %+.2f cents (target within %.0f)\n", k + 1,
                partial.frequency, kConvergedPartial[k], cents, kAccuracyCents);
    EXPECT_LT(std::fabs(cents), kAccuracyCents) << "partial " << k + 1;
    // Consistent mass: every frequency lies above the converged one.
    EXPECT_GT(partial.frequency, kConvergedPartial[k]) << "partial " << k + 1;
    EXPECT_EQ(k + 2, partial.nodal_lines);
    // Where the bar is supported (partial 1) and drilled: the nodal lines of
    // the free-free beam, 0.2242 L, 0.1321 L and 0.0944 L from the ends for the
    // outermost (thin-beam theory; within a hundredth of the length).
    const std::vector<double> lines =
        Solid::NodalLinePositions(s.result.mesh,
                                  s.result.shapes[static_cast<std::size_t>(partial.mode - 1)].displacement);
    ASSERT_EQ(static_cast<std::size_t>(k + 2), lines.size());
    const double outer[3] = {0.2242, 0.1321, 0.0944};
    EXPECT_NEAR(-200.0 + 400.0 * outer[k], lines.front(), 4.0);
    EXPECT_NEAR(200.0 - 400.0 * outer[k], lines.back(), 4.0);
  }
  EXPECT_NEAR(2.716, s.partials.partials[1].ratio, 0.003);
  EXPECT_NEAR(5.213, s.partials.partials[2].ratio, 0.005);
  // Below the third partial: the first lateral and the first torsion mode,
  // none close enough to a partial to be flagged.
  std::vector<std::string> side;
  for (const Solid::CSideMode& m : s.partials.side_modes) side.push_back(m.label);
  EXPECT_EQ((std::vector<std::string>{"lateral 1", "torsion 1"}), side);
  EXPECT_FALSE(s.partials.HasFlag());
}

// What a maker's cut does, each case a pair of profiles (before, after).
// The arch 10 deep's partials on much finer meshes of our own solver:
//   10,   4 layers    10503 unknowns   188.3184   688.0242   1502.2017  (the profile mesh)
//    5,   4 layers    32643            188.0899   686.9062   1499.1081
//    5,   8 layers    61659            188.0517   686.6985   1498.5441
//    3,   6 layers   121641            188.0412   686.6440   1498.4020
//  2.5,   8 layers   225879            188.0301   686.5906   1498.2183
// The finest is still above the converged solid (by about 0.1 cent), so the
// errors measured against it are a little smaller than the true ones.
constexpr double kFineArchPartial[3] = {188.0301, 686.5906, 1498.2183};

// The error bar of each partial, from the companion mesh at the profile's
// rate, holds the error against the converged (uniform) or finest (arch)
// solid, and stays within a few times it.
TEST(ProfileAccuracy, ErrorBarsHoldTheTrueErrors) {
  struct Case {
    const char* name;
    std::vector<Com::CVector2D> outline;
    const double* reference;
  };
  const Case cases[] = {{"uniform", Cad::InitialProfileOutline(), kConvergedPartial},
                        {"arch 10", MiddleArch(10.0), kFineArchPartial}};
  for (const Case& c : cases) {
    const SolvedProfile& s = Solve(c.name, c.outline);
    ASSERT_TRUE(s.partials.IsComplete()) << c.name;
    Solid::CModeSolveSettings settings;
    settings.pipeline = Solid::ProfileSettings(Cad::kInitialProfileWidth);
    settings.modes = static_cast<int>(s.result.eigenvalues.size());
    std::vector<double> bars;
    std::string error;
    {
      TestSupport::CSilenceStdout quiet;
      ASSERT_TRUE(Solid::EstimateErrorBars(c.outline, settings, s.result, bars, error, Solid::kProfileConvergenceRate))
          << c.name << ": " << error;
    }
    for (int k = 0; k < 3; ++k) {
      const Solid::CPartial& partial = s.partials.partials[static_cast<std::size_t>(k)];
      const double bar = bars[static_cast<std::size_t>(partial.mode - 1)];
      const double cents = Cents(partial.frequency, c.reference[k]);
      std::printf("%s, partial %d: %+.2f cents, error bar %.2f\n", c.name, k + 1, cents, bar);
      EXPECT_GE(bar, cents) << c.name << ", partial " << k + 1;
      EXPECT_LT(bar, 8.0 * cents + 1.0) << c.name << ", partial " << k + 1;
    }
  }
}

TEST(ProfilePhysics, CutsMoveThePartialsAsOnARealBar) {
  struct NamedProfile {
    const char* name;
    std::vector<Com::CVector2D> outline;
  };
  struct Case {
    const char* what;
    NamedProfile before, after;
    std::function<void(const CProfilePartials&, const CProfilePartials&)> check;
  };
  const NamedProfile uniform{"uniform", Cad::InitialProfileOutline()};
  const NamedProfile arch6{"arch 6", MiddleArch(6.0)};
  const NamedProfile arch10{"arch 10", MiddleArch(10.0)};
  const NamedProfile ends_cut{"ends cut", EndsCut()};
  // How far partial k fell from before to after, relative.
  const auto fall = [](const CProfilePartials& b, const CProfilePartials& a, int k) {
    const std::size_t i = static_cast<std::size_t>(k);
    return 1.0 - a.partials[i].frequency / b.partials[i].frequency;
  };
  const Case cases[] = {
      {"deepening the middle of the arch lowers f1 more than f2 and f3", arch6, arch10,
       [&](const CProfilePartials& b, const CProfilePartials& a) {
         EXPECT_GT(fall(b, a, 0), 0.0);
         EXPECT_GT(fall(b, a, 0), fall(b, a, 1));
         EXPECT_GT(fall(b, a, 0), fall(b, a, 2));
         EXPECT_GT(a.partials[1].ratio, b.partials[1].ratio);
         EXPECT_GT(a.partials[2].ratio, b.partials[2].ratio);
       }},
      {"cutting an arch into the uniform bar lowers f1 and raises both ratios", uniform, arch6,
       [&](const CProfilePartials& b, const CProfilePartials& a) {
         EXPECT_GT(fall(b, a, 0), 0.0);
         EXPECT_GT(a.partials[1].ratio, b.partials[1].ratio);
         EXPECT_GT(a.partials[2].ratio, b.partials[2].ratio);
       }},
      {"removing material near the ends raises f1", uniform, ends_cut,
       [&](const CProfilePartials& b, const CProfilePartials& a) { EXPECT_LT(fall(b, a, 0), 0.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SolvedProfile& before = Solve(c.before.name, c.before.outline);
    const SolvedProfile& after = Solve(c.after.name, c.after.outline);
    ASSERT_TRUE(before.partials.IsComplete());
    ASSERT_TRUE(after.partials.IsComplete());
    for (int k = 0; k < 3; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      std::printf("%s -> %s: partial %d %.4f -> %.4f Hz, ratio %.4f -> %.4f\n", c.before.name, c.after.name, k + 1,
                  before.partials.partials[i].frequency, after.partials.partials[i].frequency,
                  before.partials.partials[i].ratio, after.partials.partials[i].ratio);
    }
    c.check(before.partials, after.partials);
  }
}

// A symmetric arch has symmetric partials 1 and 3 and an antisymmetric
// partial 2, as the uniform bar has.
TEST(ProfilePhysics, SymmetricArchKeepsThePartialsSymmetric) {
  for (const auto& profile :
       {std::make_pair("uniform", Cad::InitialProfileOutline()), std::make_pair("arch 10", MiddleArch(10.0))}) {
    SCOPED_TRACE(profile.first);
    const SolvedProfile& s = Solve(profile.first, profile.second);
    ASSERT_TRUE(s.partials.IsComplete());
    const double share[3] = {AntisymmetricShare(s, s.partials.partials[0].mode),
                             AntisymmetricShare(s, s.partials.partials[1].mode),
                             AntisymmetricShare(s, s.partials.partials[2].mode)};
    EXPECT_LT(share[0], 1e-3);
    EXPECT_GT(share[1], 1.0 - 1e-3);
    EXPECT_LT(share[2], 1e-3);
  }
}

// The choice of partials and flags on made-up modes.
TEST(ProfilePartials, PartialsAndSideModesByKind) {
  const auto type = [](Solid::EModeKind kind, int index) {
    CModeType t;
    t.kind = kind;
    t.index = index;
    t.nodal_lines = kind == Solid::MODE_INPLANE_BENDING ? index + 1 : index;
    return t;
  };
  const std::vector<CModeType> types = {type(Solid::MODE_INPLANE_BENDING, 1), type(Solid::MODE_BENDING, 1),
                                        type(Solid::MODE_INPLANE_BENDING, 2), type(Solid::MODE_TORSION, 1),
                                        type(Solid::MODE_UNCLASSIFIED, 0),    type(Solid::MODE_INPLANE_BENDING, 3),
                                        type(Solid::MODE_TORSION, 2),         type(Solid::MODE_INPLANE_BENDING, 4)};
  struct Case {
    const char* name;
    std::vector<double> frequencies, targets;
    std::vector<int> near;  // near_partial of each side mode
  };
  const Case cases[] = {
      // lateral 1 2.9 % below partial 2, torsion 1 1 % below partial 3
      {"marimba: both flagged", {100, 388.4, 400, 990, 995, 1000, 1100, 2000}, {1, 4, 10}, {2, 3}},
      // 3.1 % off is not flagged
      {"just outside 3 %", {100, 387.6, 400, 969, 995, 1000, 1100, 2000}, {1, 4, 10}, {0, 0}},
      // the vibraphone tunes two partials: near the third is not a flag
      {"vibraphone: partial 3 untuned", {100, 388.4, 400, 990, 995, 1000, 1100, 2000}, {1, 4}, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CProfilePartials p = Solid::FindProfilePartials(c.frequencies, types, c.targets);
    ASSERT_TRUE(p.IsComplete());
    EXPECT_EQ(1, p.partials[0].mode);
    EXPECT_EQ(3, p.partials[1].mode);
    EXPECT_EQ(6, p.partials[2].mode);
    EXPECT_DOUBLE_EQ(4.0, p.partials[1].ratio);
    EXPECT_NEAR(0.0, p.partials[1].cents, 1e-9);
    if (c.targets.size() == 3) {
      EXPECT_NEAR(0.0, p.partials[2].cents, 1e-9);
    }
    ASSERT_EQ(2u, p.side_modes.size());  // the unclassified mode and those above partial 3 are not side modes
    EXPECT_EQ("lateral 1", p.side_modes[0].label);
    EXPECT_EQ("torsion 1", p.side_modes[1].label);
    EXPECT_EQ(c.near, (std::vector<int>{p.side_modes[0].near_partial, p.side_modes[1].near_partial}));
    EXPECT_EQ(c.targets.size() < 3, std::isnan(p.partials[2].cents));
  }
  // Fewer than three vertical-bending modes: what there is, side modes below the last.
  const CProfilePartials two = Solid::FindProfilePartials({100, 390, 400}, types, {1, 4, 10});
  EXPECT_FALSE(two.IsComplete());
  ASSERT_EQ(1u, two.side_modes.size());
  EXPECT_EQ(2, two.side_modes[0].near_partial);
}

}  // namespace
