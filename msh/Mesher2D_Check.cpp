// The invariant walk of the 2D mesh, one rule family per member.
#include <sstream>

#include "com/Predicates.h"

#include "msh/Mesher2D.h"
#include "msh/TriTables.h"
#include "msh/Triangulation.h"

namespace Msh {

// Returns an empty string when the mesh is sound, otherwise the message of the first rule that
// fails. Each family runs only while `why` is still empty, so a later one never follows ids or
// positions that an earlier one has just rejected.
std::string CMesher2D::CheckInvariants() const {
  // In this order: each family may index through what the ones before it checked.
  std::string why = CheckIdTables();
  if (why.empty()) why = CheckBarArrays();
  if (why.empty()) why = CheckTriangleArrays();
  if (why.empty()) why = CheckPointUse();
  return why;
}

// Proves that ids and records match one to one. The forward pass looks up every record by its own
// id; the count at the end then rules out ids that no record claims.
std::string CMesher2D::CheckIdTables() const {
  if (type_of_id.size() != index_of_id.size()) return "id tables differ in length";
  unsigned records = 0;
  // Every record of the per-type vector is registered under its id at its position.
  auto check_records = [&](const auto& arrays, MeshElemType type, const char* what) {
    std::ostringstream why;
    for (std::size_t i = 0; i < arrays.size(); ++i) {
      ++records;
      const int id = arrays[i].id;
      // The tests run from left to right: a zero or negative id is refused before the cast, and
      // the bound is tested before either table is read. One bound serves both tables because
      // their lengths were compared first. Two bar arrays at positions 0 and 1 that share id 5
      // cannot both pass, since index_of_id[5] equals only one of the positions.
      if (id > 0 && static_cast<std::size_t>(id) < index_of_id.size() && type_of_id[id] == type &&
          index_of_id[id] == static_cast<int>(i)) {
        continue;
      }
      why << what << " " << i;
      break;
    }
    return why.str();
  };
  std::string why = check_records(vertex_elems, MESH_VERTEX, "vertex elem");
  if (why.empty()) why = check_records(bar_arrays, MESH_BAR, "bar array");
  if (why.empty()) why = check_records(tri_arrays, MESH_TRI, "tri array");
  if (why.empty()) why = check_records(quad_arrays, MESH_QUAD, "quad array");
  if (!why.empty()) return why;
  // Records that passed have distinct ids, so equal counts leave no room for a stale id. With 7
  // records and 8 listed ids, one id has nothing behind it.
  if (ListElemIds().size() != records) return "id table holds ids without a record";
  return std::string();
}

std::string CMesher2D::CheckBarArrays() const {
  std::ostringstream why;
  const int npoint = static_cast<int>(points.size());
  for (const MeshBarArray& ba : bar_arrays) {
    // Tested first because front() and back() below are undefined on an empty vector.
    if (ba.bars.empty()) {
      why << "bar array " << ba.id << " is empty";
      return why.str();
    }
    if (!IsId(ba.id_vertex_start) || !IsId(ba.id_vertex_end) || type_of_id[ba.id_vertex_start] != MESH_VERTEX ||
        type_of_id[ba.id_vertex_end] != MESH_VERTEX) {
      why << "bar array " << ba.id << " vertex ids";
      return why.str();
    }
    // Indexing vertex_elems needs no bound test here: CheckIdTables has shown that a registered
    // vertex id leads to its own record.
    const int p_start = vertex_elems[index_of_id[ba.id_vertex_start]].ipoint;
    const int p_end = vertex_elems[index_of_id[ba.id_vertex_end]].ipoint;
    // The chain has a direction: it leaves the start vertex by pnt[0] of the first bar and reaches
    // the end vertex by pnt[1] of the last. An array stored in reverse fails even though it has
    // the same two ends.
    if (ba.bars.front().pnt[0] != p_start || ba.bars.back().pnt[1] != p_end) {
      why << "bar array " << ba.id << " does not run between its vertex points";
      return why.str();
    }
    for (std::size_t k = 0; k < ba.bars.size(); ++k) {
      const MeshBar& bar = ba.bars[k];
      if (bar.pnt[0] < 0 || bar.pnt[0] >= npoint || bar.pnt[1] < 0 || bar.pnt[1] >= npoint) {
        why << "bar " << ba.id << ":" << k << " point out of range";
        return why.str();
      }
      // Each bar starts at the point where the one before it ended: (4,7),(7,9) passes,
      // (4,7),(8,9) does not.
      if (k > 0 && bar.pnt[0] != ba.bars[k - 1].pnt[1]) {
        why << "bar chain broken " << ba.id;
        return why.str();
      }
      // The triangle on each side points back at the bar from the same side.
      for (int s = 0; s < 2; ++s) {
        // Side id 0 means that no triangle array lies there, so the bar's tri and tri_edge for
        // that side are not looked at.
        if (ba.id_side[s] == 0) continue;
        if (!IsId(ba.id_side[s]) || type_of_id[ba.id_side[s]] != MESH_TRI) {
          why << "bar array " << ba.id << " side " << s << " is not a triangle array";
          return why.str();
        }
        const std::vector<MeshTri>& tris = tri_arrays[index_of_id[ba.id_side[s]]].tris;
        if (bar.tri[s] < 0 || bar.tri[s] >= static_cast<int>(tris.size()) || bar.tri_edge[s] < 0 ||
            bar.tri_edge[s] > 2) {
          why << "bar " << ba.id << ":" << k << " side " << s << " index out of range";
          return why.str();
        }
        const MeshTri& tri = tris[bar.tri[s]];
        const int e = bar.tri_edge[s];
        // All three parts of the link must agree. Bar 3 of array 12 on side 1 needs a triangle
        // edge with adj_type 12, adj 3 and adj_rel 1.
        if (tri.adj_type[e] != ba.id || tri.adj[e] != static_cast<int>(k) || tri.adj_rel[e] != s) {
          why << "bar " << ba.id << ":" << k << " side " << s << " not pointed back at";
          return why.str();
        }
      }
    }
  }
  return std::string();
}

// Takes each triangle in three stages: corner indices, orientation, then its edges. The corners
// come first because the points are read through them. CheckBarArrays went from bar to triangle;
// the edge stage goes the other way and so finds a triangle that claims a bar belonging to another
// one.
std::string CMesher2D::CheckTriangleArrays() const {
  std::ostringstream why;
  const int npoint = static_cast<int>(points.size());
  for (const MeshTriArray& ta : tri_arrays) {
    const std::vector<MeshTri>& tris = ta.tris;
    for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
      const MeshTri& tri = tris[t];
      for (int i = 0; i < 3; ++i) {
        if (tri.pnt[i] < 0 || tri.pnt[i] >= npoint) return "tri point out of range";
      }
      const Com::CVector2D& p0 = points[tri.pnt[0]];
      const Com::CVector2D& p1 = points[tri.pnt[1]];
      const Com::CVector2D& p2 = points[tri.pnt[2]];
      // Counter-clockwise by more than rounding: three points rounded off one
      // straight side can be exactly counter-clockwise, but their triangle has no
      // area the elements could integrate over.
      if (!Com::IsClearlyCounterClockwise(p0, p1, p2)) {
        // Worked out for the message only; the predicate has already decided.
        const double area = Com::TriArea(p0, p1, p2);
        why << "array " << ta.id << " tri " << t << " area " << area;
        return why.str();
      }
      for (int e = 0; e < 3; ++e) {
        const std::string link = CheckTriangleEdge(ta, t, e);
        if (!link.empty()) return link;
      }
    }
  }
  return std::string();
}

