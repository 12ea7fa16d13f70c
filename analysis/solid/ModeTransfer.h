#ifndef TARNWICK_ANALYSIS_SOLID_MODETRANSFER_H
#define TARNWICK_ANALYSIS_SOLID_MODETRANSFER_H

#include <vector>

#include "analysis/solid/SolidData.h"

// Modes of one mesh carried onto the mesh of a nearby shape, to start its
// mode iteration there (a warm start): each node of the new mesh takes the
// displacement of the old mesh's nearest node. The vectors are only
// approximate modes; the iteration converges from them to the new mesh's own.

namespace Solid {

// Modes kept from a solved mesh.
struct CModeStart {
  std::vector<double> points;                // x, y, z of each node in the order of the unknowns: corners, edge nodes
  std::vector<std::vector<double>> vectors;  // x, y, z displacement of each node, that order
  bool IsEmpty() const { return points.empty() || vectors.empty(); }
};

// The start kept from mesh's modes, vectors as SolvePipelineModes'
// mode_vectors give them (three per corner node, then three per edge node).
// Empty when there are none or a vector has another length.
CModeStart ModeStartOf(const SolidMesh& mesh, const std::vector<std::vector<double>>& vectors);

// start's vectors on mesh's nodes (corners, then edge nodes, three entries a
// node), each node taking its nearest kept node's values (of equally near
// ones, the first). Empty when start is empty, a vector's length is not its
// points', or mesh has no nodes.
std::vector<std::vector<double>> TransferModeStart(const CModeStart& start, const SolidMesh& mesh);

}  // namespace Solid

#endif
