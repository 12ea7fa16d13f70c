#include "analysis/solid/ModeType.h"

#include <algorithm>
#include <cmath>

#include "com/Assert.h"

namespace Solid {

namespace {

// The six rigid motions of a cross-section, each a piecewise-linear function
// of the position along the long axis. In the bar's frame (L along the long
// axis, W across the width, Z the thickness; w and z the position in the
// section from its axis), they move a point by
//   TRANSLATE_L: (1, 0, 0)    ROTATE_L (twist):          (0, -z, w)
//   TRANSLATE_W: (0, 1, 0)    ROTATE_W (about the width): (z, 0, 0)
//   TRANSLATE_Z: (0, 0, 1)    ROTATE_Z (about z):        (-w, 0, 0)
enum ESectionMotion { TRANSLATE_L, TRANSLATE_W, TRANSLATE_Z, ROTATE_L, ROTATE_W, ROTATE_Z };
constexpr int kSectionMotionCount = 6;

// Which kind each motion belongs to, and the motion whose sign changes along
// the bar are the kind's nodal lines.
constexpr EModeKind kKindOfMotion[kSectionMotionCount] = {MODE_LONGITUDINAL, MODE_INPLANE_BENDING,
                                                          MODE_BENDING,      MODE_TORSION,
                                                          MODE_BENDING,      MODE_INPLANE_BENDING};
constexpr ESectionMotion kNodalMotionOfKind[kModeKindCount] = {TRANSLATE_Z, TRANSLATE_Z, ROTATE_L, TRANSLATE_W,
                                                               TRANSLATE_L};

// Knot spacing along the bar, in mean tetrahedron edge lengths: coarse enough
// that every section has nodes across its width, fine enough for a handful of
// half-waves. At most kMaxKnotIntervals intervals.
constexpr double kKnotSpacingInEdges = 1.5;
constexpr int kMaxKnotIntervals = 64;
// A knot's value counts for a sign change when it is at least this fraction
// of the largest: values near a nodal line are noise in its sign.
constexpr double kNodalValueFraction = 0.1;
// The outline's largest principal moment of area is at least this times its
// smallest, or it has no long axis (1.5: sides of a rectangle 1 : 1.22).
constexpr double kMinMomentRatio = 1.5;
// Ridge on the normal equations, relative to each diagonal entry, so that a
// motion the nodes barely determine stays bounded.
constexpr double kRidge = 1e-9;

// The bar's frame and the mass-like weight of each node.
struct CBarFrame {
  double centre[3] = {0.0, 0.0, 0.0};
  double long_axis[2] = {1.0, 0.0};  // in the outline's plane; the width axis is it turned by +90 degrees
  double s_min = 0.0;                // extent of the nodes along the long axis
  double length = 0.0;
  double mean_edge = 0.0;      // of the tetrahedra
  std::vector<double> weight;  // per node: a quarter of the volume of its tetrahedra
};

// The volume, centroid and in-plane principal axes of the tetrahedra (for an
// extruded outline: of the outline's area), from their exact moments
//   int x_i x_j dV = V / 20 (sum_a p_ai p_aj + S_i S_j),  S = sum_a p_a.
// False for a mesh of no volume.
bool BarFrameOf(const SolidMesh& mesh, CBarFrame& frame) {
  const long node_count = mesh.NodeCount();
  frame.weight.assign(static_cast<std::size_t>(node_count), 0.0);
  double volume = 0.0, first[3] = {0.0, 0.0, 0.0}, second[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  double edge_sum = 0.0;
  long edge_count = 0;
  for (long t = 0; t < mesh.TetCount(); ++t) {
    const long* node = &mesh.tets[static_cast<std::size_t>(4 * t)];
    const double* p[4];
    for (int a = 0; a < 4; ++a) {
      TARNWICK_ASSERT_CMP(node[a], <, node_count);
      p[a] = &mesh.coords[static_cast<std::size_t>(3 * node[a])];
    }
    double e[3][3];
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c) e[a][c] = p[a + 1][c] - p[0][c];
    const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                       e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                       e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
    const double v = std::fabs(det) / 6.0;
    double sum[3] = {0.0, 0.0, 0.0};
    for (int a = 0; a < 4; ++a) {
      frame.weight[static_cast<std::size_t>(node[a])] += v / 4.0;
      for (int c = 0; c < 3; ++c) sum[c] += p[a][c];
      for (int b = a + 1; b < 4; ++b)
        edge_sum += std::sqrt((p[a][0] - p[b][0]) * (p[a][0] - p[b][0]) + (p[a][1] - p[b][1]) * (p[a][1] - p[b][1]) +
                              (p[a][2] - p[b][2]) * (p[a][2] - p[b][2]));
    }
    edge_count += 6;
    volume += v;
    for (int c = 0; c < 3; ++c) first[c] += v * sum[c] / 4.0;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        double corners = 0.0;
        for (int a = 0; a < 4; ++a) corners += p[a][i] * p[a][j];
        second[i][j] += v / 20.0 * (corners + sum[i] * sum[j]);
      }
  }
  if (!(volume > 0.0) || !std::isfinite(volume)) return false;
  for (int c = 0; c < 3; ++c) frame.centre[c] = first[c] / volume;
  // Central moments; the long axis is the direction of the largest.
  const double cxx = second[0][0] / volume - frame.centre[0] * frame.centre[0];
  const double cyy = second[1][1] / volume - frame.centre[1] * frame.centre[1];
  const double cxy = second[0][1] / volume - frame.centre[0] * frame.centre[1];
  // Without a clearly longest direction (a square, a disc) the axis would
  // follow rounding, and so would the kinds.
  const double mean = 0.5 * (cxx + cyy), spread = std::sqrt(0.25 * (cxx - cyy) * (cxx - cyy) + cxy * cxy);
  if (!(mean + spread >= kMinMomentRatio * (mean - spread))) return false;
  const double angle = 0.5 * std::atan2(2.0 * cxy, cxx - cyy);
  frame.long_axis[0] = std::cos(angle);
  frame.long_axis[1] = std::sin(angle);
  double s_max = -HUGE_VAL;
  frame.s_min = HUGE_VAL;
  for (long n = 0; n < node_count; ++n) {
    if (frame.weight[static_cast<std::size_t>(n)] == 0.0) continue;  // on no tetrahedron
    const double* x = &mesh.coords[static_cast<std::size_t>(3 * n)];
    const double s = (x[0] - frame.centre[0]) * frame.long_axis[0] + (x[1] - frame.centre[1]) * frame.long_axis[1];
    frame.s_min = std::min(frame.s_min, s);
    s_max = std::max(s_max, s);
  }
  frame.length = s_max - frame.s_min;
  frame.mean_edge = edge_sum / static_cast<double>(edge_count);
  return frame.length > 0.0 && frame.mean_edge > 0.0;
}

// One node's place in the frame and its two hat functions along the bar.
struct CNodeInFrame {
  double w = 0.0, z = 0.0;  // in its section, from the bar's axis
  int knot = 0;             // left knot; the right one is knot + 1
  double right = 0.0;       // hat weight of the right knot; the left one has 1 - right
};

CNodeInFrame PlaceNode(const CBarFrame& frame, const double* x, int intervals) {
  const double dx = x[0] - frame.centre[0], dy = x[1] - frame.centre[1];
  const double s = dx * frame.long_axis[0] + dy * frame.long_axis[1];
  CNodeInFrame place;
  place.w = -dx * frame.long_axis[1] + dy * frame.long_axis[0];
  place.z = x[2] - frame.centre[2];
  const double t = (s - frame.s_min) / frame.length * intervals;
  place.knot = std::min(std::max(static_cast<int>(std::floor(t)), 0), intervals - 1);
  place.right = std::min(std::max(t - place.knot, 0.0), 1.0);
  return place;
}

// Per component of the frame (L, W, Z), the motions that move it and by how
// much (ESectionMotion, factor); at most three.
struct CComponentMotions {
  int count = 0;
  ESectionMotion motion[3];
  double factor[3];
};

// The table of ESectionMotion, row by row; the third entry of W and Z is unused.
void MotionsOf(const CNodeInFrame& place, CComponentMotions out[3]) {
  out[0] = {3, {TRANSLATE_L, ROTATE_W, ROTATE_Z}, {1.0, place.z, -place.w}};
  out[1] = {2, {TRANSLATE_W, ROTATE_L, ROTATE_L}, {1.0, -place.z, 0.0}};
  out[2] = {2, {TRANSLATE_Z, ROTATE_L, ROTATE_L}, {1.0, place.w, 0.0}};
}

// Solves the symmetric positive definite a x = b (order n, a row after row)
// by Cholesky in place; false when a pivot is not positive.
bool SolveSpd(std::vector<double>& a, std::vector<double>& b, int n) {
  for (int j = 0; j < n; ++j) {
    double pivot = a[j * n + j];
    for (int k = 0; k < j; ++k) pivot -= a[j * n + k] * a[j * n + k];
    if (!(pivot > 0.0)) return false;
    const double l_jj = std::sqrt(pivot);
    a[j * n + j] = l_jj;
    for (int i = j + 1; i < n; ++i) {
      double sum = a[i * n + j];
      for (int k = 0; k < j; ++k) sum -= a[i * n + k] * a[j * n + k];
      a[i * n + j] = sum / l_jj;
    }
  }
  for (int i = 0; i < n; ++i) {  // L y = b
    for (int k = 0; k < i; ++k) b[i] -= a[i * n + k] * b[k];
    b[i] /= a[i * n + i];
  }
  for (int i = n - 1; i >= 0; --i) {  // L^T x = y
    for (int k = i + 1; k < n; ++k) b[i] -= a[k * n + i] * b[k];
    b[i] /= a[i * n + i];
  }
  return true;
}

// Sign changes along the bar of a motion's knot values, ignoring the small ones.
int SignChanges(const double* values, int count) {
  double largest = 0.0;
  for (int k = 0; k < count; ++k) largest = std::max(largest, std::fabs(values[k]));
  int changes = 0, last_sign = 0;
  for (int k = 0; k < count; ++k) {
    if (!(std::fabs(values[k]) >= kNodalValueFraction * largest) || values[k] == 0.0) continue;
    const int sign = values[k] > 0.0 ? 1 : -1;
    if (last_sign != 0 && sign != last_sign) ++changes;
    last_sign = sign;
  }
  return changes;
}

CModeType Unclassified() {
  CModeType type;
  type.label = ModeKindName(MODE_UNCLASSIFIED);
  return type;
}

}  // namespace

