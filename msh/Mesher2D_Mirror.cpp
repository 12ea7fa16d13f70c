// CMesher2D: one handedness for an outline and its mirror image.
//
// The mesher's choices depend on the order it meets points and triangles in and
// on the direction it walks the boundary, so an outline and its mirror image
// (x -> -x, the points in reverse order) would get meshes that are not mirror
// images of each other. Of the two, the one whose sequence of side vectors is
// larger (the sides in the order the points were given, compared (x, y) side by
// side) is meshed as it is; the other is meshed as the mirror image of that one.
// Both then get one mesh, mirrored, whatever the mesher decides inside, and the
// extrusion cuts the mirrored one as it cuts the other (CMesher2D::IsMirrorImage).
#include <algorithm>
#include <map>
#include <utility>

#include "cad/CadObj2D.h"
#include "msh/LoopWalk.h"
#include "msh/Mesher2D.h"
#include "msh/TriTables.h"

namespace Msh {

namespace {

Com::CVector2D MirrorX(const Com::CVector2D& p) { return Com::CVector2D(-p.x, p.y); }

// The loop's vertex positions from the vertex of the smallest id on, towards
// whichever of its neighbours has the smaller id (for an outline given as a
// point list, its points in their given order, whichever way round), when the
// loop is one ring of straight edges (the only kind this handles); empty
// otherwise.
std::vector<Com::CVector2D> StraightRing(const Cad::ICad2D& cad, const std::vector<LoopStep>& steps) {
  const std::size_t n = steps.size();
  std::size_t first = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const LoopStep& step = steps[k];
    if (step.id_edge == 0 || cad.EdgeCurveKind(step.id_edge) != Cad::CURVE_LINE) return {};
    // A second ring (a hole) starts where the walk does not go on from the last end.
    if (k > 0 && step.id_vertex != steps[k - 1].id_vertex_end) return {};
    if (step.id_vertex < steps[first].id_vertex) first = k;
  }
  if (n < 3 || steps.back().id_vertex_end != steps.front().id_vertex) return {};
  const bool forward = steps[(first + 1) % n].id_vertex < steps[(first + n - 1) % n].id_vertex;
  std::vector<Com::CVector2D> ring;
  for (std::size_t k = 0; k < n; ++k) {
    ring.push_back(cad.VertexPosition(steps[(forward ? first + k : first + n - k) % n].id_vertex));
  }
  return ring;
}

// -1, 0, 1 as the side vectors of ring a compare with those of ring b
// (lexicographically, x before y). Differences of coordinates are exact under
// every move that keeps the coordinates exact, and negate exactly under the
// mirroring, so the comparison is the same for every such copy.
int CompareSides(const std::vector<Com::CVector2D>& a, const std::vector<Com::CVector2D>& b) {
  const std::size_t n = a.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Com::CVector2D da = a[(i + 1) % n] - a[i];
    const Com::CVector2D db = b[(i + 1) % n] - b[i];
    if (da.x != db.x) return da.x < db.x ? -1 : 1;
    if (da.y != db.y) return da.y < db.y ? -1 : 1;
  }
  return 0;
}

std::vector<Com::CVector2D> MirroredRing(const std::vector<Com::CVector2D>& ring) {
  std::vector<Com::CVector2D> out;
  for (auto it = ring.rbegin(); it != ring.rend(); ++it) out.push_back(MirrorX(*it));
  return out;
}

}  // namespace

std::vector<MeshTri> WithCornersSwapped(const std::vector<MeshTri>& tris_in) {
  std::vector<MeshTri> tris = tris_in;
  for (MeshTri& tri : tris) {
    std::swap(tri.pnt[1], tri.pnt[2]);
    std::swap(tri.adj_type[1], tri.adj_type[2]);
    std::swap(tri.adj[1], tri.adj[2]);
    std::swap(tri.adj_rel[1], tri.adj_rel[2]);
  }
  for (MeshTri& tri : tris) {
    for (int e = 0; e < 3; ++e) {
      if (tri.adj_type[e] != ADJ_TRI) continue;
      const MeshTri& across = tris[tri.adj[e]];
      const int a = tri.pnt[TriEdgeNodes[e][0]], b = tri.pnt[TriEdgeNodes[e][1]];
      for (int g = 0; g < 3; ++g) {
        if (across.pnt[TriEdgeNodes[g][0]] == b && across.pnt[TriEdgeNodes[g][1]] == a) {
          tri.adj_rel[e] = TriRelationOfEdges(e, g);
        }
      }
    }
  }
  return tris;
}

