/*
 * Owns the element arrays, node arrays and fields of a finite element model, and links them by id.
 * ImportMesh turns a mesh into a base field that has coordinates only, and keeps a table from the
 * mesh's arrays to the world's. MakeField_Field puts value fields on that base: they share its
 * corner and edge nodes, which are numbered on first demand, and get bubble nodes of their own.
 * When the mesh moves or its elements are reconnected, the two refresh methods write into the
 * existing arrays, so ids and sizes stay as they were. ReevaluateFieldValues then recomputes
 * values from their saved definitions, which the refreshes do not do themselves.
 */
#include "fem/field/FieldWorld.h"

#include <cstdlib>
#include <iostream>
#include <map>

#include "com/Assert.h"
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
    // Every type not named above counts as a solid, so a new point, line or surface type needs a
    // case of its own here.
    default: return 3;
  }
}

// Dimension of the CAD element an imported array came from, by its element
// type and extrusion position: sweeping raises the dimension by one, so a
// swept array's CAD element is one dimension lower than the array.
int CadDimension(ElemType elem_type, Msh::ExtrudePosition position) {
  // For example, a swept quadrilateral array gives 1, the curve it was swept from, and one that is
  // not swept gives 2.
  const bool swept = position == Msh::POS_SWEPT;
  switch (elem_type) {
    case ELEM_POINT: return 0;
    case ELEM_LINE: return swept ? 0 : 1;
    case ELEM_TRI:
    case ELEM_QUAD: return swept ? 1 : 2;
    // For solids any position other than POS_NONE gives 2, not just POS_SWEPT.
    default: return position == Msh::POS_NONE ? 3 : 2;
  }
}

// One mesh element array as read before anything is created.
struct ImportedArray {
  // The mesh's own id of the array, which is not the id the world gives the element array made
  // from it.
  unsigned id_mesh;
  ElemType elem_type;
  // Corner nodes of all elements, one element after the other, as zero-based indices into the
  // mesh's points.
  std::vector<int> nodes;
  unsigned id_cad;
  unsigned id_source;
  Msh::ExtrudePosition position;
};

// Calls visit(id_elem_ary, ea, corner_seg, edge_seg) for every element array
// of base that numbers its edges: one with both a corner and an EDGE
// coordinate segment.
template <class Visit>
void ForEachArrayWithEdges(const CFieldWorld& world, const CField& base, Visit visit) {
  for (const ElemAryEntry& entry : base.ElemAryEntries()) {
    const unsigned id_corner = base.ElemSegmentId(entry.id_elem_ary, CORNER, false, world);
    const unsigned id_edge = base.ElemSegmentId(entry.id_elem_ary, EDGE, false, world);
    // ElemSegmentId gives 0 for a segment that does not exist, so arrays without numbered edges
    // are passed over and visit can use both segments unchecked.
    if (id_corner == 0 || id_edge == 0) continue;
    const CElemAry& ea = world.ElemArrayOf(entry.id_elem_ary);
    visit(entry.id_elem_ary, ea, ea.GetSegment(id_corner), ea.GetSegment(id_edge));
  }
}

}  // namespace

CFieldWorld::CFieldWorld() { std::cout << Msg::kWorldConstruction << std::endl; }

CFieldWorld::~CFieldWorld() {
  std::cout << Msg::kWorldDestruction << std::endl;
  Clear();
}

// The containers hold plain pointers, so the objects must be deleted before the containers are
// emptied. References obtained from GetField dangle afterwards. The mesh tables go too, because
// they name element arrays that no longer exist.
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
  // Throws the message text itself, not an exception object; RunReportingFieldExceptions
  // recognises it by comparing the characters.
  if (!fields.IsId(id)) throw Msg::kInvalidFieldId;
  return *fields.GetObj(id);
}

const CField& CFieldWorld::GetField(unsigned id) const {
  if (!fields.IsId(id)) throw Msg::kInvalidFieldId;
  return *fields.GetObj(id);
}

// Takes ownership only of a valid field, which Clear later deletes. A null or invalid one gives 0,
// and the unique_ptr destroys the rejected field on return.
unsigned CFieldWorld::AddField(std::unique_ptr<CField> field) {
  if (!field || !field->IsValid()) return 0;
  return fields.AddObj(field.release());
}

