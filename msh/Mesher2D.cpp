/*
 * Builds the 2D mesh of a CAD model and answers queries about it. Records sit in one vector per
 * element type over a shared point array, and an id reaches its record through type_of_id and
 * index_of_id. The building order matters: vertex elements come first, then bar arrays that reuse
 * the vertices' points, then the triangles of each loop, and last the include lists. MeshByLength
 * normally works in coordinates centred on the outline and moves the points back afterwards, while
 * TessellateLoops appends to the mesh directly in model coordinates.
 */
#include "msh/Mesher2D.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>

#include "com/Predicates.h"
#include "msh/IdTable.h"
#include "msh/LoopWalk.h"
#include "msh/Messages.h"

namespace Msh {

namespace {

// Position (index) of the first record made from CAD element id_cad and the type
// of those records; false, both left as they are, when there is none.
template <class Record>
bool FindRecordOfCad(const std::vector<Record>& records, int id_cad, MeshElemType record_type, unsigned& index,
                     MeshElemType& type) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].id_cad != id_cad) continue;
    index = static_cast<unsigned>(i);
    type = record_type;
    return true;
  }
  return false;
}

// The interior division points of the edge graded by the field, start to end:
// from a division of the edge finer than the field's smallest length along
// it, the points where the element count (the integral of ds / length) passes
// whole steps of its total. No more length than elen anywhere. False when the
// CAD model cannot divide the edge.
bool GradedDivision(const Cad::ICad2D& cad, unsigned id_edge, const ISizeField& field, double elen,
                    std::vector<Com::CVector2D>& division) {
  division.clear();
  unsigned id_vs = 0;
  unsigned id_ve = 0;
  if (!cad.VerticesOfEdge(id_vs, id_ve, id_edge)) return false;
  std::vector<Com::CVector2D> probe;
  // A first, coarse division samples the field along the edge; smallest starts at elen, so a field
  // asking for longer elements has no effect.
  if (!cad.EdgeDivisionPoints(id_edge, probe, elen / 4.0)) return false;
  double smallest = elen;
  for (const Com::CVector2D& p : probe) smallest = std::min(smallest, field.LengthAt(p));
  std::vector<Com::CVector2D> fine;
  if (!cad.EdgeDivisionPoints(id_edge, fine, smallest / 4.0)) return false;
  // The CAD division holds interior points alone, so both end vertices are added to let the count
  // run over the whole edge.
  fine.insert(fine.begin(), cad.VertexPosition(id_vs));
  fine.push_back(cad.VertexPosition(id_ve));
  std::vector<double> count(fine.size(), 0.0);  // elements from the start to each fine point
  double length_before = std::min(elen, field.LengthAt(fine[0]));
  for (std::size_t i = 1; i < fine.size(); ++i) {
    const double length = std::min(elen, field.LengthAt(fine[i]));
    // Adds the segment's length divided by the mean of the element lengths at its two ends. A
    // segment of 0.1 between lengths 0.2 and 0.3 counts as 0.1 * 2 / 0.5 = 0.4 element.
    count[i] = count[i - 1] + Com::Length(fine[i] - fine[i - 1]) * 2.0 / (length + length_before);
    length_before = length;
  }
  // The total is rounded to a whole number of parts, at least one. A total of 3.4 gives 3 parts,
  // with targets at about 1.13 and 2.27, so the steps are stretched evenly instead of leaving a
  // short rest at the end.
  const long parts = std::max(1L, std::lround(count.back()));
  const std::size_t last = fine.size() - 1;  // the end vertex
  std::size_t at = 0;                        // the last fine point at or below the target
  std::size_t picked = 0;                    // the last fine point taken
  // Targets grow with k, so at moves forward through the fine points and never has to go back.
  for (long k = 1; k < parts; ++k) {
    const double target = count.back() * static_cast<double>(k) / static_cast<double>(parts);
    while (at + 1 < last && count[at + 1] <= target) ++at;
    // Takes whichever neighbour is nearer to the target, the lower one on a tie. The bound on last
    // keeps the end vertex from being picked as an interior point.
    const std::size_t pick = (at + 1 < last && count[at + 1] - target < target - count[at]) ? at + 1 : at;
    // Since picked starts at 0, this also rejects the start vertex. The points taken therefore
    // have strictly rising indices, and none appears twice.
    if (pick <= picked) continue;  // the fine division is too coarse for this step: fewer parts
    division.push_back(fine[pick]);
    picked = pick;
  }
  return true;
}

}  // namespace

