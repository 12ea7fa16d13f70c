#ifndef TARNWICK_MSH_MESHER2D_H
#define TARNWICK_MSH_MESHER2D_H

#include <set>
#include <string>
#include <vector>

#include "cad/Cad2D.h"
#include "com/CheckOnExit.h"
#include "com/Vector2D.h"
#include "msh/Mesh.h"
#include "msh/MeshRecords.h"
#include "msh/SizeField.h"

namespace Msh {

// CMesher2D: the 2D mesh of a CAD model, as vertex elements, bar arrays and
// triangle arrays over one shared point array, and the mesher that builds it.
//
// Two uses: the analysis mesh (MeshByLength / MeshByCount: edges divided at an
// element length, loop interiors refined) and the drawing tessellation
// (Tessellate: default edge division, boundary points only). The CAD model is read
// through ICad2D during a call only; no reference is kept.
//
// Invariants of a finished mesh (CheckInvariants walks them): every meshed CAD
// vertex has one vertex element and one point; triangles are counter-clockwise;
// ADJ_TRI links are symmetric with the same relation; a triangle edge on a bar and
// the bar's tri/tri_edge point at each other; index_of_id / type_of_id agree with
// the per-type vectors.
// The origin MeshByLength meshes relative to: the centre of the box of the
// listed CAD vertices ((0, 0) for none).
Com::CVector2D MeshingFrameOrigin(const Cad::ICad2D& cad, const std::set<unsigned>& vertex_ids);

// The triangles mirrored in their numbering: corners 1 and 2 (and edges 1 and 2)
// swapped, which turns the triangles of a mirrored mesh counter-clockwise again,
// with the neighbour relations recomputed from the shared corners. Applied twice
// it gives the triangles back.
std::vector<MeshTri> WithCornersSwapped(const std::vector<MeshTri>& tris);

class CMesher2D : public IMesh {
 public:
  CMesher2D();
  ~CMesher2D() override;

  // IMESH

  int Dimension() const override { return 2; }
  // Writes id_cad; id_source_array becomes 0 and position POS_NONE; extra is left
  // as it is.
  void ElemArrayInfo(unsigned id, unsigned& id_cad, unsigned& id_source_array, ExtrudePosition& position,
                     int& extra) const override;
  void PointCoords(std::vector<double>& coords) const override;
  MeshElemType Connectivity(unsigned id, std::vector<int>& nodes) const override;
  std::vector<unsigned> ListElemIds() const override;
  std::vector<unsigned> IncludedIds(unsigned id) const override;
  // Empties every member.
  virtual void Clear();

  // MESHING

  // Analysis mesh of the listed CAD loops with element length elen: clears, makes
  // the vertex elements (CAD id order), the bar arrays, then one refined triangle
  // array per loop, all relative to MeshingFrameOrigin, so that an outline moved
  // by an exact amount gives the same mesh moved. An outline and its mirror image
  // get mirrored meshes (MeshAsMirrorImage; not with a size field). A loop that fails is reported by its message and
  // gets no triangle array; the call still returns true. False (mesh unchanged) only for an elen that is not a positive
  // finite number.
  bool MeshByLength(const Cad::ICad2D& cad, double elen, const std::vector<unsigned>& loops);
  // Analysis mesh for about n triangles: elen = 1.4 sqrt(total LoopArea / n).
  // False with the mesh unchanged for n = 0 or a total area that is not positive.
  bool MeshByCount(const Cad::ICad2D& cad, unsigned n, const std::vector<unsigned>& loops);
  // The element length of the meshes that follow (MeshByLength, MeshEdge,
  // TriangulateLoopRefined): the field's, at most their elen, instead of the
  // uniform elen; nullptr (the default) goes back to uniform. The field is
  // not owned and must outlive those calls. A graded mesh is made in the
  // model's own frame (no meshing origin): it does not keep the uniform
  // mesh's invariance under exact moves of the outline, nor its mirroring.
  void SetSizeField(const ISizeField* field) { size_field = field; }
  const ISizeField* SizeField() const { return size_field; }
  // Drawing tessellation of loop id_loop, or of every CAD loop when id_loop is 0.
  bool Tessellate(const Cad::ICad2D& cad, unsigned id_loop);
  // Appends (no clearing: meant for a fresh mesher) a vertex element per CAD vertex,
  // a default-divided bar array per CAD edge and a boundary-point triangulation per
  // listed loop. Always true.
  bool TessellateLoops(const Cad::ICad2D& cad, const std::vector<unsigned>& loops);

