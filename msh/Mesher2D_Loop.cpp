// Triangulation of one CAD loop into a triangle array of CMesher2D.
#include <iostream>
#include <map>

#include "msh/LoopWalk.h"
#include "msh/Mesher2D.h"
#include "msh/Messages.h"
#include "msh/TriTables.h"
#include "msh/Triangulation.h"

namespace Msh {

namespace {

// One boundary segment of the loop, oriented so that the loop lies on its left.
struct LoopSegment {
  unsigned bar_array;  // position in bar_arrays
  unsigned bar;        // bar index in that array
  int side;            // 0 when the loop runs with the edge, else 1
  int a;               // local start point
  int b;               // local end point
};

// The loop's boundary as the triangulation works on it: its points in local
// numbering and its bar arrays in walk order.
struct LoopBoundary {
  std::vector<int> local_of_global;   // local number of each mesher point, -1 when not on the loop
  std::vector<int> global_of_local;   // the mesher point of each local one
  std::vector<WorkPoint> pts;         // the loop's points, then the super-triangle's corners
  int nloop = 0;                      // points of the loop itself
  std::vector<unsigned> edge_arrays;  // positions in bar_arrays, one per step with an edge
  std::vector<bool> step_same_dir;    // per entry of edge_arrays: the step runs with the edge
};

// Give the marked points (local_of_global >= 0) local numbers in increasing global
// order: local_of_global becomes the local number, global_of_local and pts (not yet
// in a triangle) are appended in that order.
void NumberMarkedPoints(const std::vector<Com::CVector2D>& points, std::vector<int>& local_of_global,
                        std::vector<int>& global_of_local, std::vector<WorkPoint>& pts) {
  for (std::size_t g = 0; g < points.size(); ++g) {
    if (local_of_global[g] < 0) continue;
    local_of_global[g] = static_cast<int>(global_of_local.size());
    global_of_local.push_back(static_cast<int>(g));
    pts.push_back(WorkPoint{points[g], -1, 0});
  }
}

// The bar segments of the loop in walk order, each oriented with the loop on its left.
std::vector<LoopSegment> OrientedSegments(const std::vector<MeshBarArray>& bar_arrays, const LoopBoundary& loop) {
  std::vector<LoopSegment> segments;
  for (std::size_t i = 0; i < loop.edge_arrays.size(); ++i) {
    const MeshBarArray& bar_array = bar_arrays[loop.edge_arrays[i]];
    const bool same = loop.step_same_dir[i];
    for (std::size_t k = 0; k < bar_array.bars.size(); ++k) {
      const MeshBar& bar = bar_array.bars[k];
      const int p0 = loop.local_of_global[bar.pnt[0]];
      const int p1 = loop.local_of_global[bar.pnt[1]];
      segments.push_back(
          LoopSegment{loop.edge_arrays[i], static_cast<unsigned>(k), same ? 0 : 1, same ? p0 : p1, same ? p1 : p0});
    }
  }
  return segments;
}

// Makes every segment an edge of the triangulation. False when one cannot be
// recovered (a segment with no fan towards its end prints its message).
bool RecoverBoundary(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris,
                     const std::vector<LoopSegment>& segments) {
  for (const LoopSegment& seg : segments) {
    int t = 0;
    int e = 0;
    const SegmentRecovery result = RecoverSegment(pts, tris, seg.a, seg.b, t, e);
    if (result == SegmentRecovery::NO_FAN) {
      std::cout << Msg::kDistortedMesh << std::endl;
      return false;
    }
    if (result == SegmentRecovery::BLOCKED) return false;
  }
  return true;
}

// Points each bar, on the loop's side, at the triangle (and its edge) that now
// lies on it, and names the new array id_new on that side. The bar arrays are
// changed on copies in `touched` (by position in bar_arrays). False when a
// segment is not an edge.
bool AssignBarSides(const std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris,
                    const std::vector<LoopSegment>& segments, int id_new, std::map<unsigned, MeshBarArray>& touched) {
  for (const LoopSegment& seg : segments) {
    int t = 0;
    int ca = 0;
    int cb = 0;
    if (!FindEdge(pts, tris, seg.a, seg.b, t, ca, cb)) return false;
    MeshBarArray& bar_array = touched[seg.bar_array];
    bar_array.id_side[seg.side] = id_new;
    bar_array.bars[seg.bar].tri[seg.side] = t;
    bar_array.bars[seg.bar].tri_edge[seg.side] = 3 - ca - cb;
  }
  return true;
}

// Triangle edges on bars take the bar link. The triangle across takes the bar from
// its side too when the loop lies on both sides of the edge; otherwise it is
// outside and gets an open border.
void LinkTrianglesToBars(const LoopBoundary& loop, int id_new, std::map<unsigned, MeshBarArray>& touched,
                         std::vector<MeshTri>& tris) {
  for (unsigned position : loop.edge_arrays) {
    MeshBarArray& bar_array = touched[position];
    for (int s = 0; s < 2; ++s) {
      if (bar_array.id_side[s] != id_new) continue;
      for (std::size_t k = 0; k < bar_array.bars.size(); ++k) {
        const int t = bar_array.bars[k].tri[s];
        const int e = bar_array.bars[k].tri_edge[s];
        MeshTri& tri = tris[t];
        if (tri.adj_type[e] == bar_array.id) continue;
        if (tri.adj_type[e] == ADJ_TRI || tri.adj_type[e] == ADJ_FIXED) {
          MeshTri& across = tris[tri.adj[e]];
          const int g = TriRelation[tri.adj_rel[e]][e];
          if (bar_array.id_side[1 - s] == id_new) {
            across.adj_type[g] = bar_array.id;
            across.adj[g] = static_cast<int>(k);
            across.adj_rel[g] = 1 - s;
          } else {
            across.adj_type[g] = ADJ_NONE;
          }
        }
        tri.adj_type[e] = bar_array.id;
        tri.adj[e] = static_cast<int>(k);
        tri.adj_rel[e] = s;
      }
    }
  }
}

// The triangles reached from a seed inside the loop (a triangle on the loop side
// of the first bar of an edge, the last such found) over ADJ_TRI edges, renumbered
// in the order reached; everything else lies outside the loop (the
// super-triangle's fan included) and is dropped. The bars on the loop's side are
// renumbered to match. False when there is no seed.
bool KeepTrianglesInside(const LoopBoundary& loop, int id_new, std::map<unsigned, MeshBarArray>& touched,
                         std::vector<MeshTri>& tris) {
  int seed = -1;
  for (std::size_t i = 0; i < loop.edge_arrays.size(); ++i) {
    const MeshBarArray& bar_array = touched[loop.edge_arrays[i]];
    const int s = loop.step_same_dir[i] ? 0 : 1;
    if (bar_array.id_side[s] == id_new && !bar_array.bars.empty()) seed = bar_array.bars[0].tri[s];
  }
  if (seed < 0) return false;

  std::vector<int> new_index(tris.size(), -1);
  std::vector<int> stack(1, seed);
  int kept = 0;
  new_index[seed] = kept++;
  while (!stack.empty()) {
    const int t = stack.back();
    stack.pop_back();
    for (int e = 0; e < 3; ++e) {
      if (tris[t].adj_type[e] != ADJ_TRI) continue;
      const int u = tris[t].adj[e];
      if (new_index[u] != -1) continue;
      new_index[u] = kept++;
      stack.push_back(u);
    }
  }
  std::vector<MeshTri> kept_tris(kept);
  for (std::size_t t = 0; t < tris.size(); ++t) {
    if (new_index[t] < 0) continue;
    MeshTri tri = tris[t];
    for (int e = 0; e < 3; ++e) {
      if (tri.adj_type[e] == ADJ_TRI) tri.adj[e] = new_index[tri.adj[e]];
    }
    kept_tris[new_index[t]] = tri;
  }
  for (auto& entry : touched) {
    MeshBarArray& bar_array = entry.second;
    for (int s = 0; s < 2; ++s) {
      if (bar_array.id_side[s] != id_new) continue;
      for (MeshBar& bar : bar_array.bars) bar.tri[s] = new_index[bar.tri[s]];
    }
  }
  tris.swap(kept_tris);
  return true;
}

// Every loop point must be a corner of a kept triangle (else the unmatched-point
// message), and no super-triangle corner may be one (else that corner is printed).
bool CornersAreTheLoopsPoints(const LoopBoundary& loop, const std::vector<MeshTri>& tris) {
  std::vector<bool> used(loop.pts.size(), false);
  for (const MeshTri& tri : tris) {
    for (int i = 0; i < 3; ++i) used[tri.pnt[i]] = true;
  }
  for (int p = 0; p < loop.nloop; ++p) {
    if (!used[p]) {
      std::cout << Msg::kUnmatchedPoint << std::endl;
      return false;
    }
  }
  for (int p = loop.nloop; p < static_cast<int>(loop.pts.size()); ++p) {
    if (used[p]) {
      std::cout << p << " " << loop.pts[p].pos.x << " " << loop.pts[p].pos.y << std::endl;
      return false;
    }
  }
  return true;
}

// The loop's points and bar arrays from the walk; false when a step's vertex or
// edge has no mesh array.
bool CollectLoopBoundary(const CMesher2D& mesh, const std::vector<LoopStep>& steps, LoopBoundary& loop) {
  loop.local_of_global.assign(mesh.Points().size(), -1);
  for (const LoopStep& step : steps) {
    unsigned index = 0;
    MeshElemType type = MESH_VERTEX;
    if (!mesh.LocateByCad(step.id_vertex, Cad::CAD_VERTEX, index, type)) return false;
    loop.local_of_global[mesh.VertexElems()[index].ipoint] = 0;
    if (step.id_edge == 0) continue;
    if (!mesh.LocateByCad(step.id_edge, Cad::CAD_EDGE, index, type)) return false;
    for (const MeshBar& bar : mesh.BarArrays()[index].bars) {
      loop.local_of_global[bar.pnt[0]] = 0;
      loop.local_of_global[bar.pnt[1]] = 0;
    }
    loop.edge_arrays.push_back(index);
    loop.step_same_dir.push_back(step.is_same_dir);
  }
  NumberMarkedPoints(mesh.Points(), loop.local_of_global, loop.global_of_local, loop.pts);
  loop.nloop = static_cast<int>(loop.pts.size());
  return true;
}

}  // namespace

bool CMesher2D::TriangulateLoop(const Cad::ICad2D& cad, unsigned id_loop) {
  const auto check = InvariantsCheckOnExit("CMesher2D::TriangulateLoop");
  const std::vector<LoopStep> steps = WalkLoop(cad, id_loop);
  if (steps.empty()) return false;

  // 1. The loop's points (vertex points and the points of all its bars) in local
  //    numbering, and its bar arrays.
  LoopBoundary loop;
  if (!CollectLoopBoundary(*this, steps, loop)) return false;

  // 2. Delaunay triangulation of the points inside a super-triangle.
  std::vector<MeshTri> tris;
  if (!TriangulateInSuperTriangle(loop.pts, tris)) return false;
  const unsigned id_new = GetFreeId();
  const int id_new_int = static_cast<int>(id_new);

  // 3. Boundary recovery of every bar, oriented with the loop on its left.
  const std::vector<LoopSegment> segments = OrientedSegments(bar_arrays, loop);
  if (!RecoverBoundary(loop.pts, tris, segments)) return false;
  // A recovered side can leave three points of the outline collinear up to
  // rounding in one triangle, which no element can use.
  FlipSlivers(loop.pts, tris);

  // 4. Bars and triangles linked on copies of the bar arrays, written back only
  //    when the whole loop succeeds.
  std::map<unsigned, MeshBarArray> touched;
  for (const LoopSegment& seg : segments) {
    if (touched.find(seg.bar_array) == touched.end()) touched[seg.bar_array] = bar_arrays[seg.bar_array];
  }
  if (!AssignBarSides(loop.pts, tris, segments, id_new_int, touched)) return false;
  LinkTrianglesToBars(loop, id_new_int, touched, tris);

  // 5. Only the triangles inside the loop stay, with the loop's points as corners.
  if (!KeepTrianglesInside(loop, id_new_int, touched, tris)) return false;
  if (!CornersAreTheLoopsPoints(loop, tris)) return false;
  for (MeshTri& tri : tris) {
    for (int i = 0; i < 3; ++i) tri.pnt[i] = loop.global_of_local[tri.pnt[i]];
  }

  // 6. From here on the mesher changes: bar arrays, then the new triangle array.
  for (auto& entry : touched) bar_arrays[entry.first] = entry.second;
  MeshTriArray tri_array;
  tri_array.id = id_new_int;
  tri_array.id_cad = static_cast<int>(id_loop);
  tri_array.layer = cad.LoopLayer(id_loop);
  tri_array.tris.swap(tris);
  tri_arrays.push_back(tri_array);
  RegisterId(id_new, MESH_TRI, static_cast<int>(tri_arrays.size() - 1));
  return true;
}

bool CMesher2D::TriangulateLoopRefined(const Cad::ICad2D& cad, unsigned id_loop, double elen) {
  const auto check = InvariantsCheckOnExit("CMesher2D::TriangulateLoopRefined");
  if (!TriangulateLoop(cad, id_loop)) {
    std::cout << Msg::kTessellationFail << std::endl;
    return false;
  }
  const unsigned itri = static_cast<unsigned>(tri_arrays.size() - 1);
  std::vector<MeshTri>& tris = tri_arrays[itri].tris;

  // 1. Local copy of the array's points, in increasing global order.
  std::vector<int> local_of_global(points.size(), -1);
  for (const MeshTri& tri : tris) {
    for (int i = 0; i < 3; ++i) local_of_global[tri.pnt[i]] = 0;
  }
  std::vector<int> global_of_local;
  std::vector<WorkPoint> pts;
  NumberMarkedPoints(points, local_of_global, global_of_local, pts);
  std::vector<MeshTri> work = tris;
  for (std::size_t t = 0; t < work.size(); ++t) {
    for (int i = 0; i < 3; ++i) {
      const int p = local_of_global[work[t].pnt[i]];
      work[t].pnt[i] = p;
      pts[p].elem = static_cast<int>(t);
      pts[p].corner = i;
    }
  }
  // CAD vertex points never move.
  std::vector<int> fixed(pts.size(), 0);
  for (const MeshVertexElem& v : vertex_elems) {
    const int p = (v.ipoint < static_cast<int>(local_of_global.size())) ? local_of_global[v.ipoint] : -1;
    if (p >= 0) fixed[p] = 1;
  }

  // 2. Centroid insertion sweeps and smoothing.
  const int nold = static_cast<int>(pts.size());
  if (size_field != nullptr)
    RefineToSizeField(pts, work, fixed, elen, *size_field);
  else
    RefineToLength(pts, work, fixed, elen);

  // 3. New points to the mesher, corners back to global indices.
  for (int p = nold; p < static_cast<int>(pts.size()); ++p) {
    global_of_local.push_back(static_cast<int>(points.size()));
    points.push_back(pts[p].pos);
  }
  for (int p = 0; p < nold; ++p) points[global_of_local[p]] = pts[p].pos;
  for (MeshTri& tri : work) {
    for (int i = 0; i < 3; ++i) tri.pnt[i] = global_of_local[tri.pnt[i]];
  }
  tri_arrays[itri].tris.swap(work);

  // 4. Bars point at the refined triangles.
  RelinkBars(itri);
  return true;
}

void CMesher2D::RelinkBars(unsigned itri) {
  std::vector<MeshTri>& tris = tri_arrays[itri].tris;
  for (std::size_t t = 0; t < tris.size(); ++t) {
    MeshTri& tri = tris[t];
    for (int e = 0; e < 3; ++e) {
      const int id = tri.adj_type[e];
      if (id < 0) continue;
      if (!IsId(static_cast<unsigned>(id)) || type_of_id[id] != MESH_BAR) {
        const int type = (static_cast<unsigned>(id) < type_of_id.size()) ? type_of_id[id] : -1;
        std::cout << Msg::kUnsupportedNeighbourType << type << std::endl;
        continue;
      }
      MeshBar& bar = bar_arrays[index_of_id[id]].bars[tri.adj[e]];
      const int side = (bar.pnt[0] == tri.pnt[TriEdgeNodes[e][0]] && bar.pnt[1] == tri.pnt[TriEdgeNodes[e][1]]) ? 0 : 1;
      bar.tri[side] = static_cast<int>(t);
      bar.tri_edge[side] = e;
      tri.adj_rel[e] = side;
    }
  }
}

}  // namespace Msh
