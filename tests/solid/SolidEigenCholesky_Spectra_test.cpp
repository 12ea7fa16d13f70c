#include "analysis/solid/SolidEigenPipeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/BarFixture.h"
#include "tests/support/ShiftInvertReference.h"
#include "tests/support/SolidReference.h"

namespace {

// At the finer element lengths, where the pipeline chooses the exact factor
// by itself, the published pitch is the shift-invert Lanczos eigenvalue of the
// same K and M to 1e-8.
TEST(CholeskyOnTheBar, SettlesOnTheShiftInvertEigenvalue) {
  for (double elem_length : {5.0, 2.5}) {
    SCOPED_TRACE("element length " + std::to_string(elem_length));
    Solid::CPipelineSettings settings;
    settings.elem_length = elem_length;
    ASSERT_TRUE(Solid::UsesCholesky(settings));
    std::unique_ptr<Solid::CSolidEigenPipeline> p = TestSupport::BuildInitialBar(settings);
    const double reference_hz = TestSupport::FrequencyOf(
        TestSupport::SpectraLowestElastic(TestSupport::StandardForm(TestSupport::AssembleRawProblem(*p)), 1e-12));
    ASSERT_GT(TestSupport::SettleFrequency(*p, 1e-11), 0);
    EXPECT_NEAR(p->frequency / reference_hz, 1.0, 1e-8);
  }
}

}  // namespace