Com::CVector2D MeshingFrameOrigin(const Cad::ICad2D& cad, const std::set<unsigned>& vertex_ids) {
  if (vertex_ids.empty()) return Com::CVector2D(0.0, 0.0);
  // The box starts from a real vertex, so (0, 0) does not widen it for an outline that lies far
  // from there.
  const Com::CVector2D& first = cad.VertexPosition(*vertex_ids.begin());
  double x_min = first.x, x_max = first.x, y_min = first.y, y_max = first.y;
  for (unsigned id_vertex : vertex_ids) {
    const Com::CVector2D& p = cad.VertexPosition(id_vertex);
    x_min = std::min(x_min, p.x);
    x_max = std::max(x_max, p.x);
    y_min = std::min(y_min, p.y);
    y_max = std::max(y_max, p.y);
  }
  // Halves first: no overflow, and exact for every normal coordinate.
  return Com::CVector2D(0.5 * x_min + 0.5 * x_max, 0.5 * y_min + 0.5 * y_max);
}

IMesh::~IMesh() {}

CMesher2D::CMesher2D() {}

CMesher2D::~CMesher2D() {}

// Leaves size_field and frame_origin as they are. MeshLoopsInFrame clears at its start, so a field
// set beforehand still applies to the mesh it then builds.
void CMesher2D::Clear() {
  const auto check = InvariantsCheckOnExit("CMesher2D::Clear");
  type_of_id.clear();
  index_of_id.clear();
  included_ids.clear();
  vertex_elems.clear();
  bar_arrays.clear();
  tri_arrays.clear();
  quad_arrays.clear();
  points.clear();
  mirror_image = false;
}

// ---------------------------------------------------------------- IMesh

void CMesher2D::ElemArrayInfo(unsigned id, unsigned& id_cad, unsigned& id_source_array, ExtrudePosition& position,
                              int& /*extra*/) const {
  unsigned nelem = 0;
  MeshElemType type = MESH_VERTEX;
  unsigned index = 0;
  const bool found = GetElemInfo(id, nelem, type, index, id_cad);
  (void)found;
  // With NDEBUG the assert vanishes: an unknown id then leaves id_cad as the caller passed it,
  // while the two outputs below are still set.
  assert(found && "ElemArrayInfo needs an id in use");
  id_source_array = 0;
  position = POS_NONE;
}

// Writes x and y in turn, so point i is at 2 * i and 2 * i + 1. The indices from Connectivity
// count points, not entries of coords.
void CMesher2D::PointCoords(std::vector<double>& coords) const {
  coords.resize(points.size() * 2);
  for (std::size_t i = 0; i < points.size(); ++i) {
    coords[2 * i] = points[i].x;
    coords[2 * i + 1] = points[i].y;
  }
}