  // QUERIES

  bool IsId(unsigned id) const;
  // Element count (1 for a vertex element), type, position in its per-type vector
  // and CAD id of the array; false for an id not in use.
  bool GetElemInfo(unsigned id, unsigned& nelem, MeshElemType& type, unsigned& index, unsigned& id_cad) const;
  // First array made from the CAD element (a loop's: triangle arrays, then quad
  // arrays); 0 when none or for CAD_NONE.
  unsigned FindIdByCad(unsigned id_cad, Cad::CadElemKind cad_kind) const;
  // The same search, giving the position in the per-type vector and the type.
  bool LocateByCad(unsigned id_cad, Cad::CadElemKind cad_kind, unsigned& index, MeshElemType& type) const;
  // Largest id over all arrays, 0 when empty.
  unsigned GetMaxId() const;
  // Smallest id >= 1 no array uses (max + 1 when 1 ... max are all taken).
  unsigned GetFreeId() const;
  // Rebuild the include lists: a triangle array lists, per step of its loop's walk,
  // the step vertex's element then the step edge's bar array; a bar array lists its
  // start then end vertex element. Only CAD elements with a mesh array contribute.
  void MakeIncludeRelation(const Cad::ICad2D& cad);

  // CHECKING

  // Walks the whole mesh and describes the first broken rule, or returns an empty
  // string: the id tables against the records, the bar chains and their links to
  // the triangles on each side, every triangle counter-clockwise with symmetric
  // neighbour links and bar links (no ADJ_NONE or ADJ_FIXED left), and every point
  // used by some element.
  std::string CheckInvariants() const;

  // BUILDING STEPS

  // Vertex element and point of a CAD vertex; returns its id (0 if not a CAD vertex).
  unsigned AddVertexElem(const Cad::ICad2D& cad, unsigned id_vertex);
  // Bar array of a CAD edge divided at length elen (elen <= 0: the curve's default
  // division); both end vertices need vertex elements. Returns its id, 0 on failure
  // (nothing added).
  unsigned MeshEdge(const Cad::ICad2D& cad, unsigned id_edge, double elen);
  // MeshEdge with the default division; prints "error edge : " id and skips the
  // edge when the CAD model cannot name its end vertices.
  unsigned MeshEdgeDefault(const Cad::ICad2D& cad, unsigned id_edge);
  // Triangle array of a CAD loop from its existing vertex and bar points only.
  // False (nothing added) when the loop cannot be triangulated; see the messages
  // in msh/Messages.h.
  bool TriangulateLoop(const Cad::ICad2D& cad, unsigned id_loop);
  // TriangulateLoop, then refinement to element length elen (> 0) with new interior
  // points. Prints "Tesselation_Loop Fail" when the first step fails.
  bool TriangulateLoopRefined(const Cad::ICad2D& cad, unsigned id_loop, double elen);

  // Point every bar back at the triangle edge of array position itri that lies on
  // it, and set that edge's side (0 when it runs with the bar, 1 against); used
  // after triangles were rebuilt or flipped. An edge whose id is not a bar array
  // prints its message and is left.
  void RelinkBars(unsigned itri);

  // READ ACCESS (the extrusion and the drawers walk the records through these;
  // only the mesher and the edits that follow the CAD change them)

