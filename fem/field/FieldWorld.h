#ifndef TARNWICK_FEM_FIELD_FIELDWORLD_H
#define TARNWICK_FEM_FIELD_FIELDWORLD_H

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "com/ObjSet.h"
#include "fem/field/ElemAry.h"
#include "fem/field/Field.h"
#include "fem/field/NodeAry.h"
#include "msh/Mesh.h"

namespace Fem {
namespace Field {

// Owns every node array, element array and field of a finite-element problem
// and hands out their ids (three independent id sets, smallest free id first).
// A mesh is imported through IMesh: its points become a node array with a
// "COORD" segment, each mesh element array a CElemAry, tied together by a
// base field; further fields are made from the base field. When the mesh
// moves, coordinates and connectivity are copied into the same arrays, so
// every field keeps its id and its values stay on the same nodes.
class CFieldWorld {
 public:
  // One imported mesh element array.
  struct MeshTableRecord {
    unsigned id_elem_ary;           // the CElemAry made from it
    unsigned id_mesh_array;         // its id in the mesh
    unsigned id_cad;                // the CAD element it came from
    int dim_cad;                    // dimension of that CAD element (0 vertex ... 3 volume)
    unsigned id_source_array;       // the 2D mesh array it was extruded from
    Msh::ExtrudePosition position;  // POS_NONE for an array of a 2D mesh
  };

  // Prints "CFieldWorld::CFieldWorld".
  CFieldWorld();
  CFieldWorld(const CFieldWorld&) = delete;
  CFieldWorld& operator=(const CFieldWorld&) = delete;
  // Prints "CFieldWorld::~CFieldWorld", then clears.
  ~CFieldWorld();
  // Deletes every element array, node array and field; ids start at 1 again.
  void Clear();

  // ---- meshes ----
  // Imports the mesh and returns the new base field id; 0 (nothing changed)
  // when the mesh is inconsistent: dimension not 1-3, coordinates not a
  // multiple of it, an unknown element type, a connectivity that is not whole
  // elements or that names a point outside the mesh.
  unsigned ImportMesh(const Msh::IMesh& mesh);
  // The mesh table of a base field, or nullptr for another id.
  const std::vector<MeshTableRecord>* MeshTable(unsigned id_field_base) const;
  // Copies the mesh's point coordinates into the base field's "COORD"
  // segment, and moves its edge nodes (if made) to the new edge midpoints.
  // False (no change) unless the field exists, the mesh has the field's
  // dimension and exactly one point per node.
  bool RefreshMeshCoords(unsigned id_field_base, const Msh::IMesh& mesh);
  // Copies the mesh's triangle and tetrahedron connectivity into the corner
  // segments of the matching element arrays (other types are left). With
  // edge nodes, the edges are numbered again: an edge that stays keeps its
  // node and values, an edge that is new takes a node freed by an edge that
  // went, placed at its midpoint, with the mean of the corner values at its
  // two ends in every field (so a warm-started vector stays smooth). False (no
  // change) when the base field or its table is missing, a changed array has
  // another element count or names a node outside the node array, or the
  // number of edges would change.
  bool RefreshConnectivity(unsigned id_field_base, const Msh::IMesh& mesh);

  // ---- fields ----
  // Prints "CFieldWorld::MakeField_Field" and makes a field from the base
  // field over its element arrays of element dimension elem_dim (-1: all),
  // with values of value_type for derivative_flags on the CORNER, EDGE and/or
  // BUBBLE nodes of node_config. Corner values go into the coordinate node
  // array, bubble values into a new node array. Edge values go into the edge
  // node array of the base field: one node per unique edge of the base's
  // arrays, at its midpoint, each array with edges numbering its elements'
  // edges in an EDGE segment (local order of EdgeNode); it is made by the
  // first request with EDGE and shared by every later one. Returns the field
  // id; 0 (nothing made) when the flags name no derivative, the value type is
  // unknown, node_config has a bit outside CORNER | EDGE | BUBBLE, the world
  // has no node or element array, or edge values are asked for a ZSCALAR, on
  // arrays without edges only, or from a field that is neither a mesh's base
  // field nor has edge nodes. A base id not in use throws "invalid field id".
  unsigned MakeField_Field(unsigned id_field_base, int elem_dim, ValueType value_type, DerivativeFlag derivative_flags,
                           NodeConfig node_config);
  // Registers a field built by the caller (for instance one that shares a
  // parent field's segments) under the next free field id, which it returns;
  // the world owns it from then on. 0 (and the field deleted) for nullptr or
  // a field that is not valid.
  unsigned AddField(std::unique_ptr<CField> field);
  // Re-evaluates the saved value definitions of every field that is not
  // derived from another one.
  void ReevaluateFieldValues(double time);