unsigned CFieldWorld::NewNodeArray(unsigned nnode) { return node_arys.AddObj(new CNodeAry(nnode)); }

// Null for a field that ImportMesh did not make. The callers use this to tell an imported base
// field from the others.
const std::vector<CFieldWorld::MeshTableRecord>* CFieldWorld::MeshTable(unsigned id_field_base) const {
  const auto it = mesh_tables.find(id_field_base);
  return it == mesh_tables.end() ? nullptr : &it->second;
}

unsigned CFieldWorld::ImportMesh(const Msh::IMesh& mesh) {
  // 1. Read and check the whole mesh before creating anything.
  const int dim = mesh.Dimension();
  std::vector<double> coords;
  mesh.PointCoords(coords);
  // The range test on dim comes first, so the modulo never divides by zero.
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
    // A type without corner nodes is refused here, which also keeps the division by
    // CornerNodeCount in step 3 valid and exact.
    if (npe == 0 || a.nodes.size() % static_cast<std::size_t>(npe) != 0) return 0;
    for (int n : a.nodes) {
      // Once this holds for every array, the node numbers can index the coordinate array without
      // further tests. Nothing has been created yet, so returning 0 leaves the world unchanged.
      if (n < 0 || static_cast<std::size_t>(n) >= npoint) return 0;
    }
    arrays.push_back(std::move(a));
  }

  // 2. The node array with its coordinate segment.
  CNodeAry* na = new CNodeAry(static_cast<unsigned>(npoint));
  // The points are stored with dim numbers each, the same layout as coords: in 2D, point 3 takes
  // its values from coords[6] and coords[7].
  const std::vector<unsigned> coord_ids =
      na->AddSegment({{static_cast<int>(na->NewSegmentIds(1)[0]), dim, "COORD"}}, coords);
  // From here the world owns the node array; na stays usable as a plain pointer for the
  // registrations in step 4.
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
    // entries, table and arrays grow in step, so index k means the same array in all three; step 4
    // depends on that.
    ElemAryEntry entry;
    entry.id_elem_ary = id_ea;
    entry.corner_coord_eseg = seg_ids.at(0);
    entries.push_back(entry);
    table.push_back(
        MeshTableRecord{id_ea, a.id_mesh, a.id_cad, CadDimension(a.elem_type, a.position), a.id_source, a.position});
  }

  // 4. Register the element segments as users of the node array and link each
  //    to the users of the arrays on its boundary.
  for (const ElemAryEntry& entry : entries) na->AddElemSegUser(entry.id_elem_ary, entry.corner_coord_eseg);
  // This needs a second loop after all users are registered, because an array can include one that
  // comes later in the list.
  for (std::size_t k = 0; k < arrays.size(); ++k) {
    const unsigned position = na->FindElemSegUser(entries[k].id_elem_ary, entries[k].corner_coord_eseg);
    for (unsigned id_included : mesh.IncludedIds(arrays[k].id_mesh)) {
      for (std::size_t j = 0; j < arrays.size(); ++j) {
        // An included id that is not among the imported arrays matches nothing and is skipped.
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
  const unsigned id_field = fields.AddObj(new CField(0, entries, corner, NodeBlock(), NodeBlock(), *this));
  // Stored under the base field's id. This record is what later lets RefreshConnectivity find the
  // arrays and CanGiveEdgeValues accept a base that has no edge nodes yet.
  mesh_tables[id_field] = table;
  return id_field;
}

// Returns 0 for a request it refuses, and each of these refusals comes before any array is made.
// An unknown base id is different: GetField throws for it, once the flags, the arrays and the
// value type have passed.
unsigned CFieldWorld::MakeField_Field(unsigned id_field_base, int elem_dim, ValueType value_type,
                                      DerivativeFlag derivative_flags, NodeConfig node_config) {
  // 1. - 2. Announce, then refuse what cannot be made.
  std::cout << Msg::kMakeFieldField << std::endl;
  if ((derivative_flags & (VALUE | VELOCITY | ACCELERATION)) == 0) return 0;
  if (node_arys.Size() == 0 || elem_arys.Size() == 0) return 0;
  if (value_type < SCALAR || value_type > ZSCALAR) return 0;

  // 3. Start from the base field's corner block without its values.
  const CField& base = GetField(id_field_base);
  // A copy, so clearing the value ids below leaves the base field alone. The new field keeps the
  // base's coordinate node array and segment.
  NodeBlock corner = base.GetNodeBlock(CORNER);
  corner.value_node_ary = 0;
  corner.value_partial = false;
  corner.value_seg = corner.velocity_seg = corner.accel_seg = 0;

  // 4. The base's element arrays of the requested dimension.
  std::vector<ElemAryEntry> entries = SelectElemArrays(base, elem_dim);

  // 5. Refuse edge values the world cannot give, before anything is made.
  if ((node_config & ~(CORNER | EDGE | BUBBLE)) != 0) return 0;
  const bool wants_edges = (node_config & EDGE) != 0;
  // The test needs the selected entries, because edges in an array of another dimension do not
  // help this field.
  if (wants_edges && !CanGiveEdgeValues(id_field_base, value_type, entries)) return 0;

  // 6. - 8. The value blocks of the configurations asked for.
  if ((node_config & CORNER) != 0) corner.value_node_ary = PlaceCornerValues(base, entries);
  const NodeBlock edge = wants_edges ? PlaceEdgeValues(id_field_base, entries) : NodeBlock();
  // Corner and edge values go into node arrays shared with the base, while the bubble array is
  // created anew for each field.
  const NodeBlock bubble = (node_config & BUBBLE) != 0 ? MakeBubbleNodes(entries) : NodeBlock();

  // 9. Register the field and give it its value segments.
  const unsigned id_field = fields.AddObj(new CField(0, entries, corner, edge, bubble, *this));
  const bool added = fields.GetObj(id_field)->AddValueSegments(value_type, derivative_flags, *this);
  (void)added;  // a field without parent and with a known value type always takes them
  return id_field;
}

// An elem_dim of -1 takes every array, and 2 takes triangles and quadrilaterals. Only the corner
// coordinate segment is filled in; the value and edge segments stay 0 until the placing methods
// set them.
std::vector<ElemAryEntry> CFieldWorld::SelectElemArrays(const CField& base, int elem_dim) const {
  std::vector<ElemAryEntry> entries;
  for (unsigned id_ea : base.GetElemAryIds()) {
    if (elem_dim != -1 && elem_dim != ElemDimension(ElemArrayOf(id_ea).GetElemType())) continue;
    ElemAryEntry entry;
    entry.id_elem_ary = id_ea;
    entry.corner_coord_eseg = base.ElemSegmentId(id_ea, CORNER, false, *this);
    entries.push_back(entry);
  }
  return entries;
}

// Complex scalars are refused on edges. Otherwise one selected array with edges and corner
// coordinates is enough, and arrays without edges may be mixed in.
bool CFieldWorld::CanGiveEdgeValues(unsigned id_field_base, ValueType value_type,
                                    const std::vector<ElemAryEntry>& entries) const {
  if (value_type == ZSCALAR) return false;
  bool any_edges = false;
  for (const ElemAryEntry& entry : entries) {
    if (EdgeCount(ElemArrayOf(entry.id_elem_ary).GetElemType()) > 0 && entry.corner_coord_eseg != 0) any_edges = true;
  }
  if (!any_edges) return false;
  // Either the base has its edge nodes already or it came from ImportMesh, in which case
  // EnsureEdgeNodes makes them.
  return GetField(id_field_base).GetNodeBlock(EDGE).coord_node_ary != 0 || MeshTable(id_field_base) != nullptr;
}

// Gives the node array for the corner values and sets each entry's matching element segment. If
// the base has no values, as after ImportMesh, values and coordinates share one node array, so
// value node n is also coordinate node n. ApplyEdgeRenumbering checks for exactly this sharing
// before it averages corner values.
unsigned CFieldWorld::PlaceCornerValues(const CField& base, std::vector<ElemAryEntry>& entries) const {
  const NodeBlock& base_corner = base.GetNodeBlock(CORNER);
  const bool base_has_values = base_corner.value_node_ary != 0;
  for (ElemAryEntry& entry : entries) {
    entry.corner_value_eseg =
        base_has_values ? base.ElemSegmentId(entry.id_elem_ary, CORNER, true, *this) : entry.corner_coord_eseg;
  }
  return base_has_values ? base_corner.value_node_ary : base_corner.coord_node_ary;
}

NodeBlock CFieldWorld::PlaceEdgeValues(unsigned id_field_base, std::vector<ElemAryEntry>& entries) {
  // Must come before the base's edge block is read, because the first request for edge values is
  // what creates that block.
  EnsureEdgeNodes(id_field_base);
  const CField& base = GetField(id_field_base);
  const NodeBlock& base_edge = base.GetNodeBlock(EDGE);
  const bool base_has_values = base_edge.value_node_ary != 0;
  NodeBlock edge = base_edge;
  edge.value_node_ary = base_has_values ? base_edge.value_node_ary : base_edge.coord_node_ary;
  edge.value_seg = edge.velocity_seg = edge.accel_seg = 0;
  // One mark per node of the value array, set when a selected element uses the node.
  std::vector<char> covered(NodeArrayOf(edge.value_node_ary).Size(), 0);
  for (ElemAryEntry& entry : entries) {
    entry.edge_coord_eseg = base.ElemSegmentId(entry.id_elem_ary, EDGE, false, *this);
    entry.edge_value_eseg =
        base_has_values ? base.ElemSegmentId(entry.id_elem_ary, EDGE, true, *this) : entry.edge_coord_eseg;
    if (entry.edge_value_eseg == 0) continue;
    const CElemSegment seg = ElemArrayOf(entry.id_elem_ary).GetSegment(entry.edge_value_eseg);
    for (unsigned e = 0; e < seg.Size(); ++e) {
      for (int k = 0; k < seg.len; ++k) {
        // The segment may hold a signed number; its absolute value is the node.
        const unsigned node = static_cast<unsigned>(std::abs(seg.GetNode(e, k)));
        if (node < covered.size()) covered[node] = 1;
      }
    }
  }
  // One unmarked node makes the block partial. If the array has 7 edge nodes and the chosen
  // elements use only 0 to 4, nodes 5 and 6 do not belong to this field, and its values must be
  // visited through the elements instead of over the whole array.
  for (char c : covered) {
    if (c == 0) edge.value_partial = true;
  }
  return edge;
}

// The elements are counted first because the node array is created with its final size. It is
// created even when no element has a bubble node, and is then empty.
NodeBlock CFieldWorld::MakeBubbleNodes(std::vector<ElemAryEntry>& entries) {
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
    // Numbering runs on from one array to the next, so no two elements share a bubble node: arrays
    // of 3 and 2 elements get 0, 1, 2 and 3, 4.
    for (unsigned e = 0; e < ea.Size(); ++e) numbers[e] = static_cast<int>(next++);
    const std::vector<unsigned> ids =
        ea.AddSegment({{static_cast<int>(ea.NewSegmentIds(1)[0]), id_na_bubble, BUBBLE}}, numbers);
    entry.bubble_value_eseg = ids.at(0);
  }
  // The block gets no coordinates, so expressions in x, y or z cannot be evaluated on bubble
  // nodes.
  NodeBlock bubble;
  bubble.value_node_ary = id_na_bubble;
  return bubble;
}

bool CFieldWorld::RefreshMeshCoords(unsigned id_field_base, const Msh::IMesh& mesh) {
  if (!fields.IsId(id_field_base)) return false;
  const CField& field = *fields.GetObj(id_field_base);
  const NodeBlock& corner = field.GetNodeBlock(CORNER);
  if (mesh.Dimension() != field.Dimension()) return false;
  CNodeAry& na = NodeArrayOf(corner.coord_node_ary);
  // A member used as scratch space, so repeated refreshes can reuse its memory. It is overwritten
  // even when the size test below fails, but the node array is not.
  std::vector<double>& coords = refresh_coords;
  mesh.PointCoords(coords);
  const int dim = field.Dimension();
  // The number of points must not have changed: 100 nodes in 2D need exactly 200 numbers.
  if (coords.size() != static_cast<std::size_t>(na.Size()) * static_cast<std::size_t>(dim)) return false;
  CNodeSegment seg = na.GetSegment(corner.coord_seg);
  for (unsigned i = 0; i < na.Size(); ++i) {
    for (int j = 0; j < dim; ++j) seg.SetValue(i, j, coords[static_cast<std::size_t>(i) * dim + j]);
  }
  // Midpoints are derived from the corner coordinates, so they must be rewritten after them. This
  // does nothing when the base has no edge nodes.
  WriteEdgeMidpoints(field);
  return true;
}

// All or nothing: arrays are read and checked first, then the new edges are planned, and only then
// is anything written. A false return therefore leaves the old connectivity in place.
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
      if (r.id_mesh_array == id_mesh) {
        record = &r;
        break;
      }
    }
    // A mesh array that was not part of the import is ignored; it does not make the refresh fail.
    if (record == nullptr || !elem_arys.IsId(record->id_elem_ary)) continue;
    Update u;
    u.id_elem_ary = record->id_elem_ary;
    const ElemType type = static_cast<ElemType>(mesh.Connectivity(id_mesh, u.nodes));
    // Arrays of other types, such as lines, keep their present connectivity.
    if (type != ELEM_TRI && type != ELEM_TET) continue;
    const CElemAry& ea = ElemArrayOf(u.id_elem_ary);
    u.id_seg = field.ElemSegmentId(u.id_elem_ary, CORNER, false, *this);
    if (u.id_seg == 0 || ea.GetElemType() != type) return false;
    const CElemSegment seg = ea.GetSegment(u.id_seg);
    // Elements can be reconnected but not added or removed, because the segment is overwritten in
    // place.
    if (u.nodes.size() != static_cast<std::size_t>(ea.Size()) * static_cast<std::size_t>(seg.len)) return false;
    // With no node array the limit is 0, so any node number fails the test below.
    const unsigned nnode = HasNodeArray(seg.id_node_ary) ? NodeArrayOf(seg.id_node_ary).Size() : 0;
    for (int n : u.nodes) {
      if (n < 0 || static_cast<unsigned>(n) >= nnode) return false;
    }
    updates.push_back(std::move(u));
  }
  // 2. With edge nodes, the edges of the new connectivity.
  EdgeRenumbering renumbering;
  const bool has_edges = field.GetNodeBlock(EDGE).coord_node_ary != 0;
  if (has_edges) {
    std::map<unsigned, const std::vector<int>*> new_corners;
    // These pointers refer into updates, so that vector must not change until RenumberEdges has
    // returned.
    for (const Update& u : updates) new_corners[u.id_elem_ary] = &u.nodes;
    // Must run before the copy in step 3, because it reads the old corners from the element arrays
    // to learn which number each edge has now.
    if (!RenumberEdges(field, new_corners, renumbering)) return false;
  }
  // 3. Then copy.
  for (const Update& u : updates) ElemArrayOf(u.id_elem_ary).SetSegmentNodes(u.id_seg, u.nodes);
  // Must follow the copy, because the midpoints are computed from the new corners.
  if (has_edges) ApplyEdgeRenumbering(field, renumbering);
  return true;
}

