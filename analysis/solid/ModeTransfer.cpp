/*
 * Carries mode vectors from one mesh to another so that a solve can start from the modes of a
 * nearby shape. ModeStartOf packs node positions with their vectors, and TransferModeStart gives
 * each node of the new mesh the displacement of the nearest packed point. Input that does not fit
 * yields an empty result instead of an error.
 */
#include "analysis/solid/ModeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace Solid {

namespace {

// The nodes' coordinates in the order of the unknowns.
std::vector<double> PointsOf(const SolidMesh& mesh) {
  // Corner nodes first, then edge nodes: the vectors have to follow the same order.
  std::vector<double> points = mesh.coords;
  points.insert(points.end(), mesh.edge_coords.begin(), mesh.edge_coords.end());
  return points;
}

// Nearest-point queries on a fixed set: the points sorted by x, a query
// scanning outward from its x until the x distance alone exceeds the best.
class CNearestPoint {
 public:
  // Keeps a reference to points_, which must outlive the object.
  explicit CNearestPoint(const std::vector<double>& points_) : points(points_), order(points_.size() / 3) {
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return points[3 * a] < points[3 * b]; });
    for (std::size_t i : order) xs.push_back(points[3 * i]);
  }
  // Index of the nearest point to q (of equally near ones, the lowest).
  std::size_t Nearest(const double* q) const {
    const std::size_t mid = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), q[0]) - xs.begin());
    std::size_t best = order.size();
    double best_d2 = INFINITY;
    const auto consider = [&](std::size_t k) {
      const std::size_t i = order[k];
      const double dx = points[3 * i] - q[0], dy = points[3 * i + 1] - q[1], dz = points[3 * i + 2] - q[2];
      const double d2 = dx * dx + dy * dy + dz * dz;
      // The tie rule makes the answer independent of the scan order.
      if (d2 < best_d2 || (d2 == best_d2 && i < best)) {
        best_d2 = d2;
        best = i;
      }
    };
    for (std::size_t k = mid; k < xs.size(); ++k) {
      const double dx = xs[k] - q[0];
      // Strictly greater, so a point exactly as far away still reaches the tie rule. For x values
      // 0, 0.9, 1.2, 3 on a line and a query at 1, this loop takes 1.2 and stops at 3; the next
      // takes 0.9 and stops at 0.
      if (dx * dx > best_d2) break;
      consider(k);
    }
    for (std::size_t k = mid; k-- > 0;) {
      const double dx = q[0] - xs[k];
      if (dx * dx > best_d2) break;
      consider(k);
    }
    return best;
  }

 private:
  const std::vector<double>& points;
  std::vector<std::size_t> order;
  std::vector<double> xs;
};

}  // namespace

CModeStart ModeStartOf(const SolidMesh& mesh, const std::vector<std::vector<double>>& vectors) {
  CModeStart start;
  const std::vector<double> points = PointsOf(mesh);
  if (points.empty() || vectors.empty()) return start;
  // One vector of the wrong length discards them all.
  for (const std::vector<double>& v : vectors)
    if (v.size() != points.size()) return start;
  start.points = points;
  start.vectors = vectors;
  return start;
}

std::vector<std::vector<double>> TransferModeStart(const CModeStart& start, const SolidMesh& mesh) {
  std::vector<std::vector<double>> moved;
  const std::vector<double> points = PointsOf(mesh);
  if (start.IsEmpty() || points.empty() || start.points.size() % 3 != 0) return moved;
  for (const std::vector<double>& v : start.vectors)
    if (v.size() != start.points.size()) return moved;
  const CNearestPoint nearest(start.points);
  const std::size_t nodes = points.size() / 3;
  // The search depends on positions alone, so it is done once and serves every vector.
  std::vector<std::size_t> from(nodes);
  for (std::size_t n = 0; n < nodes; ++n) from[n] = nearest.Nearest(&points[3 * n]);
  for (const std::vector<double>& v : start.vectors) {
    std::vector<double> w(points.size());
    for (std::size_t n = 0; n < nodes; ++n)
      for (int c = 0; c < 3; ++c) w[3 * n + c] = v[3 * from[n] + c];
    moved.push_back(std::move(w));
  }
  return moved;
}

}  // namespace Solid
