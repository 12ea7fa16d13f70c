/*
 * Translates the tool's options into the settings of the mode solve. Mesh, mass, material and
 * preconditioner are filled in first from the options; a profile then overrides some of them, so
 * its block has to stay last.
 */
#include "app/solve/ModeSolveSettings.h"

#include <algorithm>

#include "analysis/solid/ProfilePartials.h"
#include "tuning/GrainDirection.h"

namespace Solve {

Solid::CModeSolveSettings ModeSolveSettingsFor(const SolveOptions& options,
                                               const std::vector<Com::CVector2D>& outline) {
  Solid::CModeSolveSettings settings;
  Solid::CPipelineSettings& pipeline = settings.pipeline;
  pipeline.elem_length = options.element_length;
  pipeline.height = options.thickness;
  pipeline.layer_length = options.layer_length;
  pipeline.element_order = options.order;
  // A profile keeps the window's profile mesh (Solid::ProfileSettings), so that
  // a saved profile solves to what the window showed.
  if (options.order == 2 && !options.profile) {
    pipeline.is_graded = OrderTwoSettings(options).is_graded;
    pipeline.grading = OrderTwoSettings(options).grading;
  }
  pipeline.mass = options.mass == MassKind::kLumped ? Solid::MASS_LUMPED : Solid::MASS_CONSISTENT;
  Tuning::AssemblyLame(options.units, pipeline.lame_lambda, pipeline.lame_mu);
  pipeline.density = Tuning::AssemblyDensity(options.units);
  // The grain defaults to the x axis; a non-empty outline replaces it before the elasticity is
  // computed, which depends on the direction.
  double grain_x = 1.0, grain_y = 0.0;
  if (!outline.empty()) Tuning::GrainDirection(outline, grain_x, grain_y);
  Tuning::Elasticity elasticity{};
  // The pipeline receives an elasticity only when AssemblyElasticity returns true; otherwise it
  // keeps its initial one beside the Lame constants set above.
  if (Tuning::AssemblyElasticity(options.units, grain_x, grain_y, elasticity, options.profile))
    pipeline.elasticity.assign(elasticity.begin(), elasticity.end());
  pipeline.preconditioner =
      options.solver == SolverKind::kIlu ? Solid::PRECONDITIONER_ILU : Solid::PRECONDITIONER_CHOLESKY;
  Solid::SetSettledSolveTolerances(pipeline);
  settings.modes = options.modes;
  // Replaces the mass and mode count assigned above: a profile ignores options.mass, and a request
  // for fewer than kProfileFirstModes modes is raised to that number.
  if (options.profile) {
    pipeline.mass = Solid::MASS_CONSISTENT;
    settings.modes = std::max(options.modes, Solid::kProfileFirstModes);
  }
  return settings;
}

}  // namespace Solve
