#include "app/solve/ModeSolveSettings.h"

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
  Tuning::AssemblyLame(options.units, pipeline.lame_lambda, pipeline.lame_mu);
  pipeline.density = Tuning::AssemblyDensity(options.units);
  double grain_x = 1.0, grain_y = 0.0;
  if (!outline.empty()) Tuning::GrainDirection(outline, grain_x, grain_y);
  Tuning::Elasticity elasticity{};
  if (Tuning::AssemblyElasticity(options.units, grain_x, grain_y, elasticity))
    pipeline.elasticity.assign(elasticity.begin(), elasticity.end());
  pipeline.preconditioner =
      options.solver == SolverKind::kIlu ? Solid::PRECONDITIONER_ILU : Solid::PRECONDITIONER_CHOLESKY;
  pipeline.iteration = {1e-10, 5000};
  pipeline.exact_iteration = {1e-10, 100};
  settings.modes = options.modes;
  return settings;
}

}  // namespace Solve
