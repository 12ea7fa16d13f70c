#include <array>
#include <climits>
#include <cmath>
#include <iostream>
#include <utility>

#include "com/Assert.h"
#include "msh/ExtrudeLayout.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"
#include "msh/Messages.h"
#include "msh/TetTables.h"
#include "msh/TriTables.h"

namespace Msh {

namespace {

MeshTri3D MakeTri3D(int p0, int p1, int p2) {
  MeshTri3D tri = {};
  tri.pnt[0] = p0;
  tri.pnt[1] = p1;
  tri.pnt[2] = p2;
  return tri;
}

MeshTet MakeTet(int p0, int p1, int p2, int p3) {
  MeshTet tet = {};
  tet.pnt[0] = p0;
  tet.pnt[1] = p1;
  tet.pnt[2] = p2;
  tet.pnt[3] = p3;
  for (int j = 0; j < 4; ++j) tet.adj_type[j] = FACE_OPEN;
  return tet;
}

// The three tetrahedra of the prism over a triangle for each mixed flag triple
// (f[0], f[1], f[2]), indexed by f[0] * 4 + f[1] * 2 + f[2] - 1. A node is 0-2 for
// corner 0-2 on the lower layer and 3-5 for the same corner on the upper one. The
// triples (0,0,0) and (1,1,1) have no cut.
constexpr int kPrismCuts[6][3][4] = {
    {{0, 1, 2, 3}, {1, 2, 3, 5}, {5, 4, 3, 1}},  // (0,0,1)
    {{0, 1, 2, 5}, {0, 1, 5, 4}, {5, 4, 3, 0}},  // (0,1,0)
    {{0, 1, 2, 5}, {0, 1, 5, 3}, {5, 4, 3, 1}},  // (0,1,1)
    {{0, 1, 2, 4}, {2, 0, 4, 3}, {5, 4, 3, 2}},  // (1,0,0)
    {{0, 1, 2, 3}, {1, 2, 3, 4}, {5, 4, 3, 2}},  // (1,0,1)
    {{0, 1, 2, 4}, {2, 0, 4, 5}, {5, 4, 3, 0}},  // (1,1,0)
};

// The three tetrahedra of the prism over triangle (p0, p1, p2) for its flags; pi
// is pi on the lower layer, qi the same point on the upper layer.
void CutPrism(const int p[3], const int q[3], const std::array<int, 3>& f, MeshTet out[3]) {
  const int code = f[0] * 4 + f[1] * 2 + f[2];
  // AssignDiagonals leaves no prism with three equal flags.
  TARNWICK_ASSERT_CMP(code, >=, 1);
  TARNWICK_ASSERT_CMP(code, <=, 6);
  const int node[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
  for (int k = 0; k < 3; ++k) {
    const int* cut = kPrismCuts[code - 1][k];
    out[k] = MakeTet(node[cut[0]], node[cut[1]], node[cut[2]], node[cut[3]]);
  }
}

bool AllEqual(const std::array<int, 3>& f) { return f[0] == f[1] && f[1] == f[2]; }

// Interior edges: the lower-indexed triangle gets 0, the other 1; boundary
// edges keep 0.
void InitialDiagonals(const std::vector<MeshTri>& tris, std::vector<std::array<int, 3>>& f) {
  f.assign(tris.size(), std::array<int, 3>{0, 0, 0});
  for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
    for (int e = 0; e < 3; ++e) {
      if (tris[t].adj_type[e] != ADJ_TRI) continue;
      f[tris[t].adj[e]][TriRelation[tris[t].adj_rel[e]][e]] = 1 - f[t][e];
    }
  }
}

// Hands the equal flag v of bad triangle t to a neighbour across an ADJ_TRI edge
// that is not done: first one whose two other flags are not both v (so that it
// does not turn bad by it), failing that any. Marks t done. False when no
// neighbour can take it.
bool HandOverEqualFlag(const std::vector<MeshTri>& tris, std::vector<std::array<int, 3>>& f, std::vector<bool>& done,
                       int t) {
  const int v = f[t][0];
  int chosen = -1;
  for (int round = 0; round < 2 && chosen < 0; ++round) {
    for (int e = 0; e < 3; ++e) {
      if (tris[t].adj_type[e] != ADJ_TRI) continue;
      const int u = tris[t].adj[e];
      if (done[u]) continue;
      const int g = TriRelation[tris[t].adj_rel[e]][e];
      if (round == 0 && f[u][TriNext[g]] == v && f[u][TriPrev[g]] == v) continue;
      chosen = e;
      break;
    }
  }
  if (chosen < 0) return false;
  const int u = tris[t].adj[chosen];
  f[u][TriRelation[tris[t].adj_rel[chosen]][chosen]] = v;
  f[t][chosen] = 1 - v;
  done[t] = true;
  return true;
}

// The repair sweeps: up to ten rounds of up to three passes, each pass handing
// the equal flag of every bad triangle that is not done to a neighbour. Stops
// when a pass finds no bad triangle; a round starts afresh (done marks cleared)
// when a pass after the first finds fewer than half the bad triangles of the
// pass before.
void RepairSweeps(const std::vector<MeshTri>& tris, std::vector<std::array<int, 3>>& f) {
  const int nt = static_cast<int>(tris.size());
  std::vector<bool> done(nt, false);
  int prev = 0;
  bool first_pass = true;
  for (int outer = 0; outer < 10; ++outer) {
    for (int pass = 0; pass < 3; ++pass) {
      int nbad = 0;
      for (int t = 0; t < nt; ++t) {
        if (done[t] || !AllEqual(f[t])) continue;
        ++nbad;
        HandOverEqualFlag(tris, f, done, t);
      }
      if (nbad == 0) return;
      const bool restart = !first_pass && nbad < 0.5 * prev;
      first_pass = false;
      if (restart) {
        done.assign(nt, false);
        break;
      }
      prev = nbad;
    }
  }
}

// Mends the prisms still without a cut. A triangle on the boundary gives up its
// first bar edge's flag: nothing lies across a bar, and the side surface of that
// bar is cut to match. If an interior one is left, every diagonal is taken from
// the lower-numbered point upwards instead: that orientation has no cycle, so no
// prism is left uncut and shared faces still match.
void MendUncutPrisms(const std::vector<MeshTri>& tris, std::vector<std::array<int, 3>>& f) {
  const int nt = static_cast<int>(tris.size());
  bool interior_bad = false;
  for (int t = 0; t < nt; ++t) {
    if (!AllEqual(f[t])) continue;
    int bar_edge = -1;
    for (int e = 0; e < 3 && bar_edge < 0; ++e) {
      if (tris[t].adj_type[e] >= 0) bar_edge = e;
    }
    if (bar_edge >= 0) {
      f[t][bar_edge] = 1 - f[t][bar_edge];
    } else {
      interior_bad = true;
    }
  }
  if (!interior_bad) return;
  for (int t = 0; t < nt; ++t) {
    for (int e = 0; e < 3; ++e) {
      f[t][e] = (tris[t].pnt[TriEdgeNodes[e][0]] < tris[t].pnt[TriEdgeNodes[e][1]]) ? 0 : 1;
    }
  }
}

}  // namespace

CMesh3D_Extrude::CMesh3D_Extrude() {}

CMesh3D_Extrude::~CMesh3D_Extrude() {}

bool CMesh3D_Extrude::Extrude(const CMesher2D& mesher, double height, double elen) {
  const auto check = InvariantsCheckOnExit("CMesh3D_Extrude::Extrude");
  // 1. Check everything first.
  if (!(height > 0.0) || !(elen > 0.0) || !std::isfinite(height) || !std::isfinite(elen)) return false;
  const double layers = std::floor(height / elen);
  // Zero layers (thickness below the layer length) leave no prism to build.
  if (!(layers >= 1.0)) return false;
  const double np = static_cast<double>(mesher.Points().size());
  if (np == 0.0 || (layers + 1.0) * np > static_cast<double>(INT_MAX)) return false;
  const int nlayer = static_cast<int>(layers);
  const double dz = height / nlayer;
  const bool is_tri = mesher.TriArrays().size() == 1 && mesher.QuadArrays().empty();
  const bool is_quad = mesher.QuadArrays().size() == 1 && mesher.TriArrays().empty();
  if (!is_tri && !is_quad) return false;
  // 2. Build.
  Clear();
  return is_tri ? ExtrudeTriangles(mesher, nlayer, dz) : ExtrudeQuads(mesher, nlayer, dz);
}

bool CMesh3D_Extrude::ExtrudeTriangles(const CMesher2D& mesher, int nlayer, double dz) {
  const MeshTriArray& tri2d = mesher.TriArrays()[0];
  AssignDiagonals(mesher);
  const ExtrudeIds ids = AddExtrudedArrays(mesher, tri2d.id_cad, tri2d.id, nlayer, *this, tri_arrays, tet_arrays);
  // Points before the connectivity: the face search indexes them.
  SetLayerPoints(mesher, nlayer, dz, points);
  BuildConnectivity(mesher, nlayer);
  std::vector<std::vector<unsigned>> includes;
  MakeExtrudedIncludes(mesher, tri2d.id, ids, includes);
  id_table.SetIncludes(std::move(includes));
  MakeIdTables();
  return true;
}

void CMesh3D_Extrude::AssignDiagonals(const CMesher2D& mesher) {
  diag_flags.clear();
  bar_diag_from_start.clear();
  if (mesher.TriArrays().size() != 1) return;  // only a single triangle array is extruded
  const std::vector<MeshTri>& tris = mesher.TriArrays()[0].tris;
  std::vector<std::array<int, 3>>& f = diag_flags;

  // 1. - 3. A flag per edge, repaired so that every prism is cut into three. A
  //    mesh made as a mirror image is cut as the image was, in the image's corner
  //    order; its edges 1 and 2 are the image's 2 and 1, and each runs the other
  //    way, so every flag turns over.
  const bool mirrored = mesher.IsMirrorImage();
  const std::vector<MeshTri> image_tris = mirrored ? WithCornersSwapped(tris) : std::vector<MeshTri>();
  const std::vector<MeshTri>& cut_tris = mirrored ? image_tris : tris;
  InitialDiagonals(cut_tris, f);
  RepairSweeps(cut_tris, f);
  MendUncutPrisms(cut_tris, f);
  if (mirrored) {
    for (std::array<int, 3>& flags : f) flags = {1 - flags[0], 1 - flags[2], 1 - flags[1]};
  }

  // 4. Side diagonals follow the triangle on each bar.
  const int id_tri = mesher.TriArrays()[0].id;
  bar_diag_from_start.assign(mesher.BarArrays().size(), std::vector<bool>());
  for (std::size_t b = 0; b < mesher.BarArrays().size(); ++b) {
    const MeshBarArray& ba = mesher.BarArrays()[b];
    const int side = (ba.id_side[0] == id_tri) ? 0 : ((ba.id_side[1] == id_tri) ? 1 : -1);
    bar_diag_from_start[b].assign(ba.bars.size(), true);
    if (side < 0) continue;
    for (std::size_t j = 0; j < ba.bars.size(); ++j) {
      const int t = ba.bars[j].tri[side];
      const int e = ba.bars[j].tri_edge[side];
      const bool edge_runs_with_bar = tris[t].pnt[TriEdgeNodes[e][0]] == ba.bars[j].pnt[0];
      bar_diag_from_start[b][j] = (f[t][e] == 0) == edge_runs_with_bar;
    }
  }
}

void CMesh3D_Extrude::BuildConnectivity(const CMesher2D& mesher, int nlayer) {
  const int nv = static_cast<int>(mesher.VertexElems().size());
  const int nb = static_cast<int>(mesher.BarArrays().size());
  const int np = static_cast<int>(mesher.Points().size());
  const int top = nlayer * np;
  const MeshTriArray& tri2d = mesher.TriArrays()[0];
  const int nt = static_cast<int>(tri2d.tris.size());
  // The arrays made by the extrusion of this 2D mesh, in their creation order.
  TARNWICK_ASSERT_CMP(static_cast<int>(bar_arrays.size()), ==, 2 * nb + nv);
  TARNWICK_ASSERT_CMP(static_cast<int>(tri_arrays.size()), ==, 2 + nb);
  TARNWICK_ASSERT_CMP(tet_arrays.size(), ==, 1u);
  TARNWICK_ASSERT_CMP(static_cast<int>(diag_flags.size()), ==, nt);
  BuildBarLayers(mesher, nlayer, bar_arrays);

  // Bottom (facing -z) and top triangles.
  std::vector<MeshTri3D>& bottom = tri_arrays[0].elems;
  std::vector<MeshTri3D>& upper = tri_arrays[1].elems;
  bottom.clear();
  upper.clear();
  for (const MeshTri& tri : tri2d.tris) {
    bottom.push_back(MakeTri3D(tri.pnt[2], tri.pnt[1], tri.pnt[0]));
    upper.push_back(MakeTri3D(tri.pnt[0] + top, tri.pnt[1] + top, tri.pnt[2] + top));
  }

  // Side triangles, cut along the same diagonal as the prism beside them and facing
  // away from the loop.
  const int id_tri = tri2d.id;
  for (int b = 0; b < nb; ++b) {
    const MeshBarArray& ba = mesher.BarArrays()[b];
    const bool loop_on_right = ba.id_side[0] != id_tri && ba.id_side[1] == id_tri;
    const int nbar = static_cast<int>(ba.bars.size());
    std::vector<MeshTri3D>& side = tri_arrays[2 + b].elems;
    side.assign(static_cast<std::size_t>(2) * nlayer * nbar, MeshTri3D());
    for (int k = 0; k < nlayer; ++k) {
      for (int j = 0; j < nbar; ++j) {
        const int a0 = ba.bars[j].pnt[0] + k * np, c0 = ba.bars[j].pnt[1] + k * np;
        const int a1 = a0 + np, c1 = c0 + np;
        MeshTri3D first, second;
        if (bar_diag_from_start[b][j]) {
          first = MakeTri3D(a0, c0, c1);
          second = MakeTri3D(a0, c1, a1);
        } else {
          first = MakeTri3D(a0, c0, a1);
          second = MakeTri3D(c0, c1, a1);
        }
        if (loop_on_right) {
          std::swap(first.pnt[1], first.pnt[2]);
          std::swap(second.pnt[1], second.pnt[2]);
        }
        side[2 * (k * nbar + j)] = first;
        side[2 * (k * nbar + j) + 1] = second;
      }
    }
  }

  // Tetrahedra, three per prism.
  std::vector<MeshTet>& tets = tet_arrays[0].elems;
  tets.assign(static_cast<std::size_t>(3) * nlayer * nt, MeshTet());
  for (int k = 0; k < nlayer; ++k) {
    for (int t = 0; t < nt; ++t) {
      const MeshTri& tri = tri2d.tris[t];
      const int p[3] = {tri.pnt[0] + k * np, tri.pnt[1] + k * np, tri.pnt[2] + k * np};
      const int q[3] = {p[0] + np, p[1] + np, p[2] + np};
      CutPrism(p, q, diag_flags[t], &tets[3 * (k * nt + t)]);
    }
  }
  BuildTetAdjacency();
}

void CMesh3D_Extrude::BuildTetAdjacency() {
  std::vector<MeshTet>& tets = tet_arrays[0].elems;
  const int ntet = static_cast<int>(tets.size());
  // 1. Open faces, and the tetrahedra around every point (compressed rows).
  std::vector<int> row(points.size() + 1, 0);
  for (MeshTet& tet : tets) {
    for (int j = 0; j < 4; ++j) {
      tet.adj_type[j] = FACE_OPEN;
      tet.adj[j] = 0;
      tet.adj_rel[j] = 0;
      ++row[tet.pnt[j] + 1];
    }
  }
  for (std::size_t i = 0; i + 1 < row.size(); ++i) row[i + 1] += row[i];
  std::vector<int> tets_of_point(row.back());
  std::vector<int> fill(row.begin(), row.end() - 1);
  for (int i = 0; i < ntet; ++i) {
    for (int j = 0; j < 4; ++j) tets_of_point[fill[tets[i].pnt[j]]++] = i;
  }

  // 2. Match every open face against the faces of the tetrahedra at its first point.
  std::vector<int> mark(points.size(), 0);
  for (int i = 0; i < ntet; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (tets[i].adj_type[j] != FACE_OPEN) continue;
      for (int m = 0; m < 3; ++m) mark[tets[i].pnt[TetFaceNodes[j][m]]] = m + 1;
      const int first = tets[i].pnt[TetFaceNodes[j][0]];
      for (int r = row[first]; r < row[first + 1]; ++r) {
        const int u = tets_of_point[r];
        if (u == i) continue;
        int g = -1;
        for (int face = 0; face < 4 && g < 0; ++face) {
          int sum = 0;
          bool all_marked = true;
          for (int m = 0; m < 3; ++m) {
            const int mk = mark[tets[u].pnt[TetFaceNodes[face][m]]];
            all_marked = all_marked && mk != 0;
            sum += mk;
          }
          if (all_marked && sum == 6) g = face;
        }
        if (g < 0) continue;
        int perm[4];
        for (int k = 0; k < 4; ++k) {
          const int mk = (k == g) ? 0 : mark[tets[u].pnt[k]];
          perm[k] = (k == g) ? j : TetFaceNodes[j][mk - 1];
        }
        const int rel = TetRelationOf[perm[0]][perm[1]];
        if (rel >= 0 && TetRelation[rel][2] == perm[2] && TetRelation[rel][3] == perm[3]) {
          tets[i].adj[j] = u;
          tets[i].adj_rel[j] = TetRelationInv[rel];
          tets[i].adj_type[j] = FACE_SHARED;
          tets[u].adj[g] = i;
          tets[u].adj_rel[g] = rel;
          tets[u].adj_type[g] = FACE_SHARED;
          break;
        }
        std::cout << Msg::kInverseElement << i << " " << u << std::endl;
      }
      // 3. Clear the marks.
      for (int m = 0; m < 3; ++m) mark[tets[i].pnt[TetFaceNodes[j][m]]] = 0;
    }
  }
}

