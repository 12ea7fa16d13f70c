/*
 * Fills the mesher's tables directly from points and triangle corners. Vertices and bars come
 * first, because linking the triangles looks up bar arrays by their start point. Neighbours are
 * then found by matching directed edges, and the include lists come last.
 */
#include "tests/msh/HandMesh.h"

#include <algorithm>
#include <map>

#include "msh/TriTables.h"

namespace MshTest {

COpenMesher MakeHandMesh(const std::vector<Com::CVector2D>& points, int nvertex,
                         const std::vector<std::array<int, 3>>& triangles) {
  COpenMesher mesh;
  mesh.points = points;
  const int id_tri = 2 * nvertex + 1;
  // The tables are indexed by id, so they need one slot more than the highest id; slot 0 keeps
  // index -1.
  mesh.type_of_id.assign(id_tri + 1, Msh::MESH_VERTEX);
  mesh.index_of_id.assign(id_tri + 1, -1);
  for (int i = 0; i < nvertex; ++i) {
    mesh.vertex_elems.push_back(Msh::MeshVertexElem{i + 1, i + 1, i});
    mesh.type_of_id[i + 1] = Msh::MESH_VERTEX;
    mesh.index_of_id[i + 1] = i;
  }
  for (int i = 0; i < nvertex; ++i) {
    Msh::MeshBarArray ba;
    ba.id = nvertex + 1 + i;
    ba.id_cad = i + 1;
    ba.id_vertex_start = i + 1;
    ba.id_vertex_end = (i + 1) % nvertex + 1;
    ba.id_side[0] = id_tri;
    ba.id_side[1] = 0;
    ba.bars.push_back(Msh::MeshBar{{i, (i + 1) % nvertex}, {0, 0}, {0, 0}});
    mesh.bar_arrays.push_back(ba);
    mesh.type_of_id[ba.id] = Msh::MESH_BAR;
    mesh.index_of_id[ba.id] = i;
  }
  Msh::MeshTriArray ta;
  ta.id = id_tri;
  ta.id_cad = 1;
  ta.layer = 0;
  std::map<std::pair<int, int>, std::pair<int, int>> directed;  // (a, b) -> (tri, edge)
  for (const std::array<int, 3>& c : triangles) {
    Msh::MeshTri tri = {};
    for (int i = 0; i < 3; ++i) {
      tri.pnt[i] = c[i];
      tri.adj_type[i] = Msh::ADJ_NONE;
    }
    ta.tris.push_back(tri);
  }
  for (int t = 0; t < static_cast<int>(ta.tris.size()); ++t) {
    for (int e = 0; e < 3; ++e) {
      // Counter-clockwise neighbours run along a shared edge in opposite directions, so looking up
      // (b, a) finds the triangle across (a, b). All edges must be entered before the linking pass
      // starts.
      directed[std::make_pair(ta.tris[t].pnt[Msh::TriEdgeNodes[e][0]], ta.tris[t].pnt[Msh::TriEdgeNodes[e][1]])] =
          std::make_pair(t, e);
    }
  }
  for (int t = 0; t < static_cast<int>(ta.tris.size()); ++t) {
    for (int e = 0; e < 3; ++e) {
      const int a = ta.tris[t].pnt[Msh::TriEdgeNodes[e][0]];
      const int b = ta.tris[t].pnt[Msh::TriEdgeNodes[e][1]];
      auto other = directed.find(std::make_pair(b, a));
      if (other != directed.end()) {
        ta.tris[t].adj_type[e] = Msh::ADJ_TRI;
        ta.tris[t].adj[e] = other->second.first;
        ta.tris[t].adj_rel[e] = Msh::TriRelationOfEdges(e, other->second.second);
      } else if (a < nvertex && b == (a + 1) % nvertex) {
        // Bar array a starts at point a: with four vertices, edge 3 to 0 belongs to array 3, id 8.
        // The link is stored on both sides, and index 0 suffices since each array holds one bar.
        // An edge with neither partner nor bar stays ADJ_NONE.
        Msh::MeshBarArray& ba = mesh.bar_arrays[a];
        ta.tris[t].adj_type[e] = ba.id;
        ta.tris[t].adj[e] = 0;
        ta.tris[t].adj_rel[e] = 0;
        ba.bars[0].tri[0] = t;
        ba.bars[0].tri_edge[0] = e;
      }
    }
  }
  mesh.tri_arrays.push_back(ta);
  mesh.type_of_id[id_tri] = Msh::MESH_TRI;
  mesh.index_of_id[id_tri] = 0;
  mesh.included_ids.assign(id_tri + 1, std::vector<unsigned>());
  for (int i = 0; i < nvertex; ++i) {
    mesh.included_ids[id_tri].push_back(i + 1);
    mesh.included_ids[id_tri].push_back(nvertex + 1 + i);
    mesh.included_ids[nvertex + 1 + i] = {static_cast<unsigned>(i + 1), static_cast<unsigned>((i + 1) % nvertex + 1)};
  }
  return mesh;
}

}  // namespace MshTest
