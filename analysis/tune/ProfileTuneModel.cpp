/*
 * Evaluates one set of bottom heights by building the outline, meshing and solving it, and turning
 * the in-plane bending modes into residuals in cents. The returned point keeps its pipeline and
 * mode vectors, so Jacobian can derive the parameters' columns later without another mode solve.
 * The model carries the mode count and, with warm starts on, the last modes from one call to the
 * next, so the order of evaluations affects how each solve begins.
 */
#include "analysis/tune/ProfileTuneModel.h"

#include <algorithm>
#include <cmath>

#include "analysis/solid/CutMap.h"
#include "analysis/solid/ModeSensitivity.h"
#include "analysis/solid/ProfilePartials.h"
#include "cad/Cad2D.h"
#include "tuning/NoteFrequency.h"
#include "tuning/PartialTargets.h"

namespace Tune {

bool CProfileTunePoint::Jacobian(std::vector<std::vector<double>>& jacobian, std::string& error) {
  const std::size_t partials = partial_modes.size();
  // One row per residual, one column per parameter; the zeros remain for moves that are skipped
  // below.
  jacobian.assign(partials, std::vector<double>(parameters->groups.size(), 0.0));
  std::vector<double> eigenvalues;
  for (int mode : partial_modes) eigenvalues.push_back(modes.eigenvalues[static_cast<std::size_t>(mode)]);
  for (std::size_t j = 0; j < parameters->groups.size(); ++j) {
    Solid::COutlineMove move;
    if (!Solid::CutMoveOf(pipeline->cad, outline, parameters->groups[j], move)) {
      error = "a bottom vertex is not a vertex of the CAD model";
      return false;
    }
    // A move the mesh cannot follow without flipping edges has no derivative
    // on this mesh: the parameter sits still for this step.
    std::vector<double> cents;
    if (!Solid::MoveCentsPerUnit(*pipeline, move, eigenvalues, vectors, cents)) continue;
    jacobian[0][j] = cents[0];
    // Cents are logarithmic, so the derivative of a ratio is a difference: if a unit move raises
    // f1 by 10 cents and f2 by 25, f2 / f1 rises by 15.
    for (std::size_t k = 1; k < partials; ++k) jacobian[k][j] = cents[k] - cents[0];
  }
  return true;
}

CProfileTuneModel::CProfileTuneModel(std::vector<Com::CVector2D> outline_, CBottomParameters parameters_,
                                     const Solid::CModeSolveSettings& settings_, const Tuning::Units& units_,
                                     double target_hz_, std::vector<double> ratios_)
    : outline(std::move(outline_)),
      parameters(std::move(parameters_)),
      settings(settings_),
      units(units_),
      target_hz(target_hz_),
      ratios(std::move(ratios_)),
      modes_needed(std::max(settings_.modes, Solid::kProfileFirstModes)) {}

std::unique_ptr<CTunePoint> CProfileTuneModel::Evaluate(const std::vector<double>& x, std::string& error) {
  return EvaluateProfile(x, error);
}

std::unique_ptr<CProfileTunePoint> CProfileTuneModel::EvaluateProfile(const std::vector<double>& x,
                                                                      std::string& error) {
  auto point = std::make_unique<CProfileTunePoint>();
  // Borrowed, not copied: the model has to outlive the points it returns while their Jacobian is
  // used.
  point->parameters = &parameters;
  point->outline = OutlineWithValues(outline, parameters, x);
  point->pipeline = std::make_unique<Solid::CSolidEigenPipeline>(settings.pipeline);
  ++solves;
  if (!Solid::BuildBarFields(*point->pipeline, point->outline, error)) return nullptr;
  Solid::CModeSolveSettings tried = settings;
  tried.modes = modes_needed;
  if (warm_start && !last_modes.IsEmpty()) tried.start = &last_modes;
  std::vector<std::vector<double>> vectors;
  const auto solve = [&]() {
    const bool solved = Solid::SolveProfilePipelineModes(*point->pipeline, tried, static_cast<int>(ratios.size()),
                                                         point->modes, point->types, error, &vectors);
    // Added before the result is looked at, so failed attempts and the second try count too.
    block_steps += point->modes.block_steps;
    vector_solves += point->modes.steps;
    return solved;
  };
  bool solved = solve();
  // A start that the iteration could not use to the end never fails the
  // point: it is solved again from the pseudo-random start.
  if (!solved && tried.start != nullptr && !point->modes.out_of_time) {
    tried.start = nullptr;
    solved = solve();
  }
  if (!solved) return nullptr;
  if (point->modes.warm_started) ++warm_starts;
  // The count reached here becomes the next point's first request.
  modes_needed = static_cast<int>(point->modes.eigenvalues.size());
  if (warm_start) last_modes = Solid::ModeStartOf(point->modes.mesh, vectors);
  // Takes the first in-plane bending modes in mode order until there is one per ratio: with types
  // bending, other, bending and two ratios, partial_modes becomes 0, 2.
  for (std::size_t i = 0; i < point->types.size() && point->partial_modes.size() < ratios.size(); ++i) {
    if (point->types[i].kind != Solid::MODE_INPLANE_BENDING) continue;
    point->partial_modes.push_back(static_cast<int>(i));
    point->vectors.push_back(vectors[i]);
    point->frequencies.push_back(Tuning::FrequencyOfEigenvalue(point->modes.eigenvalues[i], units));
  }
  point->residuals.push_back(Tuning::CentsAbove(point->frequencies[0], target_hz));
  // ratios[0] is skipped because f1 is held to target_hz instead; f1 200 and f2 780 are compared
  // as 3.9 against ratios[1].
  for (std::size_t k = 1; k < ratios.size(); ++k)
    point->residuals.push_back(Tuning::RatioCents(point->frequencies[k] / point->frequencies[0], ratios[k]));
  for (double r : point->residuals) {
    if (!std::isfinite(r)) {
      error = "a partial has no positive frequency";
      return nullptr;
    }
  }
  return point;
}

}  // namespace Tune
