#ifndef TARNWICK_ANALYSIS_SOLID_MODESOLVE_H
#define TARNWICK_ANALYSIS_SOLID_MODESOLVE_H

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "analysis/solid/ModeTransfer.h"
#include "analysis/solid/SolidData.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "com/Vector2D.h"

// The lowest few elastic modes of a bar at once: outline -> triangle mesh ->
// extruded tetrahedra -> stiffness and mass (lumped, or consistent for 10-node
// tetrahedra) -> block subspace iteration.
// The window's pipeline follows one mode; this finds several (tarnwick-solve,
// and the overtones).

namespace Solid {

// What to solve: the pipeline's mesh, element order, material, preconditioner
// and solve ratios, and how many of the lowest elastic modes.
struct CModeSolveSettings {
  CPipelineSettings pipeline;
  int modes = 3;  // 1 or more
  // Checked after the mesh, before the factorisation and before each solve of
  // the iteration: once it has passed, the solve stops (result.out_of_time).
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  // Checked where the deadline is: once true, the solve stops as at the
  // deadline (result.out_of_time). Set by another thread to drop a solve
  // whose shape has changed; not owned, may be null.
  const std::atomic<bool>* cancel = nullptr;
  // Modes of a nearby shape's mesh to start the iteration from (a warm
  // start, TransferModeStart onto this mesh), in place of the pseudo-random
  // block. Not owned, may be null; null or empty: the cold start. The modes
  // found are this mesh's either way, to the iteration's tolerance.
  const CModeStart* start = nullptr;
};

// The solve tolerances of tarnwick-solve's tables, which every settled figure
// of the window (overtones, profile partials, the accuracy mode's graded
// partials) and the benchmarks use too so that they agree with the tool digit
// for digit: solves to 1e-10, and with the exact factor at most 100 steps.
void SetSettledSolveTolerances(CPipelineSettings& pipeline);
// A settled solve of `modes` modes as tarnwick-solve runs it: the pipeline's
// mesh and material with the exact Cholesky factor and the settled tolerances.
CModeSolveSettings ExactSettledSolve(const CPipelineSettings& pipeline, int modes);

struct ModeSolveResult {
  SolidMesh mesh;                   // the corner nodes, the tetrahedra and their edge nodes (if any)
  long edge_nodes = 0;              // mid-edge nodes of 10-node tetrahedra, else 0
  long unknowns = 0;                // of the solved system: three per node
  SolidMatrices matrices;           // the assembled (unshifted) K and lumped M
  std::vector<double> eigenvalues;  // of K u = lambda M u, lowest elastic first
  std::vector<ModeShape> shapes;    // u of each mode at the mesh's nodes, u^T M u = 1, named mode_1, ...
  long steps = 0;                   // inverse-iteration steps of all modes (single-vector solves)
  long block_steps = 0;             // block steps of the iteration
  bool warm_started = false;        // the iteration started from settings.start's modes
  double eigen_seconds = 0.0;       // of these: factorisation and iteration
  bool out_of_time = false;         // the solve failed because settings.deadline passed
};

// Solves settings.modes modes of the counter-clockwise outline with the
// settings' element order, lengths, material and preconditioner; with_matrices
// also fills result.matrices (linear tetrahedra only). False, with error
// saying which part failed (the CAD refusal, a mesh too flat to solve
// (MeshRefusal), empty mesh, a factor that fails, no convergence, the deadline
// and how far the solve came), otherwise. Prints the libraries' progress lines.
bool SolveModes(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings, ModeSolveResult& result,
                std::string& error, bool with_matrices);

// Step 1 of SolveModes: the counter-clockwise outline becomes the pipeline's
// CAD loop, its triangle mesh, the extruded tetrahedra and the field world
// with the mode and rigid-mode fields (pipeline fresh from its constructor).
// False, with error, for the CAD refusal, a mesh too flat to solve
// (MeshRefusal) and an empty mesh.
bool BuildBarFields(CSolidEigenPipeline& pipeline, const std::vector<Com::CVector2D>& outline, std::string& error);

// SolveModes from step 2 on, on a pipeline whose fields are built
// (BuildFields) and that may since have followed outline moves
// (UpdateMeshCoords): pattern, assembly, factor, modes. mode_vectors, when
// given, gets each mode's physical vector on every unknown of the solved
// system (the segments of pipeline.ls in order: corner nodes, then edge
// nodes), not normalised in any particular way. The mode iteration starts
// from the mode field, which it leaves as it was, so that solves of the same
// mesh agree; or, with settings.start, from those modes carried onto this
// mesh (result.warm_started). False, with error, as SolveModes.
bool SolvePipelineModes(CSolidEigenPipeline& pipeline, const CModeSolveSettings& settings, ModeSolveResult& result,
                        std::string& error, bool with_matrices,
                        std::vector<std::vector<double>>* mode_vectors = nullptr);

// The unshifted, unscaled K and M of the pipeline's current node coordinates
// with its settings' material, assembled into raw apart from the solver's
// system (values zeroed first). raw holds the mode field's pattern
// (AddFieldPattern), with consistent mass where the pipeline has it
// (UsesConsistentMass of its settings), else lumped.
void AssembleUnscaled(CSolidEigenPipeline& pipeline, Fem::Ls::CLinearSystem_Eigen& raw);

// The mesh and the unshifted K and lumped M of the outline at the settings'
// lengths and material, without solving (for references); always linear
// tetrahedra, whatever settings.element_order. False, with error,
// as SolveModes for the CAD refusal and an empty mesh.
bool AssembleBar(const std::vector<Com::CVector2D>& outline, const CPipelineSettings& settings, SolidMesh& mesh,
                 SolidMatrices& matrices, std::string& error);

}  // namespace Solid

#endif