// Appends the nodes of all elements in one flat list, with 1, 2, 3 or 4 entries per element by
// type: a bar array of 5 bars gives 10 entries. The id must be in use, because the tables are
// indexed directly.
MeshElemType CMesher2D::Connectivity(unsigned id, std::vector<int>& nodes) const {
  assert(IsId(id));
  const int index = index_of_id[id];
  const MeshElemType type = type_of_id[id];
  nodes.clear();
  switch (type) {
    case MESH_VERTEX: nodes.push_back(vertex_elems[index].ipoint); break;
    case MESH_BAR:
      for (const MeshBar& bar : bar_arrays[index].bars) nodes.insert(nodes.end(), bar.pnt, bar.pnt + 2);
      break;
    case MESH_TRI:
      for (const MeshTri& tri : tri_arrays[index].tris) nodes.insert(nodes.end(), tri.pnt, tri.pnt + 3);
      break;
    case MESH_QUAD:
      for (const MeshQuad& quad : quad_arrays[index].quads) nodes.insert(nodes.end(), quad.pnt, quad.pnt + 4);
      break;
    default: std::abort();
  }
  return type;
}

std::vector<unsigned> CMesher2D::ListElemIds() const { return IdsInUse(index_of_id); }

std::vector<unsigned> CMesher2D::IncludedIds(unsigned id) const { return IncludeListOf(index_of_id, included_ids, id); }

// ---------------------------------------------------------------- queries

bool CMesher2D::IsId(unsigned id) const { return IdInUse(index_of_id, id); }

bool CMesher2D::GetElemInfo(unsigned id, unsigned& nelem, MeshElemType& type, unsigned& index, unsigned& id_cad) const {
  // On failure no output is written, so callers must test the result before they use any of them.
  if (!IsId(id)) return false;
  index = static_cast<unsigned>(index_of_id[id]);
  type = type_of_id[id];
  switch (type) {
    case MESH_VERTEX:
      nelem = 1;
      id_cad = static_cast<unsigned>(vertex_elems[index].id_cad);
      break;
    case MESH_BAR:
      nelem = static_cast<unsigned>(bar_arrays[index].bars.size());
      id_cad = static_cast<unsigned>(bar_arrays[index].id_cad);
      break;
    case MESH_TRI:
      nelem = static_cast<unsigned>(tri_arrays[index].tris.size());
      id_cad = static_cast<unsigned>(tri_arrays[index].id_cad);
      break;
    case MESH_QUAD:
      nelem = static_cast<unsigned>(quad_arrays[index].quads.size());
      id_cad = static_cast<unsigned>(quad_arrays[index].id_cad);
      break;
    default: std::abort();  // the 2D mesh holds no other type
  }
  return true;
}

bool CMesher2D::LocateByCad(unsigned id_cad, Cad::CadElemKind cad_kind, unsigned& index, MeshElemType& type) const {
  const int cad = static_cast<int>(id_cad);
  if (cad_kind == Cad::CAD_VERTEX) return FindRecordOfCad(vertex_elems, cad, MESH_VERTEX, index, type);
  if (cad_kind == Cad::CAD_EDGE) return FindRecordOfCad(bar_arrays, cad, MESH_BAR, index, type);
  if (cad_kind == Cad::CAD_LOOP) {
    // Triangle arrays are searched first; a quad array is found for a loop that has no triangle
    // array.
    return FindRecordOfCad(tri_arrays, cad, MESH_TRI, index, type) ||
           FindRecordOfCad(quad_arrays, cad, MESH_QUAD, index, type);
  }
  return false;
}

unsigned CMesher2D::FindIdByCad(unsigned id_cad, Cad::CadElemKind cad_kind) const {
  unsigned index = 0;
  MeshElemType type = MESH_VERTEX;
  // 0 can stand for not found because ids handed out by GetFreeId start at 1.
  if (!LocateByCad(id_cad, cad_kind, index, type)) return 0;
  switch (type) {
    case MESH_VERTEX: return static_cast<unsigned>(vertex_elems[index].id);
    case MESH_BAR: return static_cast<unsigned>(bar_arrays[index].id);
    case MESH_TRI: return static_cast<unsigned>(tri_arrays[index].id);
    default: return static_cast<unsigned>(quad_arrays[index].id);
  }
}

