#ifndef TARNWICK_FEM_FIELD_ELEMARY_H
#define TARNWICK_FEM_FIELD_ELEMARY_H

#include <memory>
#include <utility>
#include <vector>

#include "com/ObjSet.h"
#include "matvec/CrsPattern.h"

namespace Fem {
namespace Field {

// Element types; the field world makes them from mesh element types of the
// same number.
enum ElemType : int {
  ELEM_NONE = -1,  // no element: the faces of a point
  ELEM_POINT = 0,  // 1 node, no faces
  ELEM_LINE = 1,   // 2 nodes, 2 faces of 1 node
  ELEM_TRI = 2,    // 3 nodes, 3 faces of 2 nodes (face i opposite node i)
  ELEM_QUAD = 3,   // 4 nodes, 4 faces of 2 nodes
  ELEM_TET = 4,    // 4 nodes, 4 faces of 3 nodes (face i opposite node i)
  ELEM_HEX = 5,    // 8 nodes, 6 faces of 4 nodes
};

// Node configurations of an element segment (also the node kinds of a field).
// They are bits, so that a field can ask for several (CORNER | BUBBLE).
enum NodeConfig : int {
  CORNER = 1,  // the element's vertices
  EDGE = 2,    // one node per element edge
  BUBBLE = 4,  // one node per element
};
inline NodeConfig operator|(NodeConfig a, NodeConfig b) {
  return static_cast<NodeConfig>(static_cast<int>(a) | static_cast<int>(b));
}

// ---- fixed element tables ----
// Corner nodes of an element type (0 for a value that is not an element type).
int CornerNodeCount(ElemType elem_type);
// Node numbers per element of a segment of that configuration (table of
// CORNER / EDGE / BUBBLE counts; 0 for a combination that does not exist).
int NodesPerElem(ElemType elem_type, NodeConfig node_config);
// Faces of an element type and nodes per face.
int FaceCount(ElemType elem_type);
int NodesPerFace(ElemType elem_type);
// Local corner index of node k of face iface, in the fixed face orientation.
int FaceNode(ElemType elem_type, int iface, int k);
// Element type of the faces (line for tri and quad, tri for tet, quad for hex,
// point for lines); ELEM_NONE for points.
ElemType FaceElemType(ElemType elem_type);
// Edges per element (line 1, tri 3, quad 4, tet 6, hex 12) and the local corner
// indices of edge iedge (k = 0 or 1).
int EdgeCount(ElemType elem_type);
int EdgeNode(ElemType elem_type, int iedge, int k);
// The corner pair of edge iedge of an element with the given corner list
// (absolute node numbers, the smaller first): the key under which elements
// that meet at an edge share its number.
std::pair<int, int> EdgeKey(ElemType elem_type, const int* corners, int iedge);

// One list of node numbers per element. Handed out by CElemAry::GetSegment
// with a view of the connectivity, valid until the array's segments change.
class CElemSegment {
 public:
  CElemSegment()
      : id_node_ary(0), node_config(CORNER), max_node(0), begin(0), len(0), cconn(nullptr), stride(0), nelem(0) {}

  // ---- view: node number k (< len) of element ielem (< Size()) ----
  unsigned Size() const { return nelem; }
  int GetNode(unsigned ielem, int k) const;
  // Copies the len node numbers of the element into out.
  void GetNodes(unsigned ielem, int* out) const;

  unsigned id_node_ary;    // node array the numbers point into
  NodeConfig node_config;  // CORNER, EDGE or BUBBLE
  unsigned max_node;       // one more than the largest node number (pattern rows)
  int begin;               // first number of the segment within an element's list
  int len;                 // numbers per element

 private:
  friend class CElemAry;
  const int* cconn;
  int stride;
  unsigned nelem;
};

// Connectivity of nelem elements of one type, organised in segments (for
// instance the corner nodes into the coordinate node array), plus the element
// topology derived from one segment: node-to-node patterns, face neighbours,
// boundary faces and edges.
class CElemAry {
 public:
  // A segment to be added: requested id (CIdObjectSet rules), node array and
  // configuration; its length follows from the element type.
  struct CSegmentRequest {
    int id_requested;
    unsigned id_node_ary;
    NodeConfig node_config;
  };

  // nelem elements of type elem_type (ELEM_POINT ... ELEM_HEX, assert), no
  // segments yet.
  CElemAry(unsigned nelem, ElemType elem_type);
  virtual ~CElemAry();