// Numbers the edges of the base once; later calls return the existing node array. The id is not
// checked here, so the caller must pass an existing field.
unsigned CFieldWorld::EnsureEdgeNodes(unsigned id_field_base) {
  CField& base = *fields.GetObj(id_field_base);
  if (base.GetNodeBlock(EDGE).coord_node_ary != 0) return base.GetNodeBlock(EDGE).coord_node_ary;
  // 1. Number the edges of every array that has them, first come first numbered.
  std::map<std::pair<int, int>, int> number_of_edge;
  std::vector<std::pair<unsigned, std::vector<int>>> numbers_of_array;
  // Room for the 8 corners of a hexahedron. GetNodes receives no length, so an element type with
  // more corners would need a larger buffer.
  int corners[8];
  for (unsigned id_ea : base.GetElemAryIds()) {
    const unsigned id_corner = base.ElemSegmentId(id_ea, CORNER, false, *this);
    const CElemAry& ea = ElemArrayOf(id_ea);
    const ElemType type = ea.GetElemType();
    const int nedge = EdgeCount(type);
    // Such an array gets no EDGE segment, and its edge segment id stays 0.
    if (id_corner == 0 || nedge == 0) continue;
    const CElemSegment seg = ea.GetSegment(id_corner);
    std::vector<int> numbers(static_cast<std::size_t>(ea.Size()) * nedge);
    for (unsigned e = 0; e < ea.Size(); ++e) {
      seg.GetNodes(e, corners);
      for (int i = 0; i < nedge; ++i) {
        // The size is read before the insertion and is therefore the next free number. emplace
        // leaves an existing key alone and returns its number, so elements with a common edge
        // share one node. Two triangles with one common edge get 0, 1, 2 and then 3, 4 plus the
        // shared number: 5 nodes, not 6.
        const int next = static_cast<int>(number_of_edge.size());
        numbers[static_cast<std::size_t>(e) * nedge + i] =
            number_of_edge.emplace(EdgeKey(type, corners, i), next).first->second;
      }
    }
    numbers_of_array.emplace_back(id_ea, std::move(numbers));
  }
  // 2. The edge node array with its coordinates, and an EDGE segment per array.
  const unsigned id_na = NewNodeArray(static_cast<unsigned>(number_of_edge.size()));
  CNodeAry& na = NodeArrayOf(id_na);
  NodeBlock edge;
  edge.coord_node_ary = id_na;
  // The zeros are only a start; WriteEdgeMidpoints at the end puts in the real coordinates.
  edge.coord_seg = na.AddSegment({{static_cast<int>(na.NewSegmentIds(1)[0]), base.Dimension(), "COORD"}}, 0.0).at(0);
  std::vector<std::pair<unsigned, unsigned>> edge_segs;
  for (const std::pair<unsigned, std::vector<int>>& array_numbers : numbers_of_array) {
    CElemAry& ea = ElemArrayOf(array_numbers.first);
    const unsigned id_seg =
        ea.AddSegment({{static_cast<int>(ea.NewSegmentIds(1)[0]), id_na, EDGE}}, array_numbers.second).at(0);
    na.AddElemSegUser(array_numbers.first, id_seg);
    edge_segs.emplace_back(array_numbers.first, id_seg);
  }
  // Has to precede WriteEdgeMidpoints, which finds the edge block and the EDGE segments through
  // the base field and returns at once when there is no edge block.
  base.AttachEdgeCoordinates(edge, edge_segs);
  WriteEdgeMidpoints(base);
  return id_na;
}