const char* ModeKindName(EModeKind kind) {
  switch (kind) {
    case MODE_BENDING: return "bending";
    case MODE_TORSION: return "torsion";
    case MODE_INPLANE_BENDING: return "in-plane bending";
    case MODE_LONGITUDINAL: return "longitudinal";
    case MODE_UNCLASSIFIED: break;
  }
  return "unclassified";
}

CModeType ClassifyModeShape(const SolidMesh& mesh, const std::vector<double>& displacement) {
  TARNWICK_ASSERT_CMP(displacement.size(), ==, mesh.coords.size());
  CBarFrame frame;
  if (!BarFrameOf(mesh, frame)) return Unclassified();
  const int intervals = static_cast<int>(
      std::min<double>(kMaxKnotIntervals,
                       std::max(2.0, std::floor(frame.length / (kKnotSpacingInEdges * frame.mean_edge)))));
  const int knots = intervals + 1;
  const int n = kSectionMotionCount * knots;  // unknown m * knots + k: motion m at knot k
  const long node_count = mesh.NodeCount();

  // 1. The displacement in the frame, and its mass-weighted square.
  std::vector<CNodeInFrame> places(static_cast<std::size_t>(node_count));
  std::vector<double> u(static_cast<std::size_t>(3 * node_count));
  double total = 0.0;
  for (long i = 0; i < node_count; ++i) {
    const double* d = &displacement[static_cast<std::size_t>(3 * i)];
    double* ui = &u[static_cast<std::size_t>(3 * i)];
    ui[0] = d[0] * frame.long_axis[0] + d[1] * frame.long_axis[1];
    ui[1] = -d[0] * frame.long_axis[1] + d[1] * frame.long_axis[0];
    ui[2] = d[2];
    places[static_cast<std::size_t>(i)] = PlaceNode(frame, &mesh.coords[static_cast<std::size_t>(3 * i)], intervals);
    total += frame.weight[static_cast<std::size_t>(i)] * (ui[0] * ui[0] + ui[1] * ui[1] + ui[2] * ui[2]);
  }
  if (!(total > 0.0) || !std::isfinite(total)) return Unclassified();

  // 2. The normal equations of the weighted least-squares fit by the six
  //    section motions at the knots: sum_i w_i (u_i - P_i c)^2 is least.
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0), b(static_cast<std::size_t>(n), 0.0);
  for (long i = 0; i < node_count; ++i) {
    const double weight = frame.weight[static_cast<std::size_t>(i)];
    if (weight == 0.0) continue;
    const CNodeInFrame& place = places[static_cast<std::size_t>(i)];
    CComponentMotions motions[3];
    MotionsOf(place, motions);
    for (int c = 0; c < 3; ++c) {
      int column[6];
      double value[6];
      int count = 0;
      for (int m = 0; m < motions[c].count; ++m)
        for (int side = 0; side < 2; ++side) {
          column[count] = motions[c].motion[m] * knots + place.knot + side;
          value[count] = motions[c].factor[m] * (side == 0 ? 1.0 - place.right : place.right);
          ++count;
        }
      for (int p = 0; p < count; ++p) {
        b[column[p]] += weight * value[p] * u[static_cast<std::size_t>(3 * i + c)];
        for (int q = 0; q < count; ++q) a[column[p] * n + column[q]] += weight * value[p] * value[q];
      }
    }
  }
  for (int j = 0; j < n; ++j) {
    double& diagonal = a[j * n + j];
    if (diagonal > 0.0)
      diagonal *= 1.0 + kRidge;
    else
      diagonal = 1.0;  // a knot no node reaches: its value is 0
  }
  if (!SolveSpd(a, b, n)) return Unclassified();
  const std::vector<double>& coefficient = b;

  // 3. The mass-weighted square of each kind's part of the fit, and of what
  //    the fit leaves over.
  std::array<double, kModeKindCount> part{};
  for (long i = 0; i < node_count; ++i) {
    const double weight = frame.weight[static_cast<std::size_t>(i)];
    if (weight == 0.0) continue;
    const CNodeInFrame& place = places[static_cast<std::size_t>(i)];
    CComponentMotions motions[3];
    MotionsOf(place, motions);
    double by_kind[kModeKindCount][3] = {};
    for (int c = 0; c < 3; ++c)
      for (int m = 0; m < motions[c].count; ++m) {
        const int base = motions[c].motion[m] * knots + place.knot;
        const double section = (1.0 - place.right) * coefficient[base] + place.right * coefficient[base + 1];
        by_kind[kKindOfMotion[motions[c].motion[m]]][c] += motions[c].factor[m] * section;
      }
    for (int c = 0; c < 3; ++c) {
      double left_over = u[static_cast<std::size_t>(3 * i + c)];
      for (int kind = 1; kind < kModeKindCount; ++kind) {
        part[kind] += weight * by_kind[kind][c] * by_kind[kind][c];
        left_over -= by_kind[kind][c];
      }
      part[MODE_UNCLASSIFIED] += weight * left_over * left_over;
    }
  }
  double part_sum = 0.0;
  for (double p : part) part_sum += p;
  if (!(part_sum > 0.0) || !std::isfinite(part_sum)) return Unclassified();

  // 4. The kind with the largest share wins if it holds enough of the motion.
  CModeType type;
  int best = MODE_BENDING;
  for (int kind = 0; kind < kModeKindCount; ++kind) {
    type.share[kind] = part[kind] / part_sum;
    if (kind > 0 && type.share[kind] > type.share[best]) best = kind;
  }
  type.confidence = type.share[best];
  if (type.confidence >= kModeKindMinShare) {
    type.kind = static_cast<EModeKind>(best);
    type.nodal_lines = SignChanges(&coefficient[kNodalMotionOfKind[best] * knots], knots);
  }
  type.label = ModeKindName(type.kind);
  return type;
}

std::vector<CModeType> ClassifyModes(const SolidMesh& mesh, const std::vector<ModeShape>& shapes) {
  std::vector<CModeType> types;
  std::array<int, kModeKindCount> seen{};
  for (const ModeShape& shape : shapes) {
    CModeType type = ClassifyModeShape(mesh, shape.displacement);
    if (type.kind != MODE_UNCLASSIFIED) {
      type.index = ++seen[type.kind];
      type.label += " " + std::to_string(type.index);
    }
    types.push_back(type);
  }
  return types;
}

}  // namespace Solid