// Sorts the edge by adj_type: a neighbour link goes to CheckTriangleLink, any other negative value
// is an error, and the rest must be the id of a bar array. Returns an empty string when the link
// holds.
std::string CMesher2D::CheckTriangleEdge(const MeshTriArray& ta, int t, int e) const {
  std::ostringstream why;
  const MeshTri& tri = ta.tris[t];
  const int type = tri.adj_type[e];
  // A finished array keeps only neighbour links and bar links.
  if (type == ADJ_TRI) {
    const std::string link = CheckTriangleLink(ta.tris, t, e);
    if (!link.empty()) why << "array " << ta.id << " " << link;
    return why.str();
  }
  if (type < 0) {
    why << "array " << ta.id << " tri " << t << " edge type " << type;
    return why.str();
  }
  if (!IsId(type) || type_of_id[type] != MESH_BAR) {
    why << "tri " << t << " edge " << e << " names array " << type;
    return why.str();
  }
  // The edge lies on its bar, on the side the orientation says, and the bar
  // points back at it.
  const MeshBarArray& ba = bar_arrays[index_of_id[type]];
  const int k = tri.adj[e];
  const int s = tri.adj_rel[e];
  // k and s come from the triangle itself, so they are bounded before they index the bars and the
  // two-entry side arrays.
  if (k < 0 || k >= static_cast<int>(ba.bars.size()) || s < 0 || s > 1) {
    why << "tri " << t << " edge " << e << " bad bar link";
    return why.str();
  }
  const MeshBar& bar = ba.bars[k];
  const int n0 = tri.pnt[TriEdgeNodes[e][0]];
  const int n1 = tri.pnt[TriEdgeNodes[e][1]];
  const bool along = (bar.pnt[0] == n0 && bar.pnt[1] == n1);
  const bool against = (bar.pnt[0] == n1 && bar.pnt[1] == n0);
  // Side 0 needs the edge to run with the bar, side 1 against it. For a bar (4,7), a triangle edge
  // 4 to 7 must carry s = 0 and an edge 7 to 4 must carry s = 1.
  if (!(s == 0 ? along : against)) {
    why << "tri " << t << " edge " << e << " not on its bar";
    return why.str();
  }
  // Triangle numbers count within one array, so t means nothing until id_side[s] is known to name
  // this array.
  if (ba.id_side[s] != ta.id || bar.tri[s] != t || bar.tri_edge[s] != e) {
    why << "bar " << type << ":" << k << " does not point back at tri " << t;
    return why.str();
  }
  return std::string();
}

