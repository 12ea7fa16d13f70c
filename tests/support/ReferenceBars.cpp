/*
 * Supplies the reference bars and solves them under caller-chosen settings. SolveReferenceBar puts
 * the bar's material over those settings through WithMaterialOf, and CentsAbove then expresses a
 * computed frequency against its reference.
 */
#include "tests/support/ReferenceBars.h"

#include <cmath>

#include "cad/InitialBar.h"
#include "tests/support/SilenceStdout.h"

namespace TestSupport {

std::vector<CReferenceBar> ReferenceBars() {
  const Tuning::Units model{Tuning::LengthUnit::kModel, {Tuning::kModelYoung, Tuning::kModelPoisson, 1.0}};
  Tuning::Material aluminium{};
  Tuning::MaterialPreset("aluminium", aluminium);
  const Tuning::Units millimetres{Tuning::LengthUnit::kMillimetre, aluminium};
  return {
      {"initial bar 30 x 200 x 4", Cad::InitialBarOutline(), model, {294.317, 811.836, 1107.711}},
      {"aluminium 200 x 30 x 4 mm",
       {{-100.0, -15.0}, {100.0, -15.0}, {100.0, 15.0}, {-100.0, 15.0}},
       millimetres,
       {519.179, 1431.635, 1968.690}},
  };
}

// Works on its own copy, so one settings object can serve several bars.
Solid::CPipelineSettings WithMaterialOf(const CReferenceBar& bar, Solid::CPipelineSettings settings) {
  Tuning::AssemblyLame(bar.units, settings.lame_lambda, settings.lame_mu);
  settings.density = Tuning::AssemblyDensity(bar.units);
  return settings;
}

bool SolveReferenceBar(const CReferenceBar& bar, const Solid::CPipelineSettings& settings,
                       Solid::CModeSolveSettings& solve, Solid::ModeSolveResult& result, std::string& error) {
  // Replaces whatever pipeline settings solve held; the iteration limits below must come after it
  // or they would be lost.
  solve.pipeline = WithMaterialOf(bar, settings);
  solve.pipeline.iteration = {1e-10, 5000};
  solve.pipeline.exact_iteration = {1e-10, 100};
  // One mode for each entry of reference_hz.
  solve.modes = 3;
  CSilenceStdout quiet;
  return Solid::SolveModes(bar.outline, solve, result, error, false);
}

// Doubling the frequency gives 1200 cents, and a value below the reference comes out negative.
// Both arguments must be positive.
double CentsAbove(double hz, double hz_ref) { return 1200.0 * std::log2(hz / hz_ref); }

}  // namespace TestSupport