// Reads the records, not the id tables, so the answer does not depend on whether an id has been
// registered yet.
unsigned CMesher2D::GetMaxId() const {
  int max_id = 0;
  for (const MeshVertexElem& v : vertex_elems) max_id = std::max(max_id, v.id);
  for (const MeshBarArray& b : bar_arrays) max_id = std::max(max_id, b.id);
  for (const MeshTriArray& t : tri_arrays) max_id = std::max(max_id, t.id);
  for (const MeshQuadArray& q : quad_arrays) max_id = std::max(max_id, q.id);
  return static_cast<unsigned>(max_id);
}

unsigned CMesher2D::GetFreeId() const {
  const unsigned max_id = GetMaxId();
  // Two slots more than max_id, so that index max_id + 1 exists and stays unused. With ids 1, 2
  // and 4 taken there are 6 slots, and the lowest free id is 3.
  std::vector<bool> used(max_id + 2, false);
  for (const MeshVertexElem& v : vertex_elems) used[v.id] = true;
  for (const MeshBarArray& b : bar_arrays) used[b.id] = true;
  for (const MeshTriArray& t : tri_arrays) used[t.id] = true;
  for (const MeshQuadArray& q : quad_arrays) used[q.id] = true;
  return LowestUnusedId(used, max_id);
}

// Ids skipped by the growth get position -1, which marks them free; their type entry is a mere
// filler. The callers here push the record first and then pass its position.
void CMesher2D::RegisterId(unsigned id, MeshElemType type, int index) {
  if (index_of_id.size() < id + 1) {
    index_of_id.resize(id + 1, -1);
    type_of_id.resize(id + 1, MESH_VERTEX);
  }
  index_of_id[id] = index;
  type_of_id[id] = type;
}

void CMesher2D::MakeIncludeRelation(const Cad::ICad2D& cad) {
  const auto check = InvariantsCheckOnExit("CMesher2D::MakeIncludeRelation");
  // Old lists are dropped, and there is one slot for every id up to the largest. The arrays must
  // therefore all exist before this runs, or later ones would have no list.
  included_ids.assign(GetMaxId() + 1, std::vector<unsigned>());
  for (unsigned id_loop : cad.ElementIds(Cad::CAD_LOOP)) {
    const unsigned id_tri = FindIdByCad(id_loop, Cad::CAD_LOOP);
    if (id_tri == 0) continue;
    for (const LoopStep& step : WalkLoop(cad, id_loop)) {
      const unsigned id_v = FindIdByCad(step.id_vertex, Cad::CAD_VERTEX);
      if (id_v != 0) included_ids[id_tri].push_back(id_v);
      // A step without an edge contributes its vertex alone.
      if (step.id_edge == 0) continue;
      const unsigned id_b = FindIdByCad(step.id_edge, Cad::CAD_EDGE);
      if (id_b != 0) included_ids[id_tri].push_back(id_b);
    }
  }
  for (unsigned id_edge : cad.ElementIds(Cad::CAD_EDGE)) {
    const unsigned id_bar = FindIdByCad(id_edge, Cad::CAD_EDGE);
    if (id_bar == 0) continue;
    unsigned id_vs = 0;
    unsigned id_ve = 0;
    // When the end vertices cannot be named, the bar array keeps an empty list.
    if (!cad.VerticesOfEdge(id_vs, id_ve, id_edge)) continue;
    const unsigned id_s = FindIdByCad(id_vs, Cad::CAD_VERTEX);
    const unsigned id_e = FindIdByCad(id_ve, Cad::CAD_VERTEX);
    if (id_s != 0) included_ids[id_bar].push_back(id_s);
    if (id_e != 0) included_ids[id_bar].push_back(id_e);
  }
}

// ---------------------------------------------------------------- building steps

