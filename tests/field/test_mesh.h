#ifndef TARNWICK_TESTS_FIELD_TEST_MESH_H
#define TARNWICK_TESTS_FIELD_TEST_MESH_H

#include <map>
#include <vector>

#include "msh/Mesh.h"

// A hand-made mesh behind IMesh: element arrays are listed by id with their
// type, connectivity, CAD origin, extrusion position and include list.
class CTestMesh : public Msh::IMesh {
 public:
  struct Array {
    Msh::MeshElemType type;
    std::vector<int> nodes;
    unsigned id_cad;
    unsigned id_source;
    Msh::ExtrudePosition position;
    std::vector<unsigned> included;
  };

  int Dimension() const override { return dim; }
  void ElemArrayInfo(unsigned id, unsigned& id_cad, unsigned& id_source, Msh::ExtrudePosition& position,
                     int& extra) const override {
    const Array& a = arrays.at(id);
    id_cad = a.id_cad;
    id_source = a.id_source;
    position = a.position;
    extra = 0;
  }
  void PointCoords(std::vector<double>& out) const override { out = coords; }
  Msh::MeshElemType Connectivity(unsigned id, std::vector<int>& out) const override {
    out = arrays.at(id).nodes;
    return arrays.at(id).type;
  }
  std::vector<unsigned> ListElemIds() const override {
    std::vector<unsigned> ids;
    for (const auto& kv : arrays) ids.push_back(kv.first);
    return ids;
  }
  std::vector<unsigned> IncludedIds(unsigned id) const override {
    const auto it = arrays.find(id);
    return it == arrays.end() ? std::vector<unsigned>() : it->second.included;
  }

  int dim = 3;
  std::vector<double> coords;
  std::map<unsigned, Array> arrays;
};

// One triangle (0,0), (1,0), (0,1) swept through one layer of height 1: six
// points, a bottom vertex, a bottom bar, a vertical bar, the bottom triangle,
// the side triangles of the bar and the three tetrahedra of the prism.
inline CTestMesh MakePrismMesh() {
  CTestMesh m;
  m.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
  m.arrays[1] = {Msh::MESH_VERTEX, {0}, 1, 1, Msh::POS_BOTTOM, {}};
  m.arrays[2] = {Msh::MESH_BAR, {0, 1}, 1, 4, Msh::POS_BOTTOM, {1}};
  m.arrays[3] = {Msh::MESH_BAR, {0, 3}, 1, 1, Msh::POS_SWEPT, {1}};
  m.arrays[4] = {Msh::MESH_TRI, {2, 1, 0}, 1, 7, Msh::POS_BOTTOM, {1, 2}};
  m.arrays[5] = {Msh::MESH_TRI, {0, 1, 4, 0, 4, 3}, 1, 4, Msh::POS_SWEPT, {1, 3, 2}};
  m.arrays[6] = {Msh::MESH_TET, {0, 1, 2, 3, 1, 2, 3, 5, 5, 4, 3, 1}, 1, 7, Msh::POS_SWEPT, {1, 3, 2, 5, 4}};
  return m;
}

#endif
