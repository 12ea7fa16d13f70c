#include "analysis/solid/DiscretisationError.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/solid/ModeType.h"

namespace Solid {

CPipelineSettings CompanionMeshSettings(const CPipelineSettings& settings) {
  CPipelineSettings companion = settings;
  companion.elem_length = settings.elem_length * kCompanionRatio;
  companion.layer_length = std::min(settings.layer_length * kCompanionRatio, settings.height);
  return companion;
}

double ErrorBarCents(double lambda_solved, double lambda_companion, double rate) {
  if (!(lambda_solved > 0.0) || !(lambda_companion > 0.0) || !std::isfinite(lambda_solved) ||
      !std::isfinite(lambda_companion))
    return std::numeric_limits<double>::quiet_NaN();
  // A companion below the solved value breaks the upper-bound order (a mode
  // not yet in the asymptotic range): its distance still measures the error.
  const double gap = std::fabs(lambda_companion - lambda_solved) / (std::pow(kCompanionRatio, rate) - 1.0);
  // A gap beyond half the eigenvalue says the meshes are far from resolving
  // the mode: the estimate stops at half an octave below (600 cents times the
  // factor).
  const double converged = std::max(lambda_solved - gap, 0.5 * lambda_solved);
  // Frequency goes with sqrt(lambda): 1200 log2 sqrt(ratio) cents.
  return kErrorBarFactor * 600.0 * std::log2(lambda_solved / converged);
}

std::vector<double> ErrorBarsAgainst(const ModeSolveResult& solved, const ModeSolveResult& coarse, double rate) {
  std::vector<double> error_cents;
  const std::vector<CModeType> solved_types = ClassifyModes(solved.mesh, solved.shapes);
  const std::vector<CModeType> coarse_types = ClassifyModes(coarse.mesh, coarse.shapes);
  for (std::size_t i = 0; i < solved.eigenvalues.size(); ++i) {
    std::size_t match = i;
    if (i < solved_types.size() && solved_types[i].kind != MODE_UNCLASSIFIED) {
      for (std::size_t j = 0; j < coarse_types.size(); ++j) {
        if (coarse_types[j].label == solved_types[i].label) {
          match = j;
          break;
        }
      }
    }
    error_cents.push_back(match < coarse.eigenvalues.size()
                              ? ErrorBarCents(solved.eigenvalues[i], coarse.eigenvalues[match], rate)
                              : std::numeric_limits<double>::quiet_NaN());
  }
  return error_cents;
}

bool EstimateErrorBars(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings,
                       const ModeSolveResult& solved, std::vector<double>& error_cents, std::string& error,
                       double rate) {
  error_cents.clear();
  if (!UsesConsistentMass(settings.pipeline)) {
    error = "the error bar is for 10-node tetrahedra with consistent mass";
    return false;
  }
  CModeSolveSettings companion = settings;
  companion.pipeline = CompanionMeshSettings(settings.pipeline);
  ModeSolveResult coarse;
  std::string reason;
  if (!SolveModes(outline, companion, coarse, reason, false)) {
    error = "the companion mesh's solve failed: " + reason;
    return false;
  }
  error_cents = ErrorBarsAgainst(solved, coarse, rate);
  return true;
}

}  // namespace Solid