unsigned CMesher2D::AddVertexElem(const Cad::ICad2D& cad, unsigned id_vertex) {
  const auto check = InvariantsCheckOnExit("CMesher2D::AddVertexElem");
  // Checked before anything is stored, so a failure leaves the mesh unchanged. There is no check
  // for an element already made: a second call would add another one, which LocateByCad would not
  // reach because it stops at the first match.
  if (!cad.HasElement(Cad::CAD_VERTEX, id_vertex)) return 0;
  const unsigned id = GetFreeId();
  // The new point's index is its position in points, so it must be pushed before the record that
  // refers to it.
  points.push_back(cad.VertexPosition(id_vertex) - frame_origin);
  vertex_elems.push_back(
      MeshVertexElem{static_cast<int>(id), static_cast<int>(id_vertex), static_cast<int>(points.size() - 1)});
  RegisterId(id, MESH_VERTEX, static_cast<int>(vertex_elems.size() - 1));
  return id;
}

unsigned CMesher2D::MeshEdge(const Cad::ICad2D& cad, unsigned id_edge, double elen) {
  const auto check = InvariantsCheckOnExit("CMesher2D::MeshEdge");
  // 1. Check everything first: end vertices, their vertex elements, the division.
  unsigned id_vs = 0;
  unsigned id_ve = 0;
  if (!cad.VerticesOfEdge(id_vs, id_ve, id_edge)) return 0;
  unsigned index_s = 0;
  unsigned index_e = 0;
  MeshElemType type = MESH_VERTEX;
  // The ends must already have vertex elements, whose points the bars reuse. All returns of 0 come
  // before the first change to the mesh.
  if (!LocateByCad(id_vs, Cad::CAD_VERTEX, index_s, type)) return 0;
  if (!LocateByCad(id_ve, Cad::CAD_VERTEX, index_e, type)) return 0;
  std::vector<Com::CVector2D> division;
  // Grading needs a positive elen as its upper limit; with the default division (elen <= 0) the
  // field is not consulted.
  if (size_field != nullptr && elen > 0.0) {
    if (!GradedDivision(cad, id_edge, *size_field, elen, division)) return 0;
  } else if (!cad.EdgeDivisionPoints(id_edge, division, elen)) {
    return 0;
  }
  if (size_field == nullptr && elen > 0.0 && (frame_origin.x != 0.0 || frame_origin.y != 0.0)) {
    // The same number of parts, placed between the ends in the meshing frame.
    const int ndiv = static_cast<int>(division.size()) + 1;
    // The division found above is in model coordinates and now supplies just the number of parts.
    // Dividing again between the shifted ends avoids subtracting the origin from rounded interior
    // points.
    const Com::CVector2D start = cad.VertexPosition(id_vs) - frame_origin;
    const Com::CVector2D end = cad.VertexPosition(id_ve) - frame_origin;
    if (!cad.EdgeDivisionPointsBetween(id_edge, division, ndiv, start, end)) return 0;
  }

  // 2. The new array, its interior points, one bar per consecutive pair.
  const unsigned id = GetFreeId();
  MeshBarArray bar_array;
  bar_array.id = static_cast<int>(id);
  bar_array.id_cad = static_cast<int>(id_edge);
  bar_array.id_vertex_start = vertex_elems[index_s].id;
  bar_array.id_vertex_end = vertex_elems[index_e].id;
  bar_array.id_side[0] = 0;
  bar_array.id_side[1] = 0;
  std::vector<int> chain;
  // Starting and ending the chain with the vertices' own points makes edges that meet at a vertex
  // share that point. Three division points give a chain of five and so four bars.
  chain.push_back(vertex_elems[index_s].ipoint);
  for (const Com::CVector2D& p : division) {
    chain.push_back(static_cast<int>(points.size()));
    points.push_back(p);
  }
  chain.push_back(vertex_elems[index_e].ipoint);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    // The triangle links are placeholders, as both id_side entries are still 0.
    bar_array.bars.push_back(MeshBar{{chain[i], chain[i + 1]}, {0, 0}, {0, 0}});
  }
  bar_arrays.push_back(bar_array);
  RegisterId(id, MESH_BAR, static_cast<int>(bar_arrays.size() - 1));
  return id;
}