void CFieldWorld::WriteEdgeMidpoints(const CField& base) {
  const NodeBlock& corner = base.GetNodeBlock(CORNER);
  const NodeBlock& edge = base.GetNodeBlock(EDGE);
  if (edge.coord_node_ary == 0) return;
  // The cast to const selects the read-only view, since the corner coordinates are only read here.
  const CNodeSegment xyz =
      static_cast<const CNodeAry&>(NodeArrayOf(corner.coord_node_ary)).GetSegment(corner.coord_seg);
  CNodeSegment mid = NodeArrayOf(edge.coord_node_ary).GetSegment(edge.coord_seg);
  int corners[8];
  // A hexahedron has 12 edges, just as corners has room for its 8 corners.
  int edges[12];
  ForEachArrayWithEdges(*this, base,
                        [&](unsigned, const CElemAry& ea, const CElemSegment& corner_seg,
                            const CElemSegment& edge_seg) {
                          for (unsigned e = 0; e < ea.Size(); ++e) {
                            corner_seg.GetNodes(e, corners);
                            edge_seg.GetNodes(e, edges);
                            for (int i = 0; i < edge_seg.len; ++i) {
                              const std::pair<int, int> ends = EdgeKey(ea.GetElemType(), corners, i);
                              const unsigned node = static_cast<unsigned>(std::abs(edges[i]));
                              for (int j = 0; j < xyz.len; ++j) {
                                const double a = xyz.GetValue(static_cast<unsigned>(ends.first), j);
                                const double b = xyz.GetValue(static_cast<unsigned>(ends.second), j);
                                // An edge shared by several elements is written once for each,
                                // with the same result every time. Ends at 0.0 and 3.0 give 1.5.
                                mid.SetValue(node, j, 0.5 * (a + b));
                              }
                            }
                          }
                        });
}