// Marks the points that elements use, then looks for one left unmarked. The range is tested again
// here because the earlier families do not cover quads, nor vertex elements at which no bar array
// ends.
std::string CMesher2D::CheckPointUse() const {
  std::ostringstream why;
  const int npoint = static_cast<int>(points.size());
  std::vector<bool> used(npoint, false);
  auto mark = [&](int p) {
    // Refuses before writing, so a bad index never reaches `used`.
    if (p < 0 || p >= npoint) return false;
    used[p] = true;
    return true;
  };
  for (const MeshVertexElem& v : vertex_elems) {
    if (!mark(v.ipoint)) {
      why << "vertex elem " << v.id << " point";
      return why.str();
    }
  }
  for (const MeshBarArray& ba : bar_arrays) {
    for (const MeshBar& bar : ba.bars) {
      if (!mark(bar.pnt[0]) || !mark(bar.pnt[1])) return "bar point out of range";
    }
  }
  for (const MeshTriArray& ta : tri_arrays) {
    for (const MeshTri& tri : ta.tris) {
      for (int i = 0; i < 3; ++i) {
        if (!mark(tri.pnt[i])) return "tri point out of range";
      }
    }
  }
  for (const MeshQuadArray& qa : quad_arrays) {
    for (const MeshQuad& quad : qa.quads) {
      for (int i = 0; i < 4; ++i) {
        if (!mark(quad.pnt[i])) return "quad point out of range";
      }
    }
  }
  for (int p = 0; p < npoint; ++p) {
    // An unused point would still take part in everything sized by points, so the first one found
    // is reported by its number.
    if (!used[p]) {
      why << "point " << p << " belongs to no element";
      return why.str();
    }
  }
  return std::string();
}

}  // namespace Msh
