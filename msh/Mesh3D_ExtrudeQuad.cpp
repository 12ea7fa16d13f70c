// Extrusion of a 2D quad mesh into hexahedra. The 2D mesher of this program makes
// no quads; this path keeps the extruded mesh complete for quad input.
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "msh/ExtrudeLayout.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"
#include "msh/TetTables.h"

namespace Msh {

namespace {

MeshQuad3D MakeQuad3D(int p0, int p1, int p2, int p3) {
  // The empty braces zero the unfilled entries too.
  MeshQuad3D quad = {};
  quad.pnt[0] = p0;
  quad.pnt[1] = p1;
  quad.pnt[2] = p2;
  quad.pnt[3] = p3;
  return quad;
}

}  // namespace

// The arrays must be added first, because the connectivity step writes into them by position; the
// face links then need the hexahedra's nodes.
bool CMesh3D_Extrude::ExtrudeQuads(const CMesher2D& mesher, int nlayer, double dz) {
  const MeshQuadArray& quad2d = mesher.QuadArrays()[0];
  // Hexahedra have no diagonals; flags left from an earlier triangle extrusion would still be
  // handed out by DiagonalFlags.
  diag_flags.clear();
  bar_diag_from_start.clear();
  const ExtrudeIds ids = AddExtrudedArrays(mesher, quad2d.id_cad, quad2d.id, nlayer, *this, quad_arrays, hex_arrays);
  SetLayerPoints(mesher, nlayer, dz, points);
  BuildQuadConnectivity(mesher, nlayer);
  BuildHexAdjacency();
  std::vector<std::vector<unsigned>> includes;
  MakeExtrudedIncludes(mesher, quad2d.id, ids, includes);
  id_table.SetIncludes(std::move(includes));
  MakeIdTables();
  return true;
}

// Appends to the quad and hexahedron arrays without clearing them, so a second run on the same
// arrays would double their elements.
void CMesh3D_Extrude::BuildQuadConnectivity(const CMesher2D& mesher, int nlayer) {
  const int nb = static_cast<int>(mesher.BarArrays().size());
  const int np = static_cast<int>(mesher.Points().size());
  const int top = nlayer * np;
  BuildBarLayers(mesher, nlayer, bar_arrays);
  for (const MeshQuad& q : mesher.QuadArrays()[0].quads) {
    // Reversed corner order makes the bottom face the opposite way to the top, which keeps the 2D
    // order.
    quad_arrays[0].elems.push_back(MakeQuad3D(q.pnt[3], q.pnt[2], q.pnt[1], q.pnt[0]));
    quad_arrays[1].elems.push_back(MakeQuad3D(q.pnt[0] + top, q.pnt[1] + top, q.pnt[2] + top, q.pnt[3] + top));
  }
  for (int b = 0; b < nb; ++b) {
    for (int k = 0; k < nlayer; ++k) {
      for (const MeshBar& bar : mesher.BarArrays()[b].bars) {
        const int a = bar.pnt[0] + k * np, c = bar.pnt[1] + k * np;
        // Goes along the bar on the lower layer and back on the upper one, so the corners form a
        // closed loop: with np = 10, bar 2-3 in layer 1 gives 12, 13, 23, 22.
        quad_arrays[2 + b].elems.push_back(MakeQuad3D(a, c, c + np, a + np));
      }
    }
  }
  for (int k = 0; k < nlayer; ++k) {
    for (const MeshQuad& q : mesher.QuadArrays()[0].quads) {
      MeshHex hex = {};
      for (int i = 0; i < 4; ++i) {
        hex.pnt[i] = q.pnt[i] + k * np;
        // Corner 4 + i lies directly above corner i.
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
      hexes[h].adj_type[f] = FACE_OPEN;
      hexes[h].adj[f] = 0;
      hexes[h].adj_rel[f] = 0;
      std::array<int, 4> key;
      for (int m = 0; m < 4; ++m) key[m] = hexes[h].pnt[HexFaceNodes[f][m]];
      // Neighbours list a shared face in different corner orders; sorting gives both the same key.
      std::sort(key.begin(), key.end());
      // Packs hexahedron and face into one number: face 5 of hexahedron 2 is 17, and 17 / 6 and 17
      // % 6 give back 2 and 5.
      faces.push_back(std::make_pair(key, static_cast<int>(h * 6 + f)));
    }
  }
  // Brings equal keys next to each other, so comparing each entry with its successor finds the
  // pairs.
  std::sort(faces.begin(), faces.end());
  // Written as i + 1 < size because size - 1 would wrap around for an empty list.
  for (std::size_t i = 0; i + 1 < faces.size(); ++i) {
    if (faces[i].first != faces[i + 1].first) continue;
    const int h0 = faces[i].second / 6, f0 = faces[i].second % 6;
    const int h1 = faces[i + 1].second / 6, f1 = faces[i + 1].second % 6;
    hexes[h0].adj_type[f0] = FACE_SHARED;
    hexes[h0].adj[f0] = h1;
    hexes[h0].adj_rel[f0] = f1;
    hexes[h1].adj_type[f1] = FACE_SHARED;
    hexes[h1].adj[f1] = h0;
    hexes[h1].adj_rel[f1] = f0;
    // Skips the partner just linked, so each face enters at most one pair.
    ++i;
  }
}

}  // namespace Msh
