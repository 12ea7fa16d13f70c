// The graded accuracy mesh on outlines a uniform mesh does not resolve (a
// notch's re-entrant corners, a neck): the lowest mode within 2 cents of a
// finer mesh of the same solver, where the uniform mesh of the same element
// length misses, and the error bar holds the distance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/solid/DiscretisationError.h"
#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/TestOutlines.h"

namespace {

double Cents(double lambda, double lambda_ref) { return 600.0 * std::log2(lambda / lambda_ref); }

Solid::CModeSolveSettings LowestMode(const Solid::CPipelineSettings& pipeline) {
  Solid::CModeSolveSettings settings;
  settings.pipeline = pipeline;
  settings.pipeline.iteration = {1e-10, 5000};
  settings.pipeline.exact_iteration = {1e-10, 100};
  settings.modes = 1;
  return settings;
}

double LowestEigenvalue(const std::vector<Com::CVector2D>& outline, const Solid::CModeSolveSettings& settings,
                        Solid::ModeSolveResult& result) {
  std::string error;
  TestSupport::CSilenceStdout quiet;
  EXPECT_TRUE(Solid::SolveModes(outline, settings, result, error, false)) << error;
  return result.eigenvalues.empty() ? NAN : result.eigenvalues[0];
}

// The finer mesh: three quarters of the element length, the sides and
// corners graded finer still and more slowly.
Solid::CPipelineSettings Finer() {
  Solid::CPipelineSettings settings = Solid::GradedAccuracySettings();
  settings.elem_length = 3.0;
  settings.grading.corner_ratio = 32.0;
  settings.grading.growth = 0.2;
  return settings;
}

void CheckAgainstAFinerMesh(const TestSupport::CTestOutline& outline) {
  SCOPED_TRACE(outline.name);
  Solid::ModeSolveResult graded, finer, uniform;
  const Solid::CModeSolveSettings settings = LowestMode(Solid::GradedAccuracySettings());
  const double lambda = LowestEigenvalue(outline.outer, settings, graded);
  const double reference = LowestEigenvalue(outline.outer, LowestMode(Finer()), finer);
  const double unresolved = LowestEigenvalue(outline.outer, LowestMode(Solid::ConsistentMassSettings()), uniform);
  std::vector<double> bars;
  std::string error;
  {
    TestSupport::CSilenceStdout quiet;
    ASSERT_TRUE(Solid::EstimateErrorBars(outline.outer, settings, graded, bars, error)) << error;
  }
  ASSERT_EQ(bars.size(), 1u);
  std::printf(
      "%s mode 1: graded %+.2f cents, uniform %+.2f, against the finer mesh (%ld unknowns; graded %ld), "
      "error bar %.2f\n",
      outline.name.c_str(), Cents(lambda, reference), Cents(unresolved, reference), finer.unknowns, graded.unknowns,
      bars[0]);
  EXPECT_LT(std::fabs(Cents(lambda, reference)), 2.0);
  EXPECT_GT(Cents(unresolved, reference), 2.0);  // the grading is what resolves the feature
  EXPECT_LE(Cents(lambda, reference), bars[0]);
}

TEST(GradedMesh, NotchConvergesAsThePlainBar) { CheckAgainstAFinerMesh(TestSupport::NotchedBar()); }

TEST(GradedMesh, NeckConvergesAsThePlainBar) { CheckAgainstAFinerMesh(TestSupport::NeckedBar()); }

}  // namespace
