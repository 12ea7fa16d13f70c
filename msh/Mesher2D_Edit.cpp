/*
 * Moves the points of an existing mesh onto changed CAD geometry. Each follow operation gathers
 * the edges and loops concerned, gets a length scale h from WorkingLength, and hands FollowMove a
 * lambda that re-spaces the bars. FollowMove saves the points, runs the lambda, relaxes the
 * interior and measures the triangles; it then keeps the result, flips edges, or restores the
 * points first and flips afterwards. The `placed` flags live for one move, and within the
 * resampling steps the first position given to a point stands. The same h scales both the
 * relaxation and the test for collapsed triangles.
 */
#include "msh/Mesher2D_Edit.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "msh/LoopWalk.h"
#include "msh/TriTables.h"
#include "msh/Triangulation.h"

namespace Msh {

namespace {

// Relaxation state of a point.
enum RelaxState : int {
  // Waiting to be relaxed in the current sweep; done points return to this state before the next
  // one, fixed points do not.
  RELAX_PENDING = 0,
  RELAX_DONE = 1,   // relaxed in this iteration
  RELAX_FIXED = 2,  // never moves: CAD vertex points and border points
};

// Quality score above which the follow operations try Delaunay flips.
constexpr double kFlipQuality = 15.0;

// The edges around a vertex (each once) and the loops met in the turn.
void CollectAroundVertex(const Cad::ICad2D& cad, unsigned id_vertex, unsigned id_edge_skip,
                         std::vector<unsigned>& edges, std::set<unsigned>& loops) {
  // The loop is recorded before the edge is filtered, so loops beside a skipped edge still count
  // towards the working length. An edge can turn up more than once in the turn; the search keeps
  // its first place in the list.
  for (const VertexStep& step : TurnAroundVertex(cad, id_vertex)) {
    loops.insert(step.id_loop);
    if (step.id_edge == 0 || step.id_edge == id_edge_skip || !cad.HasElement(Cad::CAD_EDGE, step.id_edge)) continue;
    if (std::find(edges.begin(), edges.end(), step.id_edge) == edges.end()) edges.push_back(step.id_edge);
  }
}

}  // namespace

CMesher2D_Edit::CMesher2D_Edit() {}

CMesher2D_Edit::~CMesher2D_Edit() {}

// The cosine pieces join the flat ones almost without a jump: r = 0.3 gives (cos(-3.14) + 1) *
// 0.5, about 0, and r = 0.5 gives 1; r = 1.0 gives about -0.4 + 1.4 = 1, and r = 2.0 gives 0.4 +
// 1.4 = 1.8. Halfway, r = 0.4 gives about 0.5. Neighbours closer than 0.3 h do not pull at all.
double CMesher2D_Edit::RelaxWeight(double r) {
  if (r < 0.3) return 0.0;
  if (r < 0.5) return (std::cos((r - 0.5) * 15.7) + 1.0) * 0.5;
  if (r < 1.0) return 1.0;
  if (r < 2.0) return std::cos((r - 2.0) * 3.14) * 0.4 + 1.4;
  return 1.8;
}

// Divides the CAD area after the edit by the triangle count of the mesh, which the edit leaves
// alone. Ids that are not CAD loops, and loops without a triangle array, add to neither sum, so
// callers may pass whatever ids they collected.
double CMesher2D_Edit::WorkingLength(const Cad::ICad2D& cad, const std::vector<unsigned>& loops) const {
  double area = 0.0;
  std::size_t ntri = 0;
  for (unsigned id_loop : loops) {
    if (!cad.HasElement(Cad::CAD_LOOP, id_loop)) continue;
    unsigned index = 0;
    MeshElemType type = MESH_VERTEX;
    if (!LocateByCad(id_loop, Cad::CAD_LOOP, index, type) || type != MESH_TRI) continue;
    area += cad.LoopArea(id_loop);
    ntri += tri_arrays[index].tris.size();
  }
  // No triangles: no length to work with (and no 0 / 0).
  if (ntri == 0 || !(area > 0.0)) return 0.0;
  // Two triangles over a unit square give 1.4 * sqrt(0.5), about 0.99, close to the side of the
  // square.
  return 1.4 * std::sqrt(area / static_cast<double>(ntri));
}

// Every test that can fail comes before the first write, so false means that neither `points` nor
// `placed` has changed.
bool CMesher2D_Edit::ResampleEdge(const Cad::ICad2D& cad, unsigned id_edge, std::vector<bool>& placed,
                                  const Com::CVector2D& pos_start, const Com::CVector2D& pos_end) {
  unsigned index = 0;
  MeshElemType type = MESH_VERTEX;
  if (!LocateByCad(id_edge, Cad::CAD_EDGE, index, type)) return false;
  MeshBarArray& bar_array = bar_arrays[index];
  const int nbar = static_cast<int>(bar_array.bars.size());
  std::vector<Com::CVector2D> division;
  if (!cad.EdgeDivisionPointsBetween(id_edge, division, nbar, pos_start, pos_end)) return false;
  // nbar bars have nbar - 1 points between them, and the loop below indexes the division by that
  // count: 4 bars need exactly 3 points.
  if (static_cast<int>(division.size()) != nbar - 1) return false;
  auto place = [&](int ipoint, const Com::CVector2D& p) {
    // Edges share their end points, and one edge can be reached from both of its vertices, so
    // later requests for a placed point are ignored.
    if (placed[ipoint]) return;
    placed[ipoint] = true;
    points[ipoint] = p;
  };
  place(bar_array.bars.front().pnt[0], pos_start);
  // Bar i starts at division point i - 1. With 3 bars the points become pos_start, division[0],
  // division[1], pos_end.
  for (int i = 1; i < nbar; ++i) place(bar_array.bars[i].pnt[0], division[i - 1]);
  place(bar_array.bars.back().pnt[1], pos_end);
  return true;
}

// An edge that closes on id_vertex takes pos at both ends.
bool CMesher2D_Edit::ResampleEdgeAtVertex(const Cad::ICad2D& cad, unsigned id_edge, std::vector<bool>& placed,
                                          unsigned id_vertex, const Com::CVector2D& pos) {
  unsigned id_vs = 0;
  unsigned id_ve = 0;
  if (!cad.VerticesOfEdge(id_vs, id_ve, id_edge)) return false;
  const Com::CVector2D ps = (id_vs == id_vertex) ? pos : cad.VertexPosition(id_vs);
  const Com::CVector2D pe = (id_ve == id_vertex) ? pos : cad.VertexPosition(id_ve);
  return ResampleEdge(cad, id_edge, placed, ps, pe);
}

bool CMesher2D_Edit::ResampleEdgeBetween(const Cad::ICad2D& cad, unsigned id_edge, std::vector<bool>& placed) {
  unsigned id_vs = 0;
  unsigned id_ve = 0;
  if (!cad.VerticesOfEdge(id_vs, id_ve, id_edge)) return false;
  const Com::CVector2D ps = cad.VertexPosition(id_vs);
  const Com::CVector2D pe = cad.VertexPosition(id_ve);
  return ResampleEdge(cad, id_edge, placed, ps, pe);
}

// Moves each interior point by the weighted sum of the vectors to its neighbours, divided by their
// number plus one. Points change in place, so those handled later in a sweep already see the moved
// ones.
void CMesher2D_Edit::Relax(int niter, double h) {
  std::vector<int> state(points.size(), RELAX_PENDING);
  for (const MeshVertexElem& v : vertex_elems) state[v.ipoint] = RELAX_FIXED;
  for (int iter = 0; iter < niter; ++iter) {
    if (iter > 0)
      std::replace(state.begin(), state.end(), static_cast<int>(RELAX_DONE), static_cast<int>(RELAX_PENDING));
    for (const MeshTriArray& tri_array : tri_arrays) {
      const std::vector<MeshTri>& tris = tri_array.tris;
      for (int t0 = 0; t0 < static_cast<int>(tris.size()); ++t0) {
        for (int c0 = 0; c0 < 3; ++c0) {
          const int ip = tris[t0].pnt[c0];
          if (state[ip] != RELAX_PENDING) continue;
          // Set before the walk, so the other triangles that share this point skip it for the rest
          // of the sweep.
          state[ip] = RELAX_DONE;
          const Com::CVector2D p = points[ip];
          double fx = 0.0, fy = 0.0;
          // Starts at 1 to count the point itself, which damps the step: with 4 neighbours of
          // weight 1 the point goes 4/5 of the way to their mean.
          int m = 1;
          bool on_border = false;
          int t = t0;
          int k = c0;
          // Walk the fan counter-clockwise: each triangle adds its corner after P.
          do {
            const MeshTri& tri = tris[t];
            const Com::CVector2D d = points[tri.pnt[TriNext[k]]] - p;
            const double len = std::max(Com::Length(d), 0.001 * h);
            const double w = RelaxWeight(len / h);
            fx += w * d.x;
            fy += w * d.y;
            ++m;
            const int e = TriNext[k];
            // Bars count as border too, so points on an edge between two loops stay where the
            // resampling put them. The walk stops at once, since a partial fan gives no balanced
            // pull.
            if (tri.adj_type[e] != ADJ_TRI) {
              on_border = true;
              break;
            }
            // adj_rel selects how the corners of the two triangles correspond; the table turns the
            // point's corner number here into its number in the neighbour.
            k = TriRelation[tri.adj_rel[e]][k];
            t = tri.adj[e];
          } while (t != t0);
          if (on_border) {
            state[ip] = RELAX_FIXED;
            continue;
          }
          points[ip] = Com::CVector2D(p.x + fx / m, p.y + fy / m);
        }
      }
    }
  }
}

// Stops at the first degenerate triangle, so `worst` then covers only the triangles before it and
// must not be used.
void CMesher2D_Edit::MeasureQuality(double h, bool& degenerate, double& worst) const {
  worst = 0.0;
  degenerate = false;
  // Scales with h squared, so the limit does not depend on the unit of length: h = 0.2 gives 4e-7.
  const double min_area = 1.0e-5 * h * h;
  for (const MeshTriArray& tri_array : tri_arrays) {
    for (const MeshTri& tri : tri_array.tris) {
      const Com::CVector2D& p0 = points[tri.pnt[0]];
      const Com::CVector2D& p1 = points[tri.pnt[1]];
      const Com::CVector2D& p2 = points[tri.pnt[2]];
      const double area = Com::TriArea(p0, p1, p2);
      // Judged before the ratio so that a collapsed triangle is never divided by.
      if (area < min_area) {
        degenerate = true;
        return;
      }
      const double l01 = std::sqrt(Com::SquareDistance(p0, p1));
      const double l02 = std::sqrt(Com::SquareDistance(p0, p2));
      const double l12 = std::sqrt(Com::SquareDistance(p1, p2));
      const double half_perimeter = (l01 + l02 + l12) * 0.5;
      // A triangle with sides 3, 4 and 5 has half-perimeter 6 and area 6, which scores 5 * 6 / 6 =
      // 5.
      worst = std::max(worst, std::max(l01, std::max(l02, l12)) * half_perimeter / area);
    }
  }
}

void CMesher2D_Edit::RestoreDelaunay(int& changed) {
  changed = 0;
  std::vector<bool> visited(points.size(), false);
  for (MeshTriArray& tri_array : tri_arrays) {
    for (int t = 0; t < static_cast<int>(tri_array.tris.size()); ++t) {
      for (int c = 0; c < 3; ++c) {
        // Read afresh for each corner, because the flips made for the corner before may have
        // changed triangle t.
        const int ip = tri_array.tris[t].pnt[c];
        if (visited[ip]) continue;
        visited[ip] = true;
        changed += DelaunayAroundCorner(points, tri_array.tris, t, c);
      }
    }
  }
  if (changed > 0) {
    // Bars store a triangle number and an edge number, and a flip can change which triangle lies
    // on a bar.
    for (unsigned i = 0; i < tri_arrays.size(); ++i) RelinkBars(i);
  }
}

// Good shape returns true with FOLLOW_MOVED. Poor shape returns true after flips, which may add
// FOLLOW_FLIPPED. A degenerate result returns false without FOLLOW_MOVED.
bool CMesher2D_Edit::FollowMove(double h, const std::function<void(std::vector<bool>& placed)>& move, FlipReport report,
                                FollowFlag& flags) {
  // Written as a negation so that a NaN length is turned away as well.
  if (!(h > 0.0)) {
    flags = FOLLOW_NONE;
    return false;
  }
  // Must be taken before move and Relax, as both write to points. Connectivity needs no copy,
  // since flips come only after the decision to restore.
  const std::vector<Com::CVector2D> saved = points;
  std::vector<bool> placed(points.size(), false);
  move(placed);
  Relax(2, h);
  bool degenerate = false;
  double worst = 0.0;
  MeasureQuality(h, degenerate, worst);
  if (!degenerate && worst < kFlipQuality) {
    flags = FOLLOW_MOVED;
    return true;
  }
  // A degenerate result is undone; the flips are tried on the points kept.
  if (degenerate) points = saved;
  int changed = 0;
  RestoreDelaunay(changed);
  const FollowFlag flipped = (changed > 0 || report == FlipReport::kWhenTried) ? FOLLOW_FLIPPED : FOLLOW_NONE;
  flags = degenerate ? flipped : (FOLLOW_MOVED | flipped);
  // Quality is not measured again after the flips: true says that the points follow the CAD model,
  // not that the score is below the limit.
  return !degenerate;
}

bool CMesher2D_Edit::FollowVertex(const Cad::ICad2D& cad, unsigned id_vertex, FollowFlag& flags) {
  // Held in a named variable so that it lives until the method returns, on every path.
  const auto check = InvariantsCheckOnExit("CMesher2D_Edit::FollowVertex");
  unsigned index = 0;
  MeshElemType type = MESH_VERTEX;
  if (!cad.HasElement(Cad::CAD_VERTEX, id_vertex) || !LocateByCad(id_vertex, Cad::CAD_VERTEX, index, type)) {
    return false;
  }
  std::vector<unsigned> edges;
  std::set<unsigned> loop_set;
  CollectAroundVertex(cad, id_vertex, 0, edges, loop_set);
  const double h = WorkingLength(cad, std::vector<unsigned>(loop_set.begin(), loop_set.end()));
  auto move = [&](std::vector<bool>& placed) {
    const Com::CVector2D p = cad.VertexPosition(id_vertex);
    for (unsigned id_edge : edges) ResampleEdgeAtVertex(cad, id_edge, placed, id_vertex, p);
    // Written directly, so the vertex point moves even when no edge around it has bars.
    points[vertex_elems[index].ipoint] = p;
  };
  return FollowMove(h, move, FlipReport::kWhenChanged, flags);
}

bool CMesher2D_Edit::FollowEdge(const Cad::ICad2D& cad, unsigned id_edge, FollowFlag& flags) {
  const auto check = InvariantsCheckOnExit("CMesher2D_Edit::FollowEdge");
  unsigned id_vs = 0;
  unsigned id_ve = 0;
  if (!cad.VerticesOfEdge(id_vs, id_ve, id_edge)) {
    flags = FOLLOW_NONE;
    return false;
  }
  std::vector<unsigned> edges_at_start;
  std::vector<unsigned> edges_at_end;
  std::set<unsigned> loop_set;
  // id_edge is left out of both lists because its two ends have moved; it is re-spaced once,
  // between both new positions, at the end of the move. Both calls fill the same loop set, so h
  // covers the loops met at either end.
  CollectAroundVertex(cad, id_vs, id_edge, edges_at_start, loop_set);
  CollectAroundVertex(cad, id_ve, id_edge, edges_at_end, loop_set);
  const double h = WorkingLength(cad, std::vector<unsigned>(loop_set.begin(), loop_set.end()));
  auto move = [&](std::vector<bool>& placed) {
    const Com::CVector2D ps = cad.VertexPosition(id_vs);
    const Com::CVector2D pe = cad.VertexPosition(id_ve);
    for (unsigned e : edges_at_start) ResampleEdgeAtVertex(cad, e, placed, id_vs, ps);
    for (unsigned e : edges_at_end) ResampleEdgeAtVertex(cad, e, placed, id_ve, pe);
    ResampleEdgeBetween(cad, id_edge, placed);
  };
  return FollowMove(h, move, FlipReport::kWhenChanged, flags);
}

bool CMesher2D_Edit::FollowLoop(const Cad::ICad2D& cad, unsigned id_loop, int /*ignored*/, FollowFlag& flags) {
  return FollowLoop(cad, id_loop, flags);
}

bool CMesher2D_Edit::FollowLoop(const Cad::ICad2D& cad, unsigned id_loop, FollowFlag& flags) {
  const auto check = InvariantsCheckOnExit("CMesher2D_Edit::FollowLoop");
  const std::vector<LoopStep> steps = WalkLoop(cad, id_loop);
  std::set<unsigned> loop_set;
  for (const LoopStep& step : steps) {
    unsigned left = 0;
    unsigned right = 0;
    // Takes the loops on both sides, because triangles across the boundary are stretched by the
    // move as well. An id that names no CAD loop is dropped later by WorkingLength.
    if (step.id_edge != 0 && cad.LoopsOfEdge(left, right, step.id_edge)) {
      loop_set.insert(left);
      loop_set.insert(right);
    }
  }
  const double h = WorkingLength(cad, std::vector<unsigned>(loop_set.begin(), loop_set.end()));
  auto move = [&](std::vector<bool>& placed) {
    for (const LoopStep& step : steps) {
      if (step.id_edge != 0) ResampleEdgeBetween(cad, step.id_edge, placed);
      const unsigned v = step.id_vertex;
      const Com::CVector2D pv = cad.VertexPosition(v);
      // Edges that leave the loop at this vertex have one moved end and must be re-spaced too. On
      // a loop 1-2-3-4, vertex 2 re-spaces an edge to vertex 9, while 1-2 and 2-3 are left to the
      // steps of the loop.
      for (const VertexStep& around : TurnAroundVertex(cad, v)) {
        const unsigned e = around.id_edge;
        if (e == 0 || !cad.HasElement(Cad::CAD_EDGE, e)) continue;
        unsigned id_vs = 0;
        unsigned id_ve = 0;
        if (!cad.VerticesOfEdge(id_vs, id_ve, e)) continue;
        const unsigned other = (id_vs == v) ? id_ve : id_vs;
        if (other == step.id_vertex_end || other == step.id_vertex_before) continue;  // along the loop
        ResampleEdgeAtVertex(cad, e, placed, v, pv);
      }
    }
  };
  return FollowMove(h, move, FlipReport::kWhenChanged, flags);
}

// Needs no search around vertices: every CAD edge is re-spaced between its current ends, and h is
// averaged over all loops of the model that have triangles.
bool CMesher2D_Edit::FollowAll(const Cad::ICad2D& cad, FollowFlag& flags) {
  const auto check = InvariantsCheckOnExit("CMesher2D_Edit::FollowAll");
  const double h = WorkingLength(cad, cad.ElementIds(Cad::CAD_LOOP));
  auto move = [&](std::vector<bool>& placed) {
    for (unsigned id_edge : cad.ElementIds(Cad::CAD_EDGE)) ResampleEdgeBetween(cad, id_edge, placed);
  };
  return FollowMove(h, move, FlipReport::kWhenTried, flags);
}

}  // namespace Msh
