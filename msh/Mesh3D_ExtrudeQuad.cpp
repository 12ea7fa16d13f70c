// Extrusion of a 2D quad mesh into hexahedra. The 2D mesher of this program makes
// no quads; this path keeps the extruded mesh complete for quad input.
#include <algorithm>
#include <array>

#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"
#include "msh/TetTables.h"

namespace Msh {

namespace {

template <class Elem>
MeshArray3D<Elem> MakeArray(int id, int id_cad, int id_source, int position) {
  MeshArray3D<Elem> array;
  array.id = id;
  array.id_cad = id_cad;
  array.id_source_array = id_source;
  array.position = position;
  return array;
}

MeshQuad3D MakeQuad3D(int p0, int p1, int p2, int p3) {
  MeshQuad3D quad = {};
  quad.pnt[0] = p0;
  quad.pnt[1] = p1;
  quad.pnt[2] = p2;
  quad.pnt[3] = p3;
  return quad;
}

MeshBar MakeBar(int p0, int p1) { return MeshBar{{p0, p1}, {0, 0}, {0, 0}}; }

}  // namespace

bool CMesh3D_Extrude::ExtrudeQuads(const CMesher2D& mesher, int nlayer, double dz) {
  const int np = static_cast<int>(mesher.points.size());
  const MeshQuadArray& quad2d = mesher.quad_arrays[0];
  diag_flags.clear();
  bar_diag_from_start.clear();

  int next_id = 1;
  std::vector<int> bottom_of_id(mesher.index_of_id.size(), 0);
  std::vector<int> top_of_id(mesher.index_of_id.size(), 0);
  std::vector<int> swept_of_id(mesher.index_of_id.size(), 0);
  for (int pass = 0; pass < 2; ++pass) {
    for (const MeshVertexElem& v : mesher.vertex_elems) {
      const int id = next_id++;
      (pass == 0 ? bottom_of_id : top_of_id)[v.id] = id;
      vertex_elems.push_back(MeshVertexElem3D{id, v.id_cad, v.id, pass == 0 ? POS_BOTTOM : POS_TOP,
                                              v.ipoint + (pass == 0 ? 0 : nlayer * np)});
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (const MeshBarArray& b : mesher.bar_arrays) {
      const int id = next_id++;
      (pass == 0 ? bottom_of_id : top_of_id)[b.id] = id;
      bar_arrays.push_back(MakeArray<MeshBar>(id, b.id_cad, b.id, pass == 0 ? POS_BOTTOM : POS_TOP));
    }
  }
  for (const MeshVertexElem& v : mesher.vertex_elems) {
    const int id = next_id++;
    swept_of_id[v.id] = id;
    bar_arrays.push_back(MakeArray<MeshBar>(id, v.id_cad, v.id, POS_SWEPT));
  }
  const int id_bottom = next_id++;
  quad_arrays.push_back(MakeArray<MeshQuad3D>(id_bottom, quad2d.id_cad, quad2d.id, POS_BOTTOM));
  const int id_top = next_id++;
  quad_arrays.push_back(MakeArray<MeshQuad3D>(id_top, quad2d.id_cad, quad2d.id, POS_TOP));
  for (const MeshBarArray& b : mesher.bar_arrays) {
    const int id = next_id++;
    swept_of_id[b.id] = id;
    quad_arrays.push_back(MakeArray<MeshQuad3D>(id, b.id_cad, b.id, POS_SWEPT));
  }
  const int id_hex = next_id++;
  hex_arrays.push_back(MakeArray<MeshHex>(id_hex, quad2d.id_cad, quad2d.id, POS_SWEPT));

  BuildQuadConnectivity(mesher, nlayer);

  points.resize(static_cast<std::size_t>(nlayer + 1) * np);
  for (int k = 0; k <= nlayer; ++k) {
    for (int i = 0; i < np; ++i) points[k * np + i] = Com::CVector3D(mesher.points[i].x, mesher.points[i].y, k * dz);
  }
  BuildHexAdjacency();

  included_ids.assign(next_id, std::vector<unsigned>());
  auto add = [this](int id, int member) { included_ids[id].push_back(static_cast<unsigned>(member)); };
  for (const MeshBarArray& b : mesher.bar_arrays) {
    add(bottom_of_id[b.id], bottom_of_id[b.id_vertex_start]);
    add(bottom_of_id[b.id], bottom_of_id[b.id_vertex_end]);
    add(top_of_id[b.id], top_of_id[b.id_vertex_start]);
    add(top_of_id[b.id], top_of_id[b.id_vertex_end]);
    for (int v : {b.id_vertex_start, b.id_vertex_end}) {
      add(swept_of_id[b.id], bottom_of_id[v]);
      add(swept_of_id[b.id], top_of_id[v]);
      add(swept_of_id[b.id], swept_of_id[v]);
    }
    add(swept_of_id[b.id], bottom_of_id[b.id]);
    add(swept_of_id[b.id], top_of_id[b.id]);
  }
  for (const MeshVertexElem& v : mesher.vertex_elems) {
    add(swept_of_id[v.id], bottom_of_id[v.id]);
    add(swept_of_id[v.id], top_of_id[v.id]);
  }
  for (unsigned member : mesher.IncludedIds(quad2d.id)) {
    add(id_bottom, bottom_of_id[member]);
    add(id_top, top_of_id[member]);
    add(id_hex, bottom_of_id[member]);
    add(id_hex, top_of_id[member]);
    add(id_hex, swept_of_id[member]);
  }
  add(id_hex, id_bottom);
  add(id_hex, id_top);
  MakeIdTables();
  return true;
}

void CMesh3D_Extrude::BuildQuadConnectivity(const CMesher2D& mesher, int nlayer) {
  const int nv = static_cast<int>(mesher.vertex_elems.size());
  const int nb = static_cast<int>(mesher.bar_arrays.size());
  const int np = static_cast<int>(mesher.points.size());
  const int top = nlayer * np;
  for (int b = 0; b < nb; ++b) {
    for (const MeshBar& bar : mesher.bar_arrays[b].bars) {
      bar_arrays[b].elems.push_back(MakeBar(bar.pnt[0], bar.pnt[1]));
      bar_arrays[nb + b].elems.push_back(MakeBar(bar.pnt[0] + top, bar.pnt[1] + top));
    }
  }
  for (int v = 0; v < nv; ++v) {
    const int ip = mesher.vertex_elems[v].ipoint;
    for (int k = 0; k < nlayer; ++k) bar_arrays[2 * nb + v].elems.push_back(MakeBar(ip + k * np, ip + (k + 1) * np));
  }
  for (const MeshQuad& q : mesher.quad_arrays[0].quads) {
    quad_arrays[0].elems.push_back(MakeQuad3D(q.pnt[3], q.pnt[2], q.pnt[1], q.pnt[0]));
    quad_arrays[1].elems.push_back(MakeQuad3D(q.pnt[0] + top, q.pnt[1] + top, q.pnt[2] + top, q.pnt[3] + top));
  }
  for (int b = 0; b < nb; ++b) {
    for (int k = 0; k < nlayer; ++k) {
      for (const MeshBar& bar : mesher.bar_arrays[b].bars) {
        const int a = bar.pnt[0] + k * np, c = bar.pnt[1] + k * np;
        quad_arrays[2 + b].elems.push_back(MakeQuad3D(a, c, c + np, a + np));
      }
    }
  }
  for (int k = 0; k < nlayer; ++k) {
    for (const MeshQuad& q : mesher.quad_arrays[0].quads) {
      MeshHex hex = {};
      for (int i = 0; i < 4; ++i) {
        hex.pnt[i] = q.pnt[i] + k * np;
        hex.pnt[4 + i] = q.pnt[i] + (k + 1) * np;
      }
      hex_arrays[0].elems.push_back(hex);
    }
  }
}

void CMesh3D_Extrude::BuildHexAdjacency() {
  std::vector<MeshHex>& hexes = hex_arrays[0].elems;
  // Faces keyed by their sorted point sets; two hexahedra with the same key share it.
  std::vector<std::pair<std::array<int, 4>, int>> faces;  // (key, hex * 6 + face)
  for (std::size_t h = 0; h < hexes.size(); ++h) {
    for (int f = 0; f < 6; ++f) {
      hexes[h].adj_type[f] = -1;
      hexes[h].adj[f] = 0;
      hexes[h].adj_rel[f] = 0;
      std::array<int, 4> key;
      for (int m = 0; m < 4; ++m) key[m] = hexes[h].pnt[HexFaceNodes[f][m]];
      std::sort(key.begin(), key.end());
      faces.push_back(std::make_pair(key, static_cast<int>(h * 6 + f)));
    }
  }
  std::sort(faces.begin(), faces.end());
  for (std::size_t i = 0; i + 1 < faces.size(); ++i) {
    if (faces[i].first != faces[i + 1].first) continue;
    const int h0 = faces[i].second / 6, f0 = faces[i].second % 6;
    const int h1 = faces[i + 1].second / 6, f1 = faces[i + 1].second % 6;
    hexes[h0].adj_type[f0] = -2;
    hexes[h0].adj[f0] = h1;
    hexes[h0].adj_rel[f0] = f1;
    hexes[h1].adj_type[f1] = -2;
    hexes[h1].adj[f1] = h0;
    hexes[h1].adj_rel[f1] = f0;
    ++i;
  }
}

}  // namespace Msh