// Only plans the new edge numbers and changes nothing in the world. Edges found in both
// connectivities keep their numbers, so values stored on them stay valid; new edges take over the
// numbers of those that vanished.
bool CFieldWorld::RenumberEdges(const CField& base, const std::map<unsigned, const std::vector<int>*>& new_corners,
                                EdgeRenumbering& out) const {
  const unsigned nedge_nodes = NodeArrayOf(base.GetNodeBlock(EDGE).coord_node_ary).Size();
  // 1. The edges as they are, and the corner pairs of the new connectivity.
  std::map<std::pair<int, int>, int> old_number;
  std::vector<std::pair<unsigned, std::vector<std::pair<int, int>>>> keys_of_array;
  int corners[8];
  int edges[12];
  ForEachArrayWithEdges(*this, base,
                        [&](unsigned id_elem_ary, const CElemAry& ea, const CElemSegment& corner_seg,
                            const CElemSegment& edge_seg) {
                          const ElemType type = ea.GetElemType();
                          const auto replaced = new_corners.find(id_elem_ary);
                          std::vector<std::pair<int, int>> keys;
                          keys.reserve(static_cast<std::size_t>(ea.Size()) * edge_seg.len);
                          for (unsigned e = 0; e < ea.Size(); ++e) {
                            corner_seg.GetNodes(e, corners);
                            edge_seg.GetNodes(e, edges);
                            for (int i = 0; i < edge_seg.len; ++i)
                              old_number[EdgeKey(type, corners, i)] = std::abs(edges[i]);
                            // Arrays that are not being replaced keep their present corners, so
                            // their edges take part in the count too. For the others this points
                            // at element e in the new node list, which holds corner_seg.len nodes
                            // per element.
                            const int* now = corners;
                            if (replaced != new_corners.end())
                              now = replaced->second->data() + static_cast<std::size_t>(e) * corner_seg.len;
                            // Keys are collected element by element in local edge order, the
                            // layout of the EDGE segment, so the numbers derived from them can be
                            // written back directly.
                            for (int i = 0; i < edge_seg.len; ++i) keys.push_back(EdgeKey(type, now, i));
                          }
                          keys_of_array.emplace_back(id_elem_ary, std::move(keys));
                        });
  // 2. Edges that stay keep their number; new ones are counted in first-come order.
  std::map<std::pair<int, int>, int> new_number;
  std::vector<char> kept(nedge_nodes, 0);
  std::vector<std::pair<int, int>> arrivals;
  for (const auto& array_keys : keys_of_array) {
    for (const std::pair<int, int>& key : array_keys.second) {
      if (new_number.count(key) != 0) continue;
      const auto old = old_number.find(key);
      if (old == old_number.end()) {
        // A placeholder that marks the edge as seen; step 3 replaces it with a freed number.
        new_number[key] = -1;
        arrivals.push_back(key);
      } else {
        new_number[key] = old->second;
        kept[static_cast<std::size_t>(old->second)] = 1;
      }
    }
  }
  // The edge node array cannot change its size, so the number of distinct edges must stay the
  // same. This also makes the arrivals exactly as many as the freed numbers, so the index into
  // arrivals below stays in range.
  if (new_number.size() != nedge_nodes) return false;
  // 3. The new edges take the freed numbers, ascending.
  std::size_t next_arrival = 0;
  out.new_edges.clear();
  // For example, if the diagonal 1-2 shared by two triangles is flipped to 0-3, the four outer
  // edges keep their numbers and 0-3 takes the one that 1-2 had.
  for (unsigned n = 0; n < nedge_nodes; ++n) {
    if (kept[n] != 0) continue;
    new_number[arrivals[next_arrival]] = static_cast<int>(n);
    out.new_edges.emplace_back(static_cast<int>(n), arrivals[next_arrival]);
    ++next_arrival;
  }
  out.numbers.clear();
  for (const auto& array_keys : keys_of_array) {
    std::vector<int> numbers;
    numbers.reserve(array_keys.second.size());
    for (const std::pair<int, int>& key : array_keys.second) numbers.push_back(new_number[key]);
    out.numbers.emplace_back(array_keys.first, std::move(numbers));
  }
  return true;
}

