/*
 * Lays out the 3D arrays, points, bars and include lists of a 2D mesh extruded in layers.
 * AddExtrudedArrays comes first: it creates empty arrays and returns the id tables that
 * MakeExtrudedIncludes later uses to translate 2D ids. BuildBarLayers instead finds its arrays by
 * position, so it depends on the order in which they were appended. Point numbering is shared by
 * all steps: moving up one layer adds the 2D point count to an index.
 */
#include "msh/ExtrudeLayout.h"

#include "com/Assert.h"

namespace Msh {

namespace {

template <class Elem>
MeshArray3D<Elem> MakeArray(int id, int id_cad, int id_source, ExtrudePosition position) {
  MeshArray3D<Elem> array;
  array.id = id;
  array.id_cad = id_cad;
  array.id_source_array = id_source;
  array.position = position;
  return array;
}

// Only the two end points are given; the remaining two pairs start at zero.
MeshBar MakeBar(int p0, int p1) { return MeshBar{{p0, p1}, {0, 0}, {0, 0}}; }

}  // namespace

// For a 2D mesh with 4 vertices and 4 bar arrays, the vertex copies get ids 1-4 and 5-8, the bar
// copies 9-12 and 13-16, the vertical bars 17-20, the face copies 21 and 22, the sides 23-26 and
// the volume 27, leaving next_id at 28.
template <class Face, class Volume>
ExtrudeIds AddExtrudedArrays(const CMesher2D& mesher, int id_face_cad, int id_face, int nlayer, CMesh3D& mesh,
                             std::vector<MeshArray3D<Face>>& faces, std::vector<MeshArray3D<Volume>>& volumes) {
  const int np = static_cast<int>(mesher.Points().size());
  ExtrudeIds ids;
  // Sized by the 2D id table so that a 2D id can index them directly. Vertices and bar arrays
  // share one id range, so one table serves both.
  ids.bottom_of_id.assign(mesher.IdTableLength(), 0);
  ids.top_of_id.assign(mesher.IdTableLength(), 0);
  ids.swept_of_id.assign(mesher.IdTableLength(), 0);
  // Arrays in creation order; on a cleared mesh GetFreeId() is 1, 2, 3, ...
  int& next_id = ids.next_id;
  for (int pass = 0; pass < 2; ++pass) {
    for (const MeshVertexElem& v : mesher.VertexElems()) {
      const int id = next_id++;
      (pass == 0 ? ids.bottom_of_id : ids.top_of_id)[v.id] = id;
      // With np = 5 and nlayer = 3, 2D point 2 has its top copy at 2 + 3 * 5 = 17, matching the
      // numbering in SetLayerPoints.
      mesh.vertex_elems.push_back(MeshVertexElem3D{id, v.id_cad, v.id, pass == 0 ? POS_BOTTOM : POS_TOP,
                                                   v.ipoint + (pass == 0 ? 0 : nlayer * np)});
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (const MeshBarArray& b : mesher.BarArrays()) {
      const int id = next_id++;
      (pass == 0 ? ids.bottom_of_id : ids.top_of_id)[b.id] = id;
      mesh.bar_arrays.push_back(MakeArray<MeshBar>(id, b.id_cad, b.id, pass == 0 ? POS_BOTTOM : POS_TOP));
    }
  }
  // These arrays must follow both sets of bar copies, because BuildBarLayers looks for vertex v at
  // position 2 * nb + v.
  for (const MeshVertexElem& v : mesher.VertexElems()) {
    const int id = next_id++;
    ids.swept_of_id[v.id] = id;
    mesh.bar_arrays.push_back(MakeArray<MeshBar>(id, v.id_cad, v.id, POS_SWEPT));
  }
  ids.id_bottom_face = next_id++;
  faces.push_back(MakeArray<Face>(ids.id_bottom_face, id_face_cad, id_face, POS_BOTTOM));
  ids.id_top_face = next_id++;
  faces.push_back(MakeArray<Face>(ids.id_top_face, id_face_cad, id_face, POS_TOP));
  for (const MeshBarArray& b : mesher.BarArrays()) {
    const int id = next_id++;
    ids.swept_of_id[b.id] = id;
    faces.push_back(MakeArray<Face>(id, b.id_cad, b.id, POS_SWEPT));
  }
  ids.id_volume = next_id++;
  volumes.push_back(MakeArray<Volume>(ids.id_volume, id_face_cad, id_face, POS_SWEPT));
  // These counts hold only if the mesh had no vertex or bar arrays on entry.
  TARNWICK_ASSERT_CMP(mesh.vertex_elems.size(), ==, 2 * mesher.VertexElems().size());
  TARNWICK_ASSERT_CMP(mesh.bar_arrays.size(), ==, 2 * mesher.BarArrays().size() + mesher.VertexElems().size());
  return ids;
}

// The template body is in this source file, so another face and volume pair needs its own
// instantiation here.
template ExtrudeIds AddExtrudedArrays<MeshTri3D, MeshTet>(const CMesher2D&, int, int, int, CMesh3D&,
                                                          std::vector<MeshArray3D<MeshTri3D>>&,
                                                          std::vector<MeshArray3D<MeshTet>>&);
template ExtrudeIds AddExtrudedArrays<MeshQuad3D, MeshHex>(const CMesher2D&, int, int, int, CMesh3D&,
                                                           std::vector<MeshArray3D<MeshQuad3D>>&,
                                                           std::vector<MeshArray3D<MeshHex>>&);

void SetLayerPoints(const CMesher2D& mesher, int nlayer, double dz, std::vector<Com::CVector3D>& points) {
  const int np = static_cast<int>(mesher.Points().size());
  points.resize(static_cast<std::size_t>(nlayer + 1) * np);
  // Runs to nlayer inclusive, since nlayer layers have nlayer + 1 levels of points. Each height is
  // computed from k, so rounding does not build up from layer to layer.
  for (int k = 0; k <= nlayer; ++k) {
    for (int i = 0; i < np; ++i)
      points[k * np + i] = Com::CVector3D(mesher.Points()[i].x, mesher.Points()[i].y, k * dz);
  }
}

// Existing elements are cleared first, so a repeated call with another layer count replaces the
// bars instead of adding to them. The points must be numbered for the same nlayer.
void BuildBarLayers(const CMesher2D& mesher, int nlayer, std::vector<MeshArray3D<MeshBar>>& bar_arrays) {
  const int nv = static_cast<int>(mesher.VertexElems().size());
  const int nb = static_cast<int>(mesher.BarArrays().size());
  const int np = static_cast<int>(mesher.Points().size());
  const int top = nlayer * np;
  TARNWICK_ASSERT_CMP(static_cast<int>(bar_arrays.size()), ==, 2 * nb + nv);
  for (int b = 0; b < nb; ++b) {
    std::vector<MeshBar>& bottom = bar_arrays[b].elems;
    std::vector<MeshBar>& upper = bar_arrays[nb + b].elems;
    bottom.clear();
    upper.clear();
    for (const MeshBar& bar : mesher.BarArrays()[b].bars) {
      bottom.push_back(MakeBar(bar.pnt[0], bar.pnt[1]));
      upper.push_back(MakeBar(bar.pnt[0] + top, bar.pnt[1] + top));
    }
  }
  for (int v = 0; v < nv; ++v) {
    std::vector<MeshBar>& vertical = bar_arrays[2 * nb + v].elems;
    vertical.clear();
    const int ip = mesher.VertexElems()[v].ipoint;
    // With np = 4, nlayer = 2 and ip = 1 this gives the bars (1, 5) and (5, 9), running upwards.
    for (int k = 0; k < nlayer; ++k) vertical.push_back(MakeBar(ip + k * np, ip + (k + 1) * np));
  }
}

void MakeExtrudedIncludes(const CMesher2D& mesher, int id_face, const ExtrudeIds& ids,
                          std::vector<std::vector<unsigned>>& included_ids) {
  const std::vector<int>& bottom_of_id = ids.bottom_of_id;
  const std::vector<int>& top_of_id = ids.top_of_id;
  const std::vector<int>& swept_of_id = ids.swept_of_id;
  // Drops any earlier lists and makes one per id, including an empty one for id 0, so add can
  // index by id directly.
  included_ids.assign(ids.next_id, std::vector<unsigned>());
  auto add = [&included_ids](int id, int member) { included_ids[id].push_back(static_cast<unsigned>(member)); };
  for (const MeshBarArray& b : mesher.BarArrays()) {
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
  for (const MeshVertexElem& v : mesher.VertexElems()) {
    add(swept_of_id[v.id], bottom_of_id[v.id]);
    add(swept_of_id[v.id], top_of_id[v.id]);
  }
  // Members are expected to be vertices or bar arrays of the 2D mesh, as other ids map to 0 in the
  // tables. For a vertex the swept entry is its vertical bar array, for a bar array its side
  // surface.
  for (unsigned member : mesher.IncludedIds(static_cast<unsigned>(id_face))) {
    add(ids.id_bottom_face, bottom_of_id[member]);
    add(ids.id_top_face, top_of_id[member]);
    add(ids.id_volume, bottom_of_id[member]);
    add(ids.id_volume, top_of_id[member]);
    add(ids.id_volume, swept_of_id[member]);
  }
  add(ids.id_volume, ids.id_bottom_face);
  add(ids.id_volume, ids.id_top_face);
}

}  // namespace Msh
