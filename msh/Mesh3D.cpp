/*
 * Answers queries about a 3D mesh whose elements sit in one vector per type. A query takes an id,
 * asks id_table for the element type and the position in that type's vector, and reads the record
 * there. The table holds positions, so MakeIdTables must run after the vectors change and before
 * the next lookup by id. The searches for the largest and the free id scan the records themselves
 * and do not depend on the table.
 */
#include "msh/Mesh3D.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "msh/IdTable.h"

namespace Msh {

namespace {

// Raises max_id in place, so calls can be chained over several vectors; an empty vector leaves it
// as it was.
template <class Array>
void MaxIdOf(const std::vector<Array>& arrays, int& max_id) {
  for (const Array& a : arrays) max_id = std::max(max_id, a.id);
}

// The index is not checked: used must be longer than the largest id in arrays.
template <class Array>
void MarkIds(const std::vector<Array>& arrays, std::vector<bool>& used) {
  for (const Array& a : arrays) used[a.id] = true;
}

// Stores the position i, which goes stale as soon as a record is inserted before it, erased or
// reordered.
template <class Array>
void RegisterAll(const std::vector<Array>& arrays, MeshElemType type, CMeshIdTable& id_table) {
  for (std::size_t i = 0; i < arrays.size(); ++i) id_table.Register(arrays[i].id, type, static_cast<int>(i));
}

// Appends without separators, so the nodes of element k start k * N entries after the first one
// appended. N must not exceed the length of pnt.
template <class Elem, int N>
void AppendNodes(const std::vector<Elem>& elems, std::vector<int>& nodes) {
  for (const Elem& e : elems) nodes.insert(nodes.end(), e.pnt, e.pnt + N);
}

}  // namespace

CMesh3D::CMesh3D() {}

CMesh3D::~CMesh3D() {}

void CMesh3D::Clear() {
  // Declared first, so the check runs on leaving, when every vector is already empty.
  const auto check = InvariantsCheckOnExit("CMesh3D::Clear");
  id_table.Clear();
  vertex_elems.clear();
  bar_arrays.clear();
  tri_arrays.clear();
  quad_arrays.clear();
  tet_arrays.clear();
  hex_arrays.clear();
  points.clear();
}

bool CMesh3D::IsId(unsigned id) const { return id_table.IsId(id); }

void CMesh3D::ElemArrayInfo(unsigned id, unsigned& id_cad, unsigned& id_source_array, ExtrudePosition& position,
                            int& extra) const {
  const int index = id_table.IndexOf(id);
  int cad = 0, source = 0;
  ExtrudePosition pos = POS_NONE;
  switch (id_table.TypeOf(id)) {
    case MESH_VERTEX: {
      const MeshVertexElem3D& v = vertex_elems[index];
      cad = v.id_cad, source = v.id_source_array, pos = v.position;
      break;
    }
    case MESH_BAR:
      cad = bar_arrays[index].id_cad, source = bar_arrays[index].id_source_array, pos = bar_arrays[index].position;
      break;
    case MESH_TRI:
      cad = tri_arrays[index].id_cad, source = tri_arrays[index].id_source_array, pos = tri_arrays[index].position;
      break;
    case MESH_QUAD:
      cad = quad_arrays[index].id_cad, source = quad_arrays[index].id_source_array, pos = quad_arrays[index].position;
      break;
    case MESH_TET:
      cad = tet_arrays[index].id_cad, source = tet_arrays[index].id_source_array, pos = tet_arrays[index].position;
      break;
    case MESH_HEX:
      cad = hex_arrays[index].id_cad, source = hex_arrays[index].id_source_array, pos = hex_arrays[index].position;
      break;
    // A type outside the six has no vector to read, so the program ends here rather than return
    // made-up values.
    default: std::abort();
  }
  id_cad = static_cast<unsigned>(cad);
  id_source_array = static_cast<unsigned>(source);
  position = pos;
  extra = 0;
}

void CMesh3D::PointCoords(std::vector<double>& coords) const {
  // Point i takes entries 3 * i to 3 * i + 2, so node 5 from Connectivity has its coordinates at
  // 15, 16 and 17.
  coords.resize(points.size() * 3);
  for (std::size_t i = 0; i < points.size(); ++i) {
    coords[3 * i] = points[i].x;
    coords[3 * i + 1] = points[i].y;
    coords[3 * i + 2] = points[i].z;
  }
}

// The returned type tells the caller the stride of nodes: two tetrahedra give 8 entries, the
// second starting at nodes[4]. Earlier contents of nodes are dropped.
MeshElemType CMesh3D::Connectivity(unsigned id, std::vector<int>& nodes) const {
  const int index = id_table.IndexOf(id);
  const MeshElemType type = id_table.TypeOf(id);
  nodes.clear();
  switch (type) {
    // A vertex record holds a single point, not a list of elements, so the result is one node.
    case MESH_VERTEX: nodes.push_back(vertex_elems[index].ipoint); break;
    case MESH_BAR: AppendNodes<MeshBar, 2>(bar_arrays[index].elems, nodes); break;
    case MESH_TRI: AppendNodes<MeshTri3D, 3>(tri_arrays[index].elems, nodes); break;
    case MESH_QUAD: AppendNodes<MeshQuad3D, 4>(quad_arrays[index].elems, nodes); break;
    case MESH_TET: AppendNodes<MeshTet, 4>(tet_arrays[index].elems, nodes); break;
    case MESH_HEX: AppendNodes<MeshHex, 8>(hex_arrays[index].elems, nodes); break;
    default: std::abort();
  }
  return type;
}

std::vector<unsigned> CMesh3D::ListElemIds() const { return id_table.Ids(); }

std::vector<unsigned> CMesh3D::IncludedIds(unsigned id) const { return id_table.IncludesOf(id); }

unsigned CMesh3D::GetMaxId() const {
  int max_id = 0;
  for (const MeshVertexElem3D& v : vertex_elems) max_id = std::max(max_id, v.id);
  MaxIdOf(bar_arrays, max_id);
  MaxIdOf(tri_arrays, max_id);
  MaxIdOf(quad_arrays, max_id);
  MaxIdOf(tet_arrays, max_id);
  MaxIdOf(hex_arrays, max_id);
  return static_cast<unsigned>(max_id);
}

unsigned CMesh3D::GetFreeId() const {
  const unsigned max_id = GetMaxId();
  // Two more than max_id, so that index max_id + 1 exists and stays false when no lower id is
  // free: ids 1, 2 and 3 give five flags, and 4 is unused.
  std::vector<bool> used(max_id + 2, false);
  for (const MeshVertexElem3D& v : vertex_elems) used[v.id] = true;
  MarkIds(bar_arrays, used);
  MarkIds(tri_arrays, used);
  MarkIds(quad_arrays, used);
  MarkIds(tet_arrays, used);
  MarkIds(hex_arrays, used);
  return LowestUnusedId(used, max_id);
}

void CMesh3D::MakeIdTables() {
  // The table must be sized before anything is registered; one more than the largest id makes that
  // id itself a valid index.
  id_table.Reset(GetMaxId() + 1);
  RegisterAll(vertex_elems, MESH_VERTEX, id_table);
  RegisterAll(bar_arrays, MESH_BAR, id_table);
  RegisterAll(tri_arrays, MESH_TRI, id_table);
  RegisterAll(quad_arrays, MESH_QUAD, id_table);
  RegisterAll(tet_arrays, MESH_TET, id_table);
  RegisterAll(hex_arrays, MESH_HEX, id_table);
}

}  // namespace Msh
