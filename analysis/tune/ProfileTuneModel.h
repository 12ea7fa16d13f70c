#ifndef TARNWICK_ANALYSIS_TUNE_PROFILETUNEMODEL_H
#define TARNWICK_ANALYSIS_TUNE_PROFILETUNEMODEL_H

#include <memory>
#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/ModeType.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "analysis/tune/BottomParameters.h"
#include "analysis/tune/TuneLoop.h"
#include "com/Vector2D.h"
#include "tuning/SolveUnits.h"

// The side profile as the tuner sees it: parameter values (bottom heights,
// BottomParameters) -> the profile -> its solid's modes (the profile
// analysis's own mesh, elements and mass, Solid::ProfileSettings) -> the
// residuals in cents:
//   f1 above the target frequency, then each ratio f_k / f1 above its target.
// The Jacobian comes from the mode shapes (Solid::EigenvalueDerivatives,
// nodes moving as the mesh follows the vertices upward), so that one solve
// per point gives every parameter's derivative.
//
// Each point is meshed afresh from its profile: the mesh of a profile is the
// one tarnwick-solve --profile and the window solve, so that the tuned
// numbers are theirs. The mode solve therefore cannot start from the last
// point's modes (their unknowns are another mesh's); what carries over is how
// many modes it took to reach vertical bending 3.

namespace Tune {

class CProfileTunePoint : public CTunePoint {
 public:
  std::vector<Com::CVector2D> outline;
  std::vector<double> frequencies;  // f1, f2, f3 in hertz of the units (model hertz for the model's)
  Solid::ModeSolveResult modes;     // every solved mode
  std::vector<Solid::CModeType> types;
  std::vector<int> partial_modes;  // 0-based indices of the partials among modes

  bool Jacobian(std::vector<std::vector<double>>& jacobian, std::string& error) override;

 private:
  friend class CProfileTuneModel;
  std::unique_ptr<Solid::CSolidEigenPipeline> pipeline;
  std::vector<std::vector<double>> vectors;  // of the partials
  const CBottomParameters* parameters = nullptr;
};

class CProfileTuneModel : public CTuneModel {
 public:
  // ratios: 1 then one or two targets; target_hz in the units' hertz.
  CProfileTuneModel(std::vector<Com::CVector2D> outline, CBottomParameters parameters,
                    const Solid::CModeSolveSettings& settings, const Tuning::Units& units, double target_hz,
                    std::vector<double> ratios);

  std::unique_ptr<CTunePoint> Evaluate(const std::vector<double>& x, std::string& error) override;

  // The same as Evaluate, typed.
  std::unique_ptr<CProfileTunePoint> EvaluateProfile(const std::vector<double>& x, std::string& error);

  int Solves() const { return solves; }

 private:
  std::vector<Com::CVector2D> outline;
  CBottomParameters parameters;
  Solid::CModeSolveSettings settings;
  Tuning::Units units;
  double target_hz;
  std::vector<double> ratios;
  int modes_needed;
  int solves = 0;
};

}  // namespace Tune

#endif