// Expects the new corner connectivity to be in the element arrays already, because the midpoints
// are computed from it.
void CFieldWorld::ApplyEdgeRenumbering(const CField& base, const EdgeRenumbering& renumbering) {
  for (const std::pair<unsigned, std::vector<int>>& array_numbers : renumbering.numbers) {
    const unsigned id_edge = base.ElemSegmentId(array_numbers.first, EDGE, false, *this);
    const bool set = ElemArrayOf(array_numbers.first).SetSegmentNodes(id_edge, array_numbers.second);
    // The plan holds one number for each place in the existing EDGE segment, so a refusal here
    // would be a programming error.
    TARNWICK_ASSERT_CMP(set, ==, true);
  }
  WriteEdgeMidpoints(base);
  // The values of the new edges in every field that has values there.
  const unsigned id_edge_nodes = base.GetNodeBlock(EDGE).coord_node_ary;
  for (unsigned k = 0; k < fields.Size(); ++k) {
    const CField& field = *fields.ObjAtIndex(k);
    const NodeBlock& corner = field.GetNodeBlock(CORNER);
    const NodeBlock& edge = field.GetNodeBlock(EDGE);
    // Only fields whose edge values lie in this node array are affected by its renumbering.
    if (edge.value_node_ary != id_edge_nodes) continue;
    // The ends of an edge are coordinate node numbers. They can index the corner values only if
    // those are stored in the same node array.
    const bool corners_by_coord = corner.value_node_ary != 0 && corner.value_node_ary == corner.coord_node_ary;
    // Both lists must follow the order of DerivativeKind, because they are indexed by kind.
    const unsigned corner_segs[3] = {corner.value_seg, corner.velocity_seg, corner.accel_seg};
    const unsigned edge_segs[3] = {edge.value_seg, edge.velocity_seg, edge.accel_seg};
    for (DerivativeKind kind : kDerivativeKinds) {
      if (edge_segs[kind] == 0) continue;
      CNodeSegment values = NodeArrayOf(edge.value_node_ary).GetSegment(edge_segs[kind]);
      const bool has_ends = corners_by_coord && corner_segs[kind] != 0;
      const CNodeSegment ends =
          has_ends ? static_cast<const CNodeAry&>(NodeArrayOf(corner.value_node_ary)).GetSegment(corner_segs[kind])
                   : CNodeSegment();
      for (const std::pair<int, std::pair<int, int>>& arrival : renumbering.new_edges) {
        const unsigned node = static_cast<unsigned>(arrival.first);
        for (int j = 0; j < values.len; ++j) {
          // Stays 0 when the field has no matching corner values to average.
          double mean = 0.0;
          if (has_ends && j < ends.len) {
            mean = 0.5 * (ends.GetValue(static_cast<unsigned>(arrival.second.first), j) +
                          ends.GetValue(static_cast<unsigned>(arrival.second.second), j));
          }
          // Without this, the new edge would keep the value of the vanished edge whose number it
          // took. With corner values 2 and 4 it gets 3. Kept edges are not in new_edges and so
          // keep their values.
          values.SetValue(node, j, mean);
        }
      }
    }
  }
}

void CFieldWorld::ReevaluateFieldValues(double time) {
  for (unsigned k = 0; k < fields.Size(); ++k) {
    CField* field = fields.ObjAtIndex(k);
    // Derived fields are left out; the others re-apply their saved definitions to the coordinates
    // as they are now, so any refresh of the mesh has to come first.
    if (!field->IsDerived()) field->ReevaluateFieldValues(time, *this);
  }
}

}  // namespace Field
}  // namespace Fem
