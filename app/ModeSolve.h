#ifndef TARNWICK_APP_MODESOLVE_H
#define TARNWICK_APP_MODESOLVE_H

#include <string>
#include <vector>

#include "app/SolidExport.h"
#include "app/SolveOptions.h"
#include "com/Vector2D.h"

// The numeric pipeline of tarnwick-solve: outline -> triangle mesh -> extruded
// tetrahedra -> stiffness and lumped mass -> the lowest elastic modes.

namespace Solve {

struct ModeSolveResult {
  SolidMesh mesh;                   // the corner nodes and the tetrahedra
  long edge_nodes = 0;              // mid-edge nodes of 10-node tetrahedra, else 0
  long unknowns = 0;                // of the solved system: three per node
  SolidMatrices matrices;           // the assembled (unshifted) K and lumped M
  std::vector<double> eigenvalues;  // of K u = lambda M u, lowest elastic first
  std::vector<ModeShape> shapes;    // u of each mode at the corner nodes, u^T M u = 1, named mode_1, ...
  long steps = 0;                   // inverse-iteration steps of all modes
  double eigen_seconds = 0.0;       // of these: factorisation and iteration
};

// Solves options.modes modes of the counter-clockwise outline with the options'
// element order, lengths, material and solver; with_matrices also fills result.matrices. False,
// with error saying which part failed (the CAD refusal, empty mesh, a factor that
// fails, no convergence), otherwise. Prints the libraries' progress lines.
bool SolveModes(const std::vector<Com::CVector2D>& outline, const SolveOptions& options, ModeSolveResult& result,
                std::string& error, bool with_matrices);

// The mesh and the unshifted K and lumped M of the outline at the options'
// lengths and material, without solving (for references); linear tetrahedra. False, with error,
// as SolveModes for the CAD refusal and an empty mesh.
bool AssembleBar(const std::vector<Com::CVector2D>& outline, const SolveOptions& options, SolidMesh& mesh,
                 SolidMatrices& matrices, std::string& error);

}  // namespace Solve

#endif
