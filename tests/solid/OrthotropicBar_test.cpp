#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/ModeType.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/TimoshenkoBeam.h"
#include "tuning/NoteFrequency.h"
#include "tuning/SolveUnits.h"

// A uniform wooden blank, 400 x 50 x 20 mm, density 1000 kg/m^3, E_L 18 GPa
// with the ratios of a dense hardwood, quarter-sawn: its bending and torsion
// modes on 10-node tetrahedra against an independent beam estimate and
// against a finer mesh of the same solver.

namespace {

constexpr double kLength = 400.0, kWidth = 50.0, kThickness = 20.0;  // mm

struct CBlankModes {
  std::vector<double> bending;  // bending 1, 2, 3
  double torsion = 0.0;         // torsion 1
};

CBlankModes SolveBlank(const Tuning::Units& units, double element_length, double layer_length) {
  Solid::CModeSolveSettings settings;
  settings.pipeline.elem_length = element_length;
  settings.pipeline.height = kThickness;
  settings.pipeline.layer_length = layer_length;
  settings.pipeline.element_order = 2;
  settings.pipeline.preconditioner = Solid::PRECONDITIONER_CHOLESKY;
  settings.pipeline.iteration = {1e-10, 5000};
  settings.pipeline.exact_iteration = {1e-10, 100};
  Tuning::AssemblyLame(units, settings.pipeline.lame_lambda, settings.pipeline.lame_mu);
  settings.pipeline.density = Tuning::AssemblyDensity(units);
  Tuning::Elasticity d{};
  EXPECT_TRUE(Tuning::AssemblyElasticity(units, 1.0, 0.0, d));
  settings.pipeline.elasticity.assign(d.begin(), d.end());
  settings.modes = 8;
  const std::vector<Com::CVector2D> outline = {{0, 0}, {kLength, 0}, {kLength, kWidth}, {0, kWidth}};
  Solid::ModeSolveResult result;
  std::string error;
  {
    TestSupport::CSilenceStdout quiet;
    EXPECT_TRUE(Solid::SolveModes(outline, settings, result, error, false)) << error;
  }
  CBlankModes modes;
  const std::vector<Solid::CModeType> types = Solid::ClassifyModes(result.mesh, result.shapes);
  for (std::size_t i = 0; i < types.size(); ++i) {
    const double f = Tuning::FrequencyOfEigenvalue(result.eigenvalues[i], units);
    if (types[i].kind == Solid::MODE_BENDING && modes.bending.size() < 3) modes.bending.push_back(f);
    if (types[i].kind == Solid::MODE_TORSION && modes.torsion == 0.0) modes.torsion = f;
  }
  EXPECT_EQ(modes.bending.size(), 3u);
  EXPECT_GT(modes.torsion, 0.0);
  modes.bending.resize(3, 0.0);
  return modes;
}

TEST(OrthotropicBar, UniformBlankConvergesToTheBeamAndToAFinerMesh) {
  Tuning::Units units{Tuning::LengthUnit::kMillimetre, {}};
  ASSERT_TRUE(Tuning::MaterialPreset("hardwood", units.material));
  const Tuning::OrthotropicConstants& wood = units.material.wood;
  // Quarter-sawn: the bending shears the plane of the length and R.
  const std::vector<double> beam = TestSupport::TimoshenkoFreeFreeFrequencies(
      {kLength * 1e-3, kWidth * 1e-3, kThickness * 1e-3, wood.e_l, wood.g_lr, units.material.density}, 3);
  const CBlankModes coarse = SolveBlank(units, 12.0, 10.0);
  const CBlankModes fine = SolveBlank(units, 8.0, 5.0);
  // Measured outside with a general-purpose code, converged.
  const double outside_bending[3] = {531.199, 1381.827, 2508.459};
  const double outside_torsion = 852.342;
  for (int k = 0; k < 3; ++k) {
    std::printf(
        "bending %d: coarse %.3f  fine %.3f  beam %.3f  outside %.3f Hz; fine %+.2f cents from the beam, "
        "%+.2f from outside, coarse %+.2f from fine\n",
        k + 1, coarse.bending[k], fine.bending[k], beam[k], outside_bending[k],
        Tuning::CentsAbove(fine.bending[k], beam[k]), Tuning::CentsAbove(fine.bending[k], outside_bending[k]),
        Tuning::CentsAbove(coarse.bending[k], fine.bending[k]));
    // The beam is within 0.6 / 1.9 / 3.5 cents of the converged solid, and
    // these meshes within about 1 / 1.5 / 2.5 cents of it.
    EXPECT_LT(std::fabs(Tuning::CentsAbove(fine.bending[k], beam[k])), 3.0) << "bending " << k + 1;
    EXPECT_LT(std::fabs(Tuning::CentsAbove(fine.bending[k], outside_bending[k])), 3.0) << "bending " << k + 1;
    EXPECT_LT(std::fabs(Tuning::CentsAbove(coarse.bending[k], fine.bending[k])), 2.0) << "bending " << k + 1;
  }
  std::printf(
      "torsion 1: coarse %.3f  fine %.3f  outside %.3f Hz; fine %+.2f cents from outside, coarse %+.2f from "
      "fine\n",
      coarse.torsion, fine.torsion, outside_torsion, Tuning::CentsAbove(fine.torsion, outside_torsion),
      Tuning::CentsAbove(coarse.torsion, fine.torsion));
  // Torsion converges slowly, from below on these meshes (HRZ-lumped mass),
  // towards the outside figure; much finer meshes come within about 4 cents.
  EXPECT_LT(coarse.torsion, fine.torsion);
  EXPECT_LT(fine.torsion, outside_torsion);
  EXPECT_LT(std::fabs(Tuning::CentsAbove(fine.torsion, outside_torsion)), 12.0);
}

}  // namespace
