/*
 * Checks the links that mesh arrays store about each other and returns the first broken one as a
 * failed assertion whose text names the place. CheckMesh2D goes through the id tables, then the
 * vertex elements, bar arrays and triangle arrays, marking every point it meets, and ends by
 * looking for unmarked points. The id tables must come first, because the later stages use them to
 * reach the arrays. CheckWorkTriangulation does a smaller walk over bare point and triangle
 * vectors. Both hand each triangle-to-triangle link to CheckLink, which answers with an empty
 * string or a reason.
 */
#include "tests/msh/MeshInvariants.h"

#include <sstream>

#include "msh/TriTables.h"

namespace MshTest {

namespace {

using Msh::MeshTri;

// Symmetry of one link of triangle t across edge e; empty when it holds.
std::string CheckLink(const std::vector<MeshTri>& tris, int t, int e) {
  std::ostringstream why;
  const MeshTri& tri = tris[t];
  const int u = tri.adj[e];
  const int r = tri.adj_rel[e];
  // Both values are used as indices below, u into tris and r into TriRelation, so their ranges
  // have to be proved first.
  if (u < 0 || u >= static_cast<int>(tris.size()) || r < 0 || r > 2) {
    why << "tri " << t << " edge " << e << ": bad neighbour " << u << " rel " << r;
    return why.str();
  }
  // The relation r turns this triangle's edge number into the neighbour's number g for the same
  // edge.
  const int g = Msh::TriRelation[r][e];
  const MeshTri& nbr = tris[u];
  // Both sides must carry the same relation and the same type, so an edge marked ADJ_FIXED on one
  // side and ADJ_TRI on the other fails here.
  if (nbr.adj_type[g] != tri.adj_type[e] || nbr.adj[g] != t || nbr.adj_rel[g] != r) {
    why << "tri " << t << " edge " << e << ": link to " << u << " not returned (edge " << g << " type "
        << nbr.adj_type[g] << " adj " << nbr.adj[g] << " rel " << nbr.adj_rel[g] << ")";
    return why.str();
  }
  // Two counter-clockwise triangles run along their shared edge in opposite directions, so the
  // first node here has to be the second node there. If this edge runs 3 to 7, the neighbour's
  // runs 7 to 3.
  if (tri.pnt[Msh::TriEdgeNodes[e][0]] != nbr.pnt[Msh::TriEdgeNodes[g][1]] ||
      tri.pnt[Msh::TriEdgeNodes[e][1]] != nbr.pnt[Msh::TriEdgeNodes[g][0]]) {
    why << "tri " << t << " edge " << e << ": shared nodes differ from tri " << u;
    return why.str();
  }
  return std::string();
}

}  // namespace

::testing::AssertionResult CheckWorkTriangulation(const std::vector<Msh::WorkPoint>& pts,
                                                  const std::vector<MeshTri>& tris) {
  for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
    const MeshTri& tri = tris[t];
    const double area = Com::TriArea(pts[tri.pnt[0]].pos, pts[tri.pnt[1]].pos, pts[tri.pnt[2]].pos);
    // Written as a negated comparison so that a NaN area fails along with zero and negative ones.
    if (!(area > 0.0)) return ::testing::AssertionFailure() << "tri " << t << " area " << area;
    for (int e = 0; e < 3; ++e) {
      // Only these two types name a neighbouring triangle; an edge of another type has no link to
      // follow.
      if (tri.adj_type[e] != Msh::ADJ_TRI && tri.adj_type[e] != Msh::ADJ_FIXED) continue;
      const std::string why = CheckLink(tris, t, e);
      if (!why.empty()) return ::testing::AssertionFailure() << why;
    }
  }
  for (int p = 0; p < static_cast<int>(pts.size()); ++p) {
    const int t = pts[p].elem;
    // A negative elem is accepted as a point with no triangle to name.
    if (t < 0) continue;
    if (t >= static_cast<int>(tris.size()) || tris[t].pnt[pts[p].corner] != p) {
      return ::testing::AssertionFailure() << "point " << p << " element pointer (" << t << ", " << pts[p].corner
                                           << ") does not hold it";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckMesh2D(const Msh::CMesher2D& mesh) {
  using ::testing::AssertionFailure;
  // With equal lengths, the one bound test in check_record covers both tables.
  if (mesh.type_of_id.size() != mesh.index_of_id.size()) return AssertionFailure() << "id tables differ in length";
  // Id tables against the records, both ways.
  unsigned records = 0;
  // Counts the record, then looks up its id in the tables, which must lead back to the same type
  // and position. Two records sharing an id cannot both pass, since one table entry holds one type
  // and index. Id 0 is refused.
  auto check_record = [&](int id, int type, std::size_t index) -> bool {
    ++records;
    return id > 0 && static_cast<std::size_t>(id) < mesh.index_of_id.size() && mesh.type_of_id[id] == type &&
           mesh.index_of_id[id] == static_cast<int>(index);
  };
  for (std::size_t i = 0; i < mesh.vertex_elems.size(); ++i) {
    if (!check_record(mesh.vertex_elems[i].id, Msh::MESH_VERTEX, i)) return AssertionFailure() << "vertex elem " << i;
  }
  for (std::size_t i = 0; i < mesh.bar_arrays.size(); ++i) {
    if (!check_record(mesh.bar_arrays[i].id, Msh::MESH_BAR, i)) return AssertionFailure() << "bar array " << i;
  }
  for (std::size_t i = 0; i < mesh.tri_arrays.size(); ++i) {
    if (!check_record(mesh.tri_arrays[i].id, Msh::MESH_TRI, i)) return AssertionFailure() << "tri array " << i;
  }
  for (std::size_t i = 0; i < mesh.quad_arrays.size(); ++i) {
    if (!check_record(mesh.quad_arrays[i].id, Msh::MESH_QUAD, i)) return AssertionFailure() << "quad array " << i;
  }
  // Each record has by now matched an entry of its own, so equal counts mean that the tables list
  // no further ids.
  if (mesh.ListElemIds().size() != records) return AssertionFailure() << "id table holds ids without a record";

  const int npoint = static_cast<int>(mesh.points.size());
  std::vector<bool> used(npoint, false);
  for (const Msh::MeshVertexElem& v : mesh.vertex_elems) {
    if (v.ipoint < 0 || v.ipoint >= npoint) return AssertionFailure() << "vertex elem " << v.id << " point";
    used[v.ipoint] = true;
  }

  // Bar arrays: chains and their links to the triangles on each side.
  for (const Msh::MeshBarArray& ba : mesh.bar_arrays) {
    // Must precede the front() and back() calls below, which are undefined on an empty vector.
    if (ba.bars.empty()) return AssertionFailure() << "bar array " << ba.id << " is empty";
    if (!mesh.IsId(ba.id_vertex_start) || !mesh.IsId(ba.id_vertex_end)) {
      return AssertionFailure() << "bar array " << ba.id << " vertex ids";
    }
    const int p_start = mesh.vertex_elems[mesh.index_of_id[ba.id_vertex_start]].ipoint;
    const int p_end = mesh.vertex_elems[mesh.index_of_id[ba.id_vertex_end]].ipoint;
    if (ba.bars.front().pnt[0] != p_start || ba.bars.back().pnt[1] != p_end) {
      return AssertionFailure() << "bar array " << ba.id << " does not run between its vertex points";
    }
    for (std::size_t k = 0; k < ba.bars.size(); ++k) {
      const Msh::MeshBar& bar = ba.bars[k];
      // Together with the end checks above, this makes the bars one unbroken path from the start
      // vertex point to the end vertex point.
      if (k > 0 && bar.pnt[0] != ba.bars[k - 1].pnt[1]) return AssertionFailure() << "bar chain broken " << ba.id;
      used[bar.pnt[0]] = used[bar.pnt[1]] = true;
      for (int s = 0; s < 2; ++s) {
        // Side id 0 means that no triangle array lies on that side, so the bar's tri and tri_edge
        // are not looked at.
        if (ba.id_side[s] == 0) continue;
        if (!mesh.IsId(ba.id_side[s]) || mesh.type_of_id[ba.id_side[s]] != Msh::MESH_TRI) {
          return AssertionFailure() << "bar array " << ba.id << " side " << s << " is not a triangle array";
        }
        const std::vector<MeshTri>& tris = mesh.tri_arrays[mesh.index_of_id[ba.id_side[s]]].tris;
        if (bar.tri[s] < 0 || bar.tri[s] >= static_cast<int>(tris.size()) || bar.tri_edge[s] < 0 ||
            bar.tri_edge[s] > 2) {
          return AssertionFailure() << "bar " << ba.id << ":" << k << " side " << s << " index out of range";
        }
        const MeshTri& tri = tris[bar.tri[s]];
        const int e = bar.tri_edge[s];
        // On a boundary edge the three adjacency fields change meaning: adj_type holds the bar
        // array id, adj the bar's index and adj_rel the side. Side 0 of bar 2 in array 11 needs an
        // edge holding 11, 2 and 0.
        if (tri.adj_type[e] != ba.id || tri.adj[e] != static_cast<int>(k) || tri.adj_rel[e] != s) {
          return AssertionFailure() << "bar " << ba.id << ":" << k << " side " << s << " not pointed back at";
        }
      }
    }
  }

  // Triangle arrays.
  for (const Msh::MeshTriArray& ta : mesh.tri_arrays) {
    const std::vector<MeshTri>& tris = ta.tris;
    for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
      const MeshTri& tri = tris[t];
      for (int i = 0; i < 3; ++i) {
        if (tri.pnt[i] < 0 || tri.pnt[i] >= npoint) return AssertionFailure() << "tri point out of range";
        used[tri.pnt[i]] = true;
      }
      const double area = Com::TriArea(mesh.points[tri.pnt[0]], mesh.points[tri.pnt[1]], mesh.points[tri.pnt[2]]);
      if (!(area > 0.0)) return AssertionFailure() << "array " << ta.id << " tri " << t << " area " << area;
      for (int e = 0; e < 3; ++e) {
        const int type = tri.adj_type[e];
        if (type == Msh::ADJ_TRI) {
          const std::string why = CheckLink(tris, t, e);
          if (!why.empty()) return AssertionFailure() << "array " << ta.id << " " << why;
          continue;
        }
        // ADJ_TRI has been dealt with above, so any other negative type is a leftover marker; the
        // rest are read as element ids.
        if (type < 0) return AssertionFailure() << "array " << ta.id << " tri " << t << " edge type " << type;
        if (!mesh.IsId(type) || mesh.type_of_id[type] != Msh::MESH_BAR) {
          return AssertionFailure() << "tri " << t << " edge " << e << " names array " << type;
        }
        const Msh::MeshBarArray& ba = mesh.bar_arrays[mesh.index_of_id[type]];
        const int k = tri.adj[e];
        const int s = tri.adj_rel[e];
        if (k < 0 || k >= static_cast<int>(ba.bars.size()) || s < 0 || s > 1) {
          return AssertionFailure() << "tri " << t << " edge " << e << " bad bar link";
        }
        const Msh::MeshBar& bar = ba.bars[k];
        const int n0 = tri.pnt[Msh::TriEdgeNodes[e][0]];
        const int n1 = tri.pnt[Msh::TriEdgeNodes[e][1]];
        const bool along = (bar.pnt[0] == n0 && bar.pnt[1] == n1);
        const bool against = (bar.pnt[0] == n1 && bar.pnt[1] == n0);
        // The side follows from direction. For a bar from 3 to 7, the triangle on side 0 has the
        // edge 3 to 7 and the one on side 1 has 7 to 3.
        if (!(s == 0 ? along : against)) return AssertionFailure() << "tri " << t << " edge " << e << " not on its bar";
        // The bar loop started from the bars and cannot notice an extra triangle claiming a bar
        // that names another one; starting from the triangle does.
        if (ba.id_side[s] != ta.id || bar.tri[s] != t || bar.tri_edge[s] != e) {
          return AssertionFailure() << "bar " << type << ":" << k << " does not point back at tri " << t;
        }
      }
    }
  }
  for (int p = 0; p < npoint; ++p) {
    // Marks come from vertex elements, bars and triangles, so a point left behind by an edit shows
    // up here.
    if (!used[p]) return AssertionFailure() << "point " << p << " belongs to no element";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace MshTest
