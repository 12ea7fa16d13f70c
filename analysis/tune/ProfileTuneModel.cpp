#include "analysis/tune/ProfileTuneModel.h"

#include <algorithm>
#include <cmath>

#include "analysis/solid/ModeSensitivity.h"
#include "analysis/solid/ProfilePartials.h"
#include "cad/Cad2D.h"
#include "tuning/NoteFrequency.h"
#include "tuning/PartialTargets.h"

namespace Tune {

namespace {

// The vertex move of the mesh-following differences, relative to the element
// length (as Solid::OutlineSensitivities takes it).
constexpr double kFollowStepRelative = 1e-4;

unsigned VertexAt(const Cad::CCadObj2D_Move& cad, const Com::CVector2D& p) {
  for (unsigned id : cad.ElementIds(Cad::CAD_VERTEX)) {
    const Com::CVector2D& v = cad.VertexPosition(id);
    if (v.x == p.x && v.y == p.y) return id;
  }
  return 0;
}

int VerticalBendingCount(const std::vector<Solid::CModeType>& types) {
  return static_cast<int>(std::count_if(types.begin(), types.end(), [](const Solid::CModeType& t) {
    return t.kind == Solid::MODE_INPLANE_BENDING;
  }));
}

}  // namespace

bool CProfileTunePoint::Jacobian(std::vector<std::vector<double>>& jacobian, std::string& error) {
  const std::size_t partials = partial_modes.size();
  jacobian.assign(partials, std::vector<double>(parameters->groups.size(), 0.0));
  std::vector<double> eigenvalues;
  for (int mode : partial_modes) eigenvalues.push_back(modes.eigenvalues[static_cast<std::size_t>(mode)]);
  const double step = kFollowStepRelative * pipeline->settings.elem_length;
  for (std::size_t j = 0; j < parameters->groups.size(); ++j) {
    Solid::COutlineMove move;
    for (int index : parameters->groups[j]) {
      const unsigned id = VertexAt(pipeline->cad, outline[static_cast<std::size_t>(index)]);
      if (id == 0) {
        error = "a bottom vertex is not a vertex of the CAD model";
        return false;
      }
      move.vertex_ids.push_back(id);
      move.directions.emplace_back(0.0, 1.0);
    }
    std::vector<Com::CVector3D> velocity;
    std::vector<double> derivatives;
    // A move the mesh cannot follow without flipping edges has no derivative
    // on this mesh: the parameter sits still for this step.
    if (!Solid::FollowVelocity(*pipeline, move, step, velocity) ||
        !Solid::EigenvalueDerivatives(*pipeline, eigenvalues, vectors, velocity, derivatives))
      continue;
    std::vector<double> cents(partials);
    for (std::size_t k = 0; k < partials; ++k) cents[k] = Solid::CentsPerUnit(eigenvalues[k], derivatives[k]);
    jacobian[0][j] = cents[0];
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
  point->parameters = &parameters;
  point->outline = OutlineWithValues(outline, parameters, x);
  point->pipeline = std::make_unique<Solid::CSolidEigenPipeline>(settings.pipeline);
  ++solves;
  if (!Solid::BuildBarFields(*point->pipeline, point->outline, error)) return nullptr;
  Solid::CModeSolveSettings tried = settings;
  tried.modes = modes_needed;
  std::vector<std::vector<double>> vectors;
  for (;;) {
    point->modes = Solid::ModeSolveResult();
    if (!Solid::SolvePipelineModes(*point->pipeline, tried, point->modes, error, false, &vectors)) return nullptr;
    point->types = Solid::ClassifyModes(point->modes.mesh, point->modes.shapes);
    if (VerticalBendingCount(point->types) >= static_cast<int>(ratios.size())) break;
    if (tried.modes >= Solid::kProfileMaxModes) {
      error = "vertical bending " + std::to_string(ratios.size()) + " is not among the lowest " +
              std::to_string(Solid::kProfileMaxModes) + " modes";
      return nullptr;
    }
    tried.modes = std::min(Solid::kProfileMaxModes, 2 * tried.modes);
  }
  modes_needed = tried.modes;
  for (std::size_t i = 0; i < point->types.size() && point->partial_modes.size() < ratios.size(); ++i) {
    if (point->types[i].kind != Solid::MODE_INPLANE_BENDING) continue;
    point->partial_modes.push_back(static_cast<int>(i));
    point->vectors.push_back(vectors[i]);
    point->frequencies.push_back(Tuning::FrequencyOfEigenvalue(point->modes.eigenvalues[i], units));
  }
  point->residuals.push_back(Tuning::CentsAbove(point->frequencies[0], target_hz));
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
