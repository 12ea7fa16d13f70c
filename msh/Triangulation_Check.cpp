// The checks of a triangle array's neighbour links, shared by the working
// triangulation and the finished 2D mesh.
#include <sstream>

#include "com/Predicates.h"

#include "msh/TriTables.h"
#include "msh/Triangulation.h"

namespace Msh {

// The caller must pass a valid t and an e of 0-2; only the stored neighbour and relation are
// range-checked.
std::string CheckTriangleLink(const std::vector<MeshTri>& tris, int t, int e) {
  std::ostringstream why;
  const MeshTri& tri = tris[t];
  const int u = tri.adj[e];
  const int r = tri.adj_rel[e];
  // Runs first because u and r index tris and TriRelation below.
  if (u < 0 || u >= static_cast<int>(tris.size()) || r < 0 || r > 2) {
    why << "tri " << t << " edge " << e << ": bad neighbour " << u << " rel " << r;
    return why.str();
  }
  // The relation turns this triangle's edge number into the neighbour's number for the same edge.
  const int g = TriRelation[r][e];
  const MeshTri& nbr = tris[u];
  if (nbr.adj_type[g] != tri.adj_type[e] || nbr.adj[g] != t || nbr.adj_rel[g] != r) {
    why << "tri " << t << " edge " << e << ": link to " << u << " not returned (edge " << g << " type "
        << nbr.adj_type[g] << " adj " << nbr.adj[g] << " rel " << nbr.adj_rel[g] << ")";
    return why.str();
  }
  // Triangles of equal orientation run a shared edge in opposite directions: 5->8 here must be
  // 8->5 there, hence the crossed node indices.
  if (tri.pnt[TriEdgeNodes[e][0]] != nbr.pnt[TriEdgeNodes[g][1]] ||
      tri.pnt[TriEdgeNodes[e][1]] != nbr.pnt[TriEdgeNodes[g][0]]) {
    why << "tri " << t << " edge " << e << ": shared nodes differ from tri " << u;
    return why.str();
  }
  return std::string();
}

std::string CheckWorkTriangulation(const std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris) {
  std::ostringstream why;
  for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
    const MeshTri& tri = tris[t];
    const Com::CVector2D& p0 = pts[tri.pnt[0]].pos;
    const Com::CVector2D& p1 = pts[tri.pnt[1]].pos;
    const Com::CVector2D& p2 = pts[tri.pnt[2]].pos;
    // A zero sign fails as well as a clockwise one. The area is computed only for the message and
    // decides nothing.
    if (Com::Orient2d(p0, p1, p2) != Com::SIGN_POSITIVE) {
      const double area = Com::TriArea(p0, p1, p2);
      why << "tri " << t << " area " << area;
      return why.str();
    }
    for (int e = 0; e < 3; ++e) {
      // Other edge types, such as bar edges, hold no triangle link to follow.
      if (tri.adj_type[e] != ADJ_TRI && tri.adj_type[e] != ADJ_FIXED) continue;
      const std::string link = CheckTriangleLink(tris, t, e);
      if (!link.empty()) return link;
    }
  }
  for (int p = 0; p < static_cast<int>(pts.size()); ++p) {
    const int t = pts[p].elem;
    if (t < 0) continue;
    // The range test short-circuits before tris[t] is read. Comparing with p catches a pointer
    // left behind when an edit gave that corner to another point.
    if (t >= static_cast<int>(tris.size()) || tris[t].pnt[pts[p].corner] != p) {
      why << "point " << p << " element pointer (" << t << ", " << pts[p].corner << ") does not hold it";
      return why.str();
    }
  }
  return std::string();
}

}  // namespace Msh