  // ---- access ----
  bool HasField(unsigned id) const { return fields.IsId(id); }
  bool HasNodeArray(unsigned id) const { return node_arys.IsId(id); }
  bool HasElemArray(unsigned id) const { return elem_arys.IsId(id); }
  // Throws the string "invalid field id" (const char*) for an id not in use.
  CField& GetField(unsigned id);
  const CField& GetField(unsigned id) const;
  // Validating access: an id not in use is an internal error.
  CNodeAry& NodeArrayOf(unsigned id) { return *node_arys.GetObj(id); }
  const CNodeAry& NodeArrayOf(unsigned id) const { return *node_arys.GetObj(id); }
  CElemAry& ElemArrayOf(unsigned id) { return *elem_arys.GetObj(id); }
  const CElemAry& ElemArrayOf(unsigned id) const { return *elem_arys.GetObj(id); }
  std::vector<unsigned> FieldIds() const { return fields.GetIds(); }
  std::vector<unsigned> NodeArrayIds() const { return node_arys.GetIds(); }
  std::vector<unsigned> ElemArrayIds() const { return elem_arys.GetIds(); }
  // A new empty node array of nnode nodes; returns its id.
  unsigned NewNodeArray(unsigned nnode);

 private:
  // The steps of MakeField_Field that build the new field's entries and blocks.
  // Step 4: one entry per base element array of dimension elem_dim (-1: all),
  // with the base's corner coordinate segment, so values share its numbering.
  std::vector<ElemAryEntry> SelectElemArrays(const CField& base, int elem_dim) const;
  // Step 5: whether edge values can be given on these entries (not ZSCALAR, some
  // array with edges, edge nodes there or makeable from the mesh table); asked
  // before anything is made so that a refusal leaves the world unchanged.
  bool CanGiveEdgeValues(unsigned id_field_base, ValueType value_type, const std::vector<ElemAryEntry>& entries) const;
  // Step 6: sets the entries' corner value segments and returns the corner value
  // node array: the base's value array, else its coordinate array, so values
  // sit next to the coordinates and follow the mesh with them.
  unsigned PlaceCornerValues(const CField& base, std::vector<ElemAryEntry>& entries) const;
  // Step 7: makes the base's edge nodes if needed, sets the entries' edge
  // segments and returns the edge block; partial when the selected arrays miss
  // some edge node, so values are then visited through the elements.
  NodeBlock PlaceEdgeValues(unsigned id_field_base, std::vector<ElemAryEntry>& entries);
  // Step 8: a new node array with one node per element of the arrays that have
  // a bubble, numbered array by array, and a BUBBLE segment in each; returns
  // the bubble block. A bubble belongs to one element, so nothing is shared.
  NodeBlock MakeBubbleNodes(std::vector<ElemAryEntry>& entries);

  // The new EDGE segment lists of a reconnection and the edges that are new.
  struct EdgeRenumbering {
    std::vector<std::pair<unsigned, std::vector<int>>> numbers;  // (element array, EDGE segment list)
    std::vector<std::pair<int, std::pair<int, int>>> new_edges;  // (edge node, its corner nodes)
  };
  // The base field's edge node array, made on first demand (see
  // MakeField_Field); returns its id.
  unsigned EnsureEdgeNodes(unsigned id_field_base);
  // Writes each edge node's coordinates: the midpoint of its edge's corners.
  void WriteEdgeMidpoints(const CField& base);
  // The base's edge numbering after the corner lists of some arrays become
  // new_corners (array id -> element-major corner list; the others keep
  // theirs). False when the number of unique edges would change.
  bool RenumberEdges(const CField& base, const std::map<unsigned, const std::vector<int>*>& new_corners,
                     EdgeRenumbering& out) const;
  // Copies a renumbering into the EDGE segments, moves the edge nodes to
  // their midpoints and gives the new edges the mean of their corner values.
  void ApplyEdgeRenumbering(const CField& base, const EdgeRenumbering& renumbering);

  CIdObjectSet<CElemAry*> elem_arys;                             // owned; deleted by Clear and the destructor
  CIdObjectSet<CNodeAry*> node_arys;                             // owned
  CIdObjectSet<CField*> fields;                                  // owned
  std::map<unsigned, std::vector<MeshTableRecord>> mesh_tables;  // by base field id
  std::vector<double> refresh_coords;  // RefreshMeshCoords' copy of the points, kept so that a drag allocates nothing
};

}  // namespace Field
}  // namespace Fem

#endif