  virtual ElemType GetElemType() const { return elem_type; }
  virtual unsigned Size() const { return nelem; }

  // ---- patterns ----
  // Node-to-node adjacency of one segment: max_node rows, row n lists the
  // other nodes sharing an element with n, ascending, without n itself.
  // False for a segment id not in use.
  virtual bool MakePattern(unsigned id_seg, MatVec::CCrsPattern& pattern) const;
  // Rows of segment a's nodes (a's max_node rows) against columns of segment
  // b's nodes sharing an element with them. A row keeps its own number, also
  // when a and b are the same segment (a coupling matrix between two fields
  // on the same nodes needs it). False when either id is not in use.
  virtual bool MakePattern(unsigned id_seg_a, unsigned id_seg_b, MatVec::CCrsPattern& pattern) const;

  // ---- edges ----
  // Every edge of the elements once, as nedge pairs of node numbers
  // (2*nedge ints). Line, triangle and quad arrays only: other types print
  // "Error!-->Not Implimented" and "Elem Type : <type>" and abort. False for a
  // segment id not in use or not a CORNER segment.
  virtual bool MakeEdgeList(unsigned id_seg, unsigned& nedge, std::vector<int>& edge_nodes) const;
  // A global number (0, 1, ...) per element edge, shared by the elements that
  // meet at it: nelem * EdgeCount ints, edges in the local order of EdgeNode.
  // False for a segment id not in use or not a CORNER segment.
  virtual bool MakeEdgeNumbering(unsigned id_seg, std::vector<int>& edge_numbers) const;

  // ---- boundary ----
  // The faces without a neighbour, in element and face order, as a new array
  // of the face type with one CORNER segment (id id_seg_new) into the same
  // node array; owner_elem gets the element of each face. The caller owns the
  // result; nullptr for a point array or a segment id that is not in use or not
  // a CORNER segment.
  virtual std::unique_ptr<CElemAry> MakeBoundary(unsigned id_seg, unsigned& id_seg_new,
                                                 std::vector<unsigned>& owner_elem) const;

  // ---- segments ----
  // Appends the listed segments to every element; node_numbers is
  // element-major over the new segments in list order (nelem * sum of len
  // ints, each >= 0). Returns the ids in list order; an empty list (and no
  // change) on a size mismatch, a negative number or an unknown configuration.
  virtual std::vector<unsigned> AddSegment(const std::vector<CSegmentRequest>& requests,
                                           const std::vector<int>& node_numbers);

  // Replaces the node numbers of one segment (nelem * len ints, each >= 0) and
  // updates its max_node. False and no change otherwise.
  bool SetSegmentNodes(unsigned id_seg, const std::vector<int>& node_numbers);
  // The segment with its view; the id must be in use (internal error).
  CElemSegment GetSegment(unsigned id_seg) const;
  bool IsSegmentId(unsigned id_seg) const { return segs.IsId(id_seg); }
  std::vector<unsigned> NewSegmentIds(unsigned n) const { return segs.NewIds(n); }
  std::vector<unsigned> SegmentIds() const { return segs.GetIds(); }
  int NodesPerElemAll() const { return nodes_per_elem; }

  // For every element and face (nelem * FaceCount ints), the index of the
  // element across that face, or -1 (all -1 for a segment that is not CORNER).
  // False for a segment id not in use.
  bool BuildFaceNeighbours(unsigned id_seg, std::vector<int>& neighbours) const;

 private:
  // Whether a pattern row lists its own node number.
  enum class OwnNode { kLeaveOut, kKeep };
  // The rows of segment a against the columns of segment b; kLeaveOut needs
  // a == b (a square pattern, whose diagonal blocks live apart).
  void BuildPattern(const CElemSegment& a, const CElemSegment& b, OwnNode own, MatVec::CCrsPattern& pattern) const;
  // For every node of the segment (max_node lists), the elements using it.
  std::vector<std::vector<unsigned>> NodeToElements(const CElemSegment& seg) const;

  unsigned nelem;
  ElemType elem_type;
  int nodes_per_elem;     // numbers per element over all segments
  std::vector<int> conn;  // nelem * nodes_per_elem, element-major
  CIdObjectSet<CElemSegment> segs;
};

}  // namespace Field
}  // namespace Fem

#endif