  const std::vector<MeshVertexElem>& VertexElems() const { return vertex_elems; }
  const std::vector<MeshBarArray>& BarArrays() const { return bar_arrays; }
  const std::vector<MeshTriArray>& TriArrays() const { return tri_arrays; }
  const std::vector<MeshQuadArray>& QuadArrays() const { return quad_arrays; }
  // True when the last MeshByLength made this mesh as the mirror image of its
  // outline's mirror image (MeshAsMirrorImage): the extrusion then cuts it as it
  // cuts that image, mirrored.
  bool IsMirrorImage() const { return mirror_image; }
  // The point array shared by all element arrays.
  const std::vector<Com::CVector2D>& Points() const { return points; }
  // Length of the id tables: one more than the largest id registered (0 when empty).
  unsigned IdTableLength() const { return static_cast<unsigned>(index_of_id.size()); }

 protected:
  std::vector<MeshElemType> type_of_id;             // per id
  std::vector<int> index_of_id;                     // position in the per-type vector, -1 free
  std::vector<std::vector<unsigned>> included_ids;  // include list per id
  std::vector<MeshVertexElem> vertex_elems;
  std::vector<MeshBarArray> bar_arrays;
  std::vector<MeshTriArray> tri_arrays;
  std::vector<MeshQuadArray> quad_arrays;
  std::vector<Com::CVector2D> points;  // shared by all arrays
  // While MeshByLength runs, points hold coordinates relative to this origin
  // (AddVertexElem and MeshEdge subtract it); (0, 0) at every other time.
  Com::CVector2D frame_origin;
  bool mirror_image = false;               // see IsMirrorImage
  const ISizeField* size_field = nullptr;  // SetSizeField's; not owned

  // Grow the id tables to cover id and register it.
  void RegisterId(unsigned id, MeshElemType type, int index);
  // A guard for the start of an edit: CheckInvariants runs when it goes out of
  // scope, in builds with TARNWICK_CHECK_INVARIANTS.
  auto InvariantsCheckOnExit(const char* operation) const {
    return Com::CCheckOnExit([this] { return CheckInvariants(); }, operation);
  }

 private:
  // The rule families of CheckInvariants; each gives the first broken rule.
  std::string CheckIdTables() const;
  std::string CheckBarArrays() const;
  std::string CheckTriangleArrays() const;
  // Edge e of triangle t of the array: a symmetric neighbour link or a bar link
  // that the bar returns.
  std::string CheckTriangleEdge(const MeshTriArray& ta, int t, int e) const;
  std::string CheckPointUse() const;
  // MeshByLength for one loop of straight sides whose mirror image (x -> -x, the
  // walk reversed) has the larger sequence of side vectors: that image is meshed
  // in a model of its own (MeshInOwnHandedness) and its mesh mirrored back, with
  // this model's ids and boundary points. False, changing nothing, for every
  // other outline, which is meshed as it is.
  bool MeshAsMirrorImage(const Cad::ICad2D& cad, double elen, const std::vector<unsigned>& loops);
  // MeshByLength in the outline's own handedness: MeshLoopsInFrame relative to
  // MeshingFrameOrigin, PlaceInModelFrame, the include relation.
  void MeshInOwnHandedness(const Cad::ICad2D& cad, double elen, const std::vector<unsigned>& loops);
  // MeshByLength's work: clears, then vertex elements, bars and refined triangle
  // arrays with every point relative to origin.
  void MeshLoopsInFrame(const Cad::ICad2D& cad, double elen, const std::vector<unsigned>& loops,
                        const std::set<unsigned>& vertex_ids, const Com::CVector2D& origin);
  // Moves a mesh made relative to origin back to model coordinates, with the
  // vertex and edge-division points exactly the model's. False when that turned
  // a triangle over (then the points are left moved).
  bool PlaceInModelFrame(const Cad::ICad2D& cad, double elen, const Com::CVector2D& origin);
};

}  // namespace Msh

#endif