unsigned CMesher2D::MeshEdgeDefault(const Cad::ICad2D& cad, unsigned id_edge) {
  unsigned id_vs = 0;
  unsigned id_ve = 0;
  if (!cad.VerticesOfEdge(id_vs, id_ve, id_edge)) {
    std::cout << Msg::kErrorEdge << id_edge << std::endl;
    return 0;  // without its end vertices the edge cannot be meshed: skip it
  }
  // A negative length selects the curve's default division.
  return MeshEdge(cad, id_edge, -1.0);
}

// ---------------------------------------------------------------- meshing

bool CMesher2D::MeshByLength(const Cad::ICad2D& cad, double elen, const std::vector<unsigned>& loops) {
  const auto check = InvariantsCheckOnExit("CMesher2D::MeshByLength");
  // A non-positive element length would make the refinement split without end.
  if (!(elen > 0.0) || !std::isfinite(elen)) return false;
  // A size field is given in this model's coordinates; the mirror image's
  // mesher would mesh without it, so a graded mesh is always made as it is.
  if (size_field != nullptr || !MeshAsMirrorImage(cad, elen, loops)) MeshInOwnHandedness(cad, elen, loops);
  return true;
}

void CMesher2D::MeshInOwnHandedness(const Cad::ICad2D& cad, double elen, const std::vector<unsigned>& loops) {
  // The set removes vertices shared between loops and sorts the ids, so each vertex gets one
  // element and the creation order does not depend on the order of the walk.
  std::set<unsigned> vertex_ids;
  for (unsigned id_loop : loops) {
    for (const LoopStep& step : WalkLoop(cad, id_loop)) vertex_ids.insert(step.id_vertex);
  }
  // Every point is made and every decision taken relative to the centre of the
  // outline's box; the points move back at the end. A whole outline moved by an
  // amount that keeps its coordinates (and that centre) exact is then meshed from
  // bit-identical numbers: the same mesh, moved.
  const Com::CVector2D origin = size_field != nullptr ? Com::CVector2D(0.0, 0.0) : MeshingFrameOrigin(cad, vertex_ids);
  MeshLoopsInFrame(cad, elen, loops, vertex_ids, origin);
  // With origin (0, 0) the points are already in model coordinates, so the move and its
  // orientation test are skipped.
  if ((origin.x != 0.0 || origin.y != 0.0) && !PlaceInModelFrame(cad, elen, origin)) {
    // Rounding the points back to model coordinates turned a sliver over: mesh
    // in the model's own frame instead.
    MeshLoopsInFrame(cad, elen, loops, vertex_ids, Com::CVector2D(0.0, 0.0));
  }
  // Has to follow the last pass, because each MeshLoopsInFrame begins by clearing the include
  // lists.
  MakeIncludeRelation(cad);
}

void CMesher2D::MeshLoopsInFrame(const Cad::ICad2D& cad, double elen, const std::vector<unsigned>& loops,
                                 const std::set<unsigned>& vertex_ids, const Com::CVector2D& origin) {
  Clear();
  if (points.capacity() < 256) points.reserve(256);
  // Must be set before the first vertex or edge is made, since AddVertexElem and MeshEdge read it
  // for each point they place.
  frame_origin = origin;
  for (unsigned id_vertex : vertex_ids) AddVertexElem(cad, id_vertex);
  for (unsigned id_loop : loops) {
    for (const LoopStep& step : WalkLoop(cad, id_loop)) {
      // An edge shared by two loops is divided once, so both loops are triangulated from the same
      // boundary points and fit together without gaps.
      if (step.id_edge == 0 || FindIdByCad(step.id_edge, Cad::CAD_EDGE) != 0) continue;
      MeshEdge(cad, step.id_edge, elen);
    }
  }
  // A loop that fails does not stop the others; the result is not looked at.
  for (unsigned id_loop : loops) TriangulateLoopRefined(cad, id_loop, elen);
  // Later direct calls to the building steps must work in model coordinates again.
  frame_origin = Com::CVector2D(0.0, 0.0);
}

