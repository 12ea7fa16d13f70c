#include "fem/field/FieldWorld.h"

#include <iostream>

#include "fem/field/Messages.h"
#include "msh/Mesh.h"

namespace Fem {
namespace Field {

namespace {

// Element dimension of an element type (the filter of MakeField_Field).
int ElemDimension(ElemType elem_type) {
  switch (elem_type) {
    case ELEM_POINT: return 0;
    case ELEM_LINE: return 1;
    case ELEM_TRI:
    case ELEM_QUAD: return 2;
    default: return 3;
  }
}

// Dimension of the CAD element an imported array came from, by its element
// type and extrusion position: sweeping raises the dimension by one, so a
// swept array's CAD element is one dimension lower than the array.
int CadDimension(ElemType elem_type, Msh::ExtrudePosition position) {
  const bool swept = position == Msh::POS_SWEPT;
  switch (elem_type) {
    case ELEM_POINT: return 0;
    case ELEM_LINE: return swept ? 0 : 1;
    case ELEM_TRI:
    case ELEM_QUAD: return swept ? 1 : 2;
    default: return position == Msh::POS_NONE ? 3 : 2;
  }
}

// One mesh element array as read before anything is created.
struct ImportedArray {
  unsigned id_mesh;
  ElemType elem_type;
  std::vector<int> nodes;
  unsigned id_cad;
  unsigned id_source;
  Msh::ExtrudePosition position;
};

}  // namespace

CFieldWorld::CFieldWorld() { std::cout << Msg::kWorldConstruction << std::endl; }

CFieldWorld::~CFieldWorld() {
  std::cout << Msg::kWorldDestruction << std::endl;
  Clear();
}

void CFieldWorld::Clear() {
  for (unsigned k = 0; k < elem_arys.Size(); ++k) delete elem_arys.ObjAtIndex(k);
  for (unsigned k = 0; k < node_arys.Size(); ++k) delete node_arys.ObjAtIndex(k);
  for (unsigned k = 0; k < fields.Size(); ++k) delete fields.ObjAtIndex(k);
  elem_arys.Clear();
  node_arys.Clear();
  fields.Clear();
  mesh_tables.clear();
}

CField& CFieldWorld::GetField(unsigned id) {
  if (!fields.IsId(id)) throw Msg::kInvalidFieldId;
  return *fields.GetObj(id);
}

const CField& CFieldWorld::GetField(unsigned id) const {
  if (!fields.IsId(id)) throw Msg::kInvalidFieldId;
  return *fields.GetObj(id);
}

unsigned CFieldWorld::AddField(std::unique_ptr<CField> field) {
  if (!field || !field->IsValid()) return 0;
  return fields.AddObj(field.release());
}

unsigned CFieldWorld::NewNodeArray(unsigned nnode) { return node_arys.AddObj(new CNodeAry(nnode)); }

const std::vector<CFieldWorld::MeshTableRecord>* CFieldWorld::MeshTable(unsigned id_field_base) const {
  const auto it = mesh_tables.find(id_field_base);
  return it == mesh_tables.end() ? nullptr : &it->second;
}

unsigned CFieldWorld::ImportMesh(const Msh::IMesh& mesh) {
  // 1. Read and check the whole mesh before creating anything.
  const int dim = mesh.Dimension();
  std::vector<double> coords;
  mesh.PointCoords(coords);
  if (dim < 1 || dim > 3 || coords.size() % static_cast<std::size_t>(dim) != 0) return 0;
  const std::size_t npoint = coords.size() / static_cast<std::size_t>(dim);
  std::vector<ImportedArray> arrays;
  for (unsigned id_mesh : mesh.ListElemIds()) {
    ImportedArray a;
    a.id_mesh = id_mesh;
    a.elem_type = static_cast<ElemType>(mesh.Connectivity(id_mesh, a.nodes));
    int extra = 0;
    mesh.ElemArrayInfo(id_mesh, a.id_cad, a.id_source, a.position, extra);
    const int npe = CornerNodeCount(a.elem_type);
    if (npe == 0 || a.nodes.size() % static_cast<std::size_t>(npe) != 0) return 0;
    for (int n : a.nodes) {
      if (n < 0 || static_cast<std::size_t>(n) >= npoint) return 0;
    }
    arrays.push_back(std::move(a));
  }

  // 2. The node array with its coordinate segment.
  CNodeAry* na = new CNodeAry(static_cast<unsigned>(npoint));
  const std::vector<unsigned> coord_ids = na->AddSegment({{static_cast<int>(na->NewSegmentIds(1)[0]), dim, "COORD"}}, coords);
  const unsigned id_na = node_arys.AddObj(na);
  const unsigned id_coord_seg = coord_ids.at(0);

  // 3. One element array with a CORNER segment per mesh array.
  std::vector<ElemAryEntry> entries;
  std::vector<MeshTableRecord> table;
  for (const ImportedArray& a : arrays) {
    const unsigned nelem = static_cast<unsigned>(a.nodes.size() / CornerNodeCount(a.elem_type));
    CElemAry* ea = new CElemAry(nelem, a.elem_type);
    const std::vector<unsigned> seg_ids =
        ea->AddSegment({{static_cast<int>(ea->NewSegmentIds(1)[0]), id_na, CORNER}}, a.nodes);
    const unsigned id_ea = elem_arys.AddObj(ea);
    ElemAryEntry entry;
    entry.id_elem_ary = id_ea;
    entry.corner_coord_eseg = seg_ids.at(0);
    entries.push_back(entry);
    table.push_back(MeshTableRecord{id_ea, a.id_mesh, a.id_cad, CadDimension(a.elem_type, a.position), a.id_source,
                                    a.position});
  }

  // 4. Register the element segments as users of the node array and link each
  //    to the users of the arrays on its boundary.
  for (const ElemAryEntry& entry : entries) na->AddElemSegUser(entry.id_elem_ary, entry.corner_coord_eseg);
  for (std::size_t k = 0; k < arrays.size(); ++k) {
    const unsigned position = na->FindElemSegUser(entries[k].id_elem_ary, entries[k].corner_coord_eseg);
    for (unsigned id_included : mesh.IncludedIds(arrays[k].id_mesh)) {
      for (std::size_t j = 0; j < arrays.size(); ++j) {
        if (arrays[j].id_mesh != id_included) continue;
        na->AddIncludedUser(position, na->FindElemSegUser(entries[j].id_elem_ary, entries[j].corner_coord_eseg));
        break;
      }
    }
  }

  // 5. The base field: coordinates only, no values.
  NodeBlock corner;
  corner.coord_node_ary = id_na;
  corner.coord_seg = id_coord_seg;
  const unsigned id_field = fields.AddObj(new CField(0, entries, corner, NodeBlock(), *this));
  mesh_tables[id_field] = table;
  return id_field;
}

unsigned CFieldWorld::MakeField_Field(unsigned id_field_base, int elem_dim, ValueType value_type,
                                      DerivativeFlag derivative_flags, NodeConfig node_config) {
  // 1. - 2. Announce, then refuse what cannot be made.
  std::cout << Msg::kMakeFieldField << std::endl;
  if ((derivative_flags & (VALUE | VELOCITY | ACCELERATION)) == 0) return 0;
  if (node_arys.Size() == 0 || elem_arys.Size() == 0) return 0;
  if (value_type < SCALAR || value_type > ZSCALAR) return 0;

  // 3. Start from the base field's corner block without its values.
  const CField& base = GetField(id_field_base);
  const NodeBlock& base_corner = base.GetNodeBlock(CORNER);
  NodeBlock corner = base_corner;
  corner.value_node_ary = 0;
  corner.value_partial = false;
  corner.value_seg = corner.velocity_seg = corner.accel_seg = 0;

  // 4. The base's element arrays of the requested dimension.
  std::vector<ElemAryEntry> entries;
  for (unsigned id_ea : base.GetElemAryIds()) {
    if (elem_dim != -1 && elem_dim != ElemDimension(ElemArrayOf(id_ea).GetElemType())) continue;
    ElemAryEntry entry;
    entry.id_elem_ary = id_ea;
    entry.corner_coord_eseg = base.ElemSegmentId(id_ea, CORNER, false, *this);
    entries.push_back(entry);
  }

  // 5. Corner values next to the coordinates (or in the base's value array).
  if ((node_config & CORNER) != 0) {
    const bool base_has_values = base_corner.value_node_ary != 0;
    for (ElemAryEntry& entry : entries) {
      entry.corner_value_eseg = base_has_values ? base.ElemSegmentId(entry.id_elem_ary, CORNER, true, *this)
                                                : entry.corner_coord_eseg;
    }
    corner.value_node_ary = base_has_values ? base_corner.value_node_ary : base_corner.coord_node_ary;
  }

  // 6. Bubble values: one new node per element of the arrays that have a
  //    bubble (not points and lines), numbered array by array.
  NodeBlock bubble;
  if ((node_config & BUBBLE) != 0) {
    unsigned nbubble = 0;
    for (const ElemAryEntry& entry : entries) {
      const CElemAry& ea = ElemArrayOf(entry.id_elem_ary);
      if (NodesPerElem(ea.GetElemType(), BUBBLE) != 0) nbubble += ea.Size();
    }
    const unsigned id_na_bubble = NewNodeArray(nbubble);
    unsigned next = 0;
    for (ElemAryEntry& entry : entries) {
      CElemAry& ea = ElemArrayOf(entry.id_elem_ary);
      if (NodesPerElem(ea.GetElemType(), BUBBLE) == 0) continue;
      std::vector<int> numbers(ea.Size());
      for (unsigned e = 0; e < ea.Size(); ++e) numbers[e] = static_cast<int>(next++);
      const std::vector<unsigned> ids =
          ea.AddSegment({{static_cast<int>(ea.NewSegmentIds(1)[0]), id_na_bubble, BUBBLE}}, numbers);
      entry.bubble_value_eseg = ids.at(0);
    }
    bubble.value_node_ary = id_na_bubble;
  }

  // 7. - 9. Register the field and give it its value segments.
  const unsigned id_field = fields.AddObj(new CField(0, entries, corner, bubble, *this));
  const bool added = fields.GetObj(id_field)->AddValueSegments(value_type, derivative_flags, *this);
  (void)added;  // a field without parent and with a known value type always takes them
  return id_field;
}

bool CFieldWorld::RefreshMeshCoords(unsigned id_field_base, const Msh::IMesh& mesh) {
  if (!fields.IsId(id_field_base)) return false;
  const CField& field = *fields.GetObj(id_field_base);
  const NodeBlock& corner = field.GetNodeBlock(CORNER);
  if (mesh.Dimension() != field.Dimension()) return false;
  CNodeAry& na = NodeArrayOf(corner.coord_node_ary);
  std::vector<double> coords;
  mesh.PointCoords(coords);
  const int dim = field.Dimension();
  if (coords.size() != static_cast<std::size_t>(na.Size()) * static_cast<std::size_t>(dim)) return false;
  CNodeSegment seg = na.GetSegment(corner.coord_seg);
  for (unsigned i = 0; i < na.Size(); ++i) {
    for (int j = 0; j < dim; ++j) seg.SetValue(i, j, coords[static_cast<std::size_t>(i) * dim + j]);
  }
  return true;
}

bool CFieldWorld::RefreshConnectivity(unsigned id_field_base, const Msh::IMesh& mesh) {
  const std::vector<MeshTableRecord>* table = MeshTable(id_field_base);
  if (!fields.IsId(id_field_base) || table == nullptr) return false;
  const CField& field = *fields.GetObj(id_field_base);
  struct Update {
    unsigned id_elem_ary;
    unsigned id_seg;
    std::vector<int> nodes;
  };
  // 1. Read and check every triangle and tetrahedron array first.
  std::vector<Update> updates;
  for (unsigned id_mesh : mesh.ListElemIds()) {
    const MeshTableRecord* record = nullptr;
    for (const MeshTableRecord& r : *table) {
      if (r.id_mesh_array == id_mesh) { record = &r; break; }
    }
    if (record == nullptr || !elem_arys.IsId(record->id_elem_ary)) continue;
    Update u;
    u.id_elem_ary = record->id_elem_ary;
    const ElemType type = static_cast<ElemType>(mesh.Connectivity(id_mesh, u.nodes));
    if (type != ELEM_TRI && type != ELEM_TET) continue;
    const CElemAry& ea = ElemArrayOf(u.id_elem_ary);
    u.id_seg = field.ElemSegmentId(u.id_elem_ary, CORNER, false, *this);
    if (u.id_seg == 0 || ea.GetElemType() != type) return false;
    const CElemSegment seg = ea.GetSegment(u.id_seg);
    if (u.nodes.size() != static_cast<std::size_t>(ea.Size()) * static_cast<std::size_t>(seg.len)) return false;
    const unsigned nnode = HasNodeArray(seg.id_node_ary) ? NodeArrayOf(seg.id_node_ary).Size() : 0;
    for (int n : u.nodes) {
      if (n < 0 || static_cast<unsigned>(n) >= nnode) return false;
    }
    updates.push_back(std::move(u));
  }
  // 2. Then copy.
  for (const Update& u : updates) ElemArrayOf(u.id_elem_ary).SetSegmentNodes(u.id_seg, u.nodes);
  return true;
}

void CFieldWorld::ReevaluateFieldValues(double time) {
  for (unsigned k = 0; k < fields.Size(); ++k) {
    CField* field = fields.ObjAtIndex(k);
    if (!field->IsDerived()) field->ReevaluateFieldValues(time, *this);
  }
}

}  // namespace Field
}  // namespace Fem
