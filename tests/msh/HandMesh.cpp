#include "tests/msh/HandMesh.h"

#include <algorithm>
#include <map>

#include "msh/TetTables.h"
#include "msh/TriTables.h"

namespace MshTest {

Msh::CMesher2D MakeHandMesh(const std::vector<Com::CVector2D>& points, int nvertex,
                            const std::vector<std::array<int, 3>>& triangles) {
  Msh::CMesher2D mesh;
  mesh.points = points;
  const int id_tri = 2 * nvertex + 1;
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

namespace {

double SignedVolume(const Msh::CMesh3D& mesh, const int p[4]) {
  const Com::CVector3D& a = mesh.points[p[0]];
  const Com::CVector3D& b = mesh.points[p[1]];
  const Com::CVector3D& c = mesh.points[p[2]];
  const Com::CVector3D& d = mesh.points[p[3]];
  const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
  const double w[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
  return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] + (u[0] * v[1] - u[1] * v[0]) * w[2];
}

// A triangle's nodes rotated so the smallest comes first (keeps orientation).
std::array<int, 3> Canonical(int a, int b, int c) {
  if (a < b && a < c) return {a, b, c};
  if (b < a && b < c) return {b, c, a};
  return {c, a, b};
}

}  // namespace

::testing::AssertionResult CheckTetMesh(const Msh::CMesh3D& mesh) {
  using ::testing::AssertionFailure;
  if (mesh.tet_arrays.size() != 1) return AssertionFailure() << "expected one tetrahedron array";
  const std::vector<Msh::MeshTet>& tets = mesh.tet_arrays[0].elems;
  std::map<std::array<int, 3>, int> open_faces;  // outward-oriented boundary faces
  for (int i = 0; i < static_cast<int>(tets.size()); ++i) {
    const Msh::MeshTet& tet = tets[i];
    const double vol = SignedVolume(mesh, tet.pnt);
    if (!(vol > 0.0)) return AssertionFailure() << "tet " << i << " volume " << vol;
    for (int j = 0; j < 4; ++j) {
      const int* f = Msh::TetFaceNodes[j];
      if (tet.adj_type[j] == -1) {
        open_faces[Canonical(tet.pnt[f[0]], tet.pnt[f[1]], tet.pnt[f[2]])] += 1;
        continue;
      }
      if (tet.adj_type[j] != -2) return AssertionFailure() << "tet " << i << " face type " << tet.adj_type[j];
      const int u = tet.adj[j];
      const int r = tet.adj_rel[j];
      if (u < 0 || u >= static_cast<int>(tets.size()) || r < 0 || r >= 12) return AssertionFailure() << "bad link";
      const int* perm = Msh::TetRelation[r];
      // perm[k]: the neighbour's index of node k; node j maps to the neighbour's
      // opposite node, whose face links back with the inverse relation.
      const int g = perm[j];
      for (int k = 0; k < 4; ++k) {
        if (k != j && tets[u].pnt[perm[k]] != tet.pnt[k]) return AssertionFailure() << "tet " << i << " face " << j << " nodes";
      }
      if (tets[u].adj_type[g] != -2 || tets[u].adj[g] != i || tets[u].adj_rel[g] != Msh::TetRelationInv[r]) {
        return AssertionFailure() << "tet " << i << " face " << j << " not linked back from " << u;
      }
    }
  }
  // Every open face must be covered once, by an outward surface triangle, and vice versa.
  std::map<std::array<int, 3>, int> surface;
  for (const auto& ta : mesh.tri_arrays) {
    for (const Msh::MeshTri3D& tri : ta.elems) surface[Canonical(tri.pnt[0], tri.pnt[1], tri.pnt[2])] += 1;
  }
  for (const auto& face : open_faces) {
    if (face.second != 1) return AssertionFailure() << "an open face belongs to " << face.second << " tets";
    auto s = surface.find(face.first);
    if (s == surface.end() || s->second != 1) {
      return AssertionFailure() << "open face " << face.first[0] << " " << face.first[1] << " " << face.first[2]
                                << " has no outward surface triangle";
    }
  }
  if (surface.size() != open_faces.size()) return AssertionFailure() << "surface triangles not on the solid's boundary";
  return ::testing::AssertionSuccess();
}

}  // namespace MshTest