bool CMesh3D_Extrude::UpdateCoords(const std::vector<Com::CVector2D>& points2D) {
  const auto check = InvariantsCheckOnExit("CMesh3D_Extrude::UpdateCoords");
  const std::size_t np = points2D.size();
  if (np == 0 || points.size() % np != 0) return false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i].x = points2D[i % np].x;
    points[i].y = points2D[i % np].y;
  }
  return true;
}

bool CMesh3D_Extrude::Reconnect(const CMesher2D& mesher) {
  const auto check = ConnectivityCheckOnExit("CMesh3D_Extrude::Reconnect");
  // The 2D mesh must be the one this mesh was extruded from, up to flipped edges.
  const std::size_t np = mesher.Points().size();
  if (np == 0 || points.size() % np != 0 || points.size() / np < 2) return false;
  const int nlayer = static_cast<int>(points.size() / np) - 1;
  const std::size_t nv = mesher.VertexElems().size();
  const std::size_t nb = mesher.BarArrays().size();
  if (mesher.TriArrays().size() != 1 || !mesher.QuadArrays().empty()) return false;
  if (vertex_elems.size() != 2 * nv || bar_arrays.size() != 2 * nb + nv || tri_arrays.size() != 2 + nb ||
      tet_arrays.size() != 1) {
    return false;
  }
  if (tet_arrays[0].elems.size() != 3 * nlayer * mesher.TriArrays()[0].tris.size()) return false;
  for (std::size_t b = 0; b < nb; ++b) {
    if (bar_arrays[b].elems.size() != mesher.BarArrays()[b].bars.size()) return false;
  }
  AssignDiagonals(mesher);
  BuildConnectivity(mesher, nlayer);
  return true;
}

}  // namespace Msh