bool CMesher2D::PlaceInModelFrame(const Cad::ICad2D& cad, double elen, const Com::CVector2D& origin) {
  for (Com::CVector2D& p : points) p += origin;
  // The boundary exactly where the model puts it: vertices and edge divisions.
  for (const MeshVertexElem& v : vertex_elems) points[v.ipoint] = cad.VertexPosition(v.id_cad);
  for (const MeshBarArray& bar_array : bar_arrays) {
    std::vector<Com::CVector2D> division;
    // Falls back to the shifted points when the division cannot be repeated or its count no longer
    // matches the bars.
    if (!cad.EdgeDivisionPoints(bar_array.id_cad, division, elen)) continue;
    if (division.size() + 1 != bar_array.bars.size()) continue;
    // Bar k starts at interior point k - 1, while bar 0 starts at the vertex set above. With 4
    // bars, k runs from 1 to 3 and covers the 3 interior points.
    for (std::size_t k = 1; k < bar_array.bars.size(); ++k) points[bar_array.bars[k].pnt[0]] = division[k - 1];
  }
  for (const MeshTriArray& tri_array : tri_arrays) {
    for (const MeshTri& tri : tri_array.tris) {
      // A triangle with its corners in one line fails as well as one turned over. The caller then
      // meshes everything again with origin (0, 0).
      if (Com::Orient2d(points[tri.pnt[0]], points[tri.pnt[1]], points[tri.pnt[2]]) != Com::SIGN_POSITIVE) {
        return false;
      }
    }
  }
  return true;
}

bool CMesher2D::MeshByCount(const Cad::ICad2D& cad, unsigned n, const std::vector<unsigned>& loops) {
  if (n == 0) return false;
  double area = 0.0;
  for (unsigned id_loop : loops) area += cad.LoopArea(id_loop);
  // The negated test also turns away a NaN area, so the square root below gets a positive value.
  if (!(area > 0.0)) return false;
  // A total area of 2 with n = 50 gives 1.4 * sqrt(0.04) = 0.28. Asking for four times as many
  // triangles halves the length.
  const double elen = 1.4 * std::sqrt(area / n);
  return MeshByLength(cad, elen, loops);
}

bool CMesher2D::Tessellate(const Cad::ICad2D& cad, unsigned id_loop) {
  if (id_loop == 0) return TessellateLoops(cad, cad.ElementIds(Cad::CAD_LOOP));
  return TessellateLoops(cad, std::vector<unsigned>(1, id_loop));
}

bool CMesher2D::TessellateLoops(const Cad::ICad2D& cad, const std::vector<unsigned>& loops) {
  const auto check = InvariantsCheckOnExit("CMesher2D::TessellateLoops");
  const std::vector<unsigned> vertex_ids = cad.ElementIds(Cad::CAD_VERTEX);
  if (points.capacity() < 10 * vertex_ids.size()) points.reserve(10 * vertex_ids.size());
  // All vertices and edges of the model are meshed, even when a single loop is listed. The
  // vertices go first because each edge looks up its end elements.
  for (unsigned id_vertex : vertex_ids) AddVertexElem(cad, id_vertex);
  for (unsigned id_edge : cad.ElementIds(Cad::CAD_EDGE)) MeshEdgeDefault(cad, id_edge);
  // Results are ignored here: a loop that cannot be triangulated gets no array, and
  // MakeIncludeRelation passes over it.
  for (unsigned id_loop : loops) TriangulateLoop(cad, id_loop);
  MakeIncludeRelation(cad);
  return true;
}

}  // namespace Msh