bool CMesher2D::MeshAsMirrorImage(const Cad::ICad2D& cad, double elen, const std::vector<unsigned>& loops) {
  if (loops.size() != 1) return false;
  const std::vector<LoopStep> steps = WalkLoop(cad, loops[0]);
  const std::vector<Com::CVector2D> ring = StraightRing(cad, steps);
  if (ring.empty()) return false;
  const std::vector<Com::CVector2D> mirrored = MirroredRing(ring);
  if (CompareSides(mirrored, ring) <= 0) return false;

  // 1. The mirror image as a model of its own, meshed as it is.
  Cad::CCadObj2D image;
  const unsigned id_image_loop = image.AddPolygonLoop(mirrored, 0);
  if (id_image_loop == 0) return false;
  CMesher2D inner;
  inner.MeshInOwnHandedness(image, elen, {id_image_loop});
  if (inner.tri_arrays.size() != 1) return false;

  // 2. Its CAD ids mapped to this model's, by the mirrored vertex positions.
  std::map<std::pair<double, double>, unsigned> vertex_at;
  for (const LoopStep& step : steps) {
    const Com::CVector2D& p = cad.VertexPosition(step.id_vertex);
    vertex_at[{p.x, p.y}] = step.id_vertex;
  }
  auto vertex_of = [&](unsigned id_image_vertex) {
    const Com::CVector2D p = MirrorX(image.VertexPosition(id_image_vertex));
    const auto found = vertex_at.find({p.x, p.y});
    return found == vertex_at.end() ? 0u : found->second;
  };
  std::map<std::pair<unsigned, unsigned>, unsigned> edge_between;
  for (const LoopStep& step : steps) {
    unsigned vs = 0, ve = 0;
    if (!cad.VerticesOfEdge(vs, ve, step.id_edge)) return false;
    edge_between[{vs, ve}] = step.id_edge;
  }

  // 3. The records, mirrored: points x -> -x; every triangle's corners 1 and 2
  //    swapped so that it is counter-clockwise again; each bar array taken over
  //    by its edge here, turned round when that edge runs the other way.
  CMesher2D mirror = inner;
  for (Com::CVector2D& p : mirror.points) p = MirrorX(p);
  for (MeshVertexElem& v : mirror.vertex_elems) {
    v.id_cad = static_cast<int>(vertex_of(static_cast<unsigned>(v.id_cad)));
    if (v.id_cad == 0) return false;
  }
  std::map<int, bool> reversed_of_array;  // by bar array id
  for (MeshBarArray& bar_array : mirror.bar_arrays) {
    unsigned vs = 0, ve = 0;
    if (!image.VerticesOfEdge(vs, ve, static_cast<unsigned>(bar_array.id_cad))) return false;
    const unsigned a = vertex_of(vs), b = vertex_of(ve);
    const auto same = edge_between.find({a, b});
    const auto other = edge_between.find({b, a});
    const bool reversed = same == edge_between.end();
    if (reversed && other == edge_between.end()) return false;
    bar_array.id_cad = static_cast<int>(reversed ? other->second : same->second);
    reversed_of_array[bar_array.id] = reversed;
    // Mirroring swaps the sides of a bar; turning it round swaps them back.
    if (!reversed) {
      std::swap(bar_array.id_side[0], bar_array.id_side[1]);
      continue;
    }
    std::swap(bar_array.id_vertex_start, bar_array.id_vertex_end);
    std::reverse(bar_array.bars.begin(), bar_array.bars.end());
    for (MeshBar& bar : bar_array.bars) std::swap(bar.pnt[0], bar.pnt[1]);
  }
  for (MeshTriArray& tri_array : mirror.tri_arrays) {
    tri_array.id_cad = static_cast<int>(loops[0]);
    tri_array.layer = cad.LoopLayer(loops[0]);
    tri_array.tris = WithCornersSwapped(tri_array.tris);
    for (MeshTri& tri : tri_array.tris) {
      for (int e = 0; e < 3; ++e) {
        if (tri.adj_type[e] < 0 || !reversed_of_array[tri.adj_type[e]]) continue;
        const MeshBarArray& bar_array = mirror.bar_arrays[mirror.index_of_id[tri.adj_type[e]]];
        tri.adj[e] = static_cast<int>(bar_array.bars.size()) - 1 - tri.adj[e];
      }
    }
  }
  for (unsigned itri = 0; itri < mirror.tri_arrays.size(); ++itri) mirror.RelinkBars(itri);

  // 4. The boundary exactly where this model puts it, unless that turns a
  //    triangle over (then the mirrored points stay).
  CMesher2D placed = mirror;
  if (placed.PlaceInModelFrame(cad, elen, Com::CVector2D(0.0, 0.0))) mirror.points.swap(placed.points);
  *this = mirror;
  mirror_image = true;
  MakeIncludeRelation(cad);
  return true;
}

}  // namespace Msh
