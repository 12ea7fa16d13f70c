#ifndef TARNWICK_ANALYSIS_TUNE_PROFILETUNEMODEL_H
#define TARNWICK_ANALYSIS_TUNE_PROFILETUNEMODEL_H

#include <memory>
#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/ModeTransfer.h"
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
// numbers are theirs. What carries over from the last solved point is how
// many modes it took to reach vertical bending 3 and, unless turned off, its
// modes: carried onto the new mesh's nodes (Solid::TransferModeStart), they
// start the mode iteration there (a warm start), which then converges to the
// same settle rule as from the pseudo-random start, so that the eigenvalues
// agree with a cold solve's to that tolerance (1e-9 relative).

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

  // Whether points start from the last solved point's modes (on by default).
  void SetWarmStart(bool on) { warm_start = on; }

  int Solves() const { return solves; }
  long BlockSteps() const { return block_steps; }      // of the mode iterations of every point
  long VectorSolves() const { return vector_solves; }  // single-vector solves of every point
  int WarmStarts() const { return warm_starts; }       // points whose iteration started from the last modes

 private:
  std::vector<Com::CVector2D> outline;
  CBottomParameters parameters;
  Solid::CModeSolveSettings settings;
  Tuning::Units units;
  double target_hz;
  std::vector<double> ratios;
  int modes_needed;
  bool warm_start = true;
  Solid::CModeStart last_modes;  // of the last solved point
  int solves = 0;
  long block_steps = 0;
  long vector_solves = 0;
  int warm_starts = 0;
};

}  // namespace Tune

#endif
