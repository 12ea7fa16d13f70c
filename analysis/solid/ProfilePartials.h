#ifndef TARNWICK_ANALYSIS_SOLID_PROFILEPARTIALS_H
#define TARNWICK_ANALYSIS_SOLID_PROFILEPARTIALS_H

#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/ModeType.h"
#include "com/Vector2D.h"

// A bar analysed from its side profile (cad/BarProfile.h): the outline is the
// profile in the x-y plane, extruded across the bar's width (the pipeline's
// "height" is the width). The kinds of ModeType then mean, for the real bar:
//   in-plane bending  vertical bending (in the plane of the profile): the
//                     partials a maker tunes;
//   bending           lateral bending (across the width);
//   torsion           torsion; longitudinal as before.
// This finds the three lowest vertical-bending partials and the torsional and
// lateral modes below the third, and compares them with target ratios.

namespace Solid {

// Partials a profile's analysis tunes and reports.
constexpr int kProfilePartialCount = 3;
// A torsional or lateral mode this close to a tuned partial (relative to the
// partial's frequency) is flagged: it would ring with it or be struck instead.
constexpr double kNearPartialFraction = 0.03;

// The settings of the profile analysis for a bar of `width` (in the profile's
// units): 10-node tetrahedra with consistent mass (each frequency an upper
// bound falling with the mesh), the exact Cholesky factor, and the mesh
// measured to keep the uniform 400 x 20 x 50 bar's three partials within 2
// cents of the converged solid: element length 10 in the profile and even
// layers of at most 12.5 across the width (4 for the initial width). The
// width's layers matter most: one layer puts the partials 2 to 10 cents high.
CPipelineSettings ProfileSettings(double width);

// The coarser mesh the window follows a drag of a profile on (the release
// meshes the profile afresh at ProfileSettings): element length 20, layers of
// at most 25, the same elements and mass. About a fifth of the unknowns, so
// that a drag pass fits a frame; its f1 lies within about 2 cents of the
// profile mesh's on the uniform bar, its overtones further.
CPipelineSettings ProfileDragSettings(double width);

// The name of a mode of a profile's solid: "vertical bending 2", "torsion 1",
// "lateral 1", "longitudinal 1", "unclassified".
std::string ProfileModeLabel(const CModeType& type);

// One tuned partial: vertical bending `order` of the bar. Reports write each
// partial as one record, so that further figures of it (an estimate of the
// mesh's error in its frequency) join it here and there.
struct CPartial {
  int order = 0;              // 1, 2, 3: vertical bending 1, 2, 3
  int mode = 0;               // 1-based index among the solved modes
  double frequency = 0.0;     // in the caller's units (hertz, or the model's)
  double ratio = 1.0;         // frequency / f1
  double target_ratio = 0.0;  // of the targets; 0: this partial has none
  double cents = 0.0;         // ratio above target_ratio, cents (NaN without a target)
  int nodal_lines = 0;        // across the bar (order + 1 on a free bar)
};

// A torsional or lateral mode below the third partial.
struct CSideMode {
  int mode = 0;       // 1-based index among the solved modes
  std::string label;  // ProfileModeLabel
  double frequency = 0.0;
  int near_partial = 0;  // the tuned partial within kNearPartialFraction (its order), 0: none
  double offset = 0.0;   // (frequency / that partial's - 1); 0 without one
};

struct CProfilePartials {
  std::vector<CPartial> partials;     // vertical bending 1, 2, 3 as found (fewer when not all were solved)
  std::vector<CSideMode> side_modes;  // torsion and lateral below partial 3 (below the last found), lowest first
  bool IsComplete() const { return partials.size() == static_cast<std::size_t>(kProfilePartialCount); }
  // Some side mode is flagged near a tuned partial.
  bool HasFlag() const;
};

// The partials of modes (frequencies lowest first, types from ClassifyModes of
// the same modes) against target_ratios (1 for f1, then one or two overtones;
// fewer targets leave the later partials without one).
CProfilePartials FindProfilePartials(const std::vector<double>& frequencies, const std::vector<CModeType>& types,
                                     const std::vector<double>& target_ratios);

// SolveModes of a profile with as many modes as it takes to reach vertical
// bending 3: settings.modes first, then more (up to kProfileMaxModes) while
// fewer than three vertical-bending modes are among them. types gets
// ClassifyModes of the result. False as SolveModes, or with error saying the
// third partial lies above kProfileMaxModes modes.
constexpr int kProfileFirstModes = 6;
constexpr int kProfileMaxModes = 16;
bool SolveProfileModes(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings,
                       ModeSolveResult& result, std::vector<CModeType>& types, std::string& error);
// The same on a pipeline whose fields are built (BuildBarFields), by
// SolvePipelineModes (mode_vectors as it gives them), until `bending`
// vertical-bending modes are among the modes; the modes it took are
// result.eigenvalues.size(), its steps those of every try.
bool SolveProfilePipelineModes(CSolidEigenPipeline& pipeline, const CModeSolveSettings& settings, int bending,
                               ModeSolveResult& result, std::vector<CModeType>& types, std::string& error,
                               std::vector<std::vector<double>>* mode_vectors = nullptr);

// The solve of a settled profile on pipeline (its mesh and material): the
// exact factor, tight solves, kProfileFirstModes first. tarnwick-solve
// --profile, the window's partials and the tuner's points all solve so, and
// agree digit for digit.
CModeSolveSettings ProfileSolveSettings(const CPipelineSettings& pipeline);

// Where the vertical displacement of a profile's mode changes sign along the
// bar: the nodal lines across it (where a bar is supported, or drilled), x
// positions from left to right. The displacement (#nodes by 3, y the
// vertical) is averaged over kNodalSlices slices of the length; a sign change
// between slices whose values are both at least a tenth of the largest is a
// line, placed by linear interpolation. Empty for a mesh without nodes or a
// displacement without vertical motion.
constexpr int kNodalSlices = 80;
std::vector<double> NodalLinePositions(const SolidMesh& mesh, const std::vector<double>& displacement);

// The window's solve of a settled profile: its modes (SolveProfileModes with
// the exact factor and tight solves, as tarnwick-solve runs them, so that
// both agree digit for digit), their kinds and shapes, in one call.
class CProfileModes {
 public:
  // The shape changed: what was found no longer belongs to it.
  void Clear();
  // Solves the counter-clockwise profile at settings (ProfileSettings and the
  // material); done either way (error says why a solve failed).
  void Solve(const std::vector<Com::CVector2D>& outline, const CPipelineSettings& settings);

  bool IsDone() const { return is_done; }
  // Of every solved mode, lowest first, in the pipeline's hertz (model hertz
  // for the program's material); empty after a failure.
  const std::vector<double>& Frequencies() const { return frequencies; }
  const std::vector<CModeType>& Types() const { return types; }
  const ModeSolveResult& Result() const { return result; }
  const std::string& Error() const { return error; }
  double Seconds() const { return seconds; }

 private:
  bool is_done = false;
  std::vector<double> frequencies;
  std::vector<CModeType> types;
  ModeSolveResult result;
  std::string error;
  double seconds = 0.0;
};

}  // namespace Solid

#endif
