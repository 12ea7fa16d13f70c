/*
 * Gathers a flat list of node pairs once, at construction, and turns it into line end points on
 * each refresh. The constructor binds a node view, collects the edges of the field's element
 * arrays through AppendEdgesOf and then calls RefreshFromWorld, which allocates verts the first
 * time and later overwrites its coordinates in place. The pairs are not gathered again, so a
 * refresh refuses a world whose node count or drawn dimension has changed. Drawing and the box
 * work on the copied points and need no world.
 */
#include "view/DrawerEdge.h"

#include <GL/gl.h>

#include <cassert>

#include "view/NodeNumbers.h"

namespace Fem {
namespace Field {
namespace View {

namespace {

// Appends the edges of element array ea from its segment id_seg: the element
// edges of a triangle or quadrilateral array, the edges of the surface of a
// tetrahedral or hexahedral one; nothing for other types.
void AppendEdgesOf(const CElemAry& ea, unsigned id_seg, std::vector<unsigned>& edges) {
  unsigned nedge = 0;
  std::vector<int> edge_nodes;
  switch (ea.GetElemType()) {
    case ELEM_TRI:
    case ELEM_QUAD:
      if (ea.MakeEdgeList(id_seg, nedge, edge_nodes)) AppendNodeNumbers(edge_nodes, edges);
      return;
    case ELEM_TET:
    case ELEM_HEX: {
      unsigned id_surface_seg = 0;
      std::vector<unsigned> owners;
      const std::unique_ptr<CElemAry> surface = ea.MakeBoundary(id_seg, id_surface_seg, owners);
      if (surface && surface->MakeEdgeList(id_surface_seg, nedge, edge_nodes)) AppendNodeNumbers(edge_nodes, edges);
      return;
    }
    default: return;
  }
}

}  // namespace

CDrawerEdge::CDrawerEdge(unsigned id_field_drawn, bool undeformed, const CFieldWorld& world)
    : CDrawerField(0, undeformed), nedge(0), nnode(0) {
  CFieldNodeView nodes;
  if (!BindForSetUp(world, id_field_drawn, nodes)) return;
  nnode = nodes.NodeCount();
  for (unsigned id_ea : world.GetField(id_field).GetElemAryIds()) {
    const unsigned id_seg = nodes.DrawnElemSegment(id_ea);
    // Segment 0 means the array has no numbering that fits the drawn nodes, so it adds no edges.
    // Arrays are handled one at a time, and edges shared between two of them are not merged.
    if (id_seg != 0) AppendEdgesOf(world.ElemArrayOf(id_ea), id_seg, edges);
  }
  assert(AllNodesBelow(edges, nnode) && "an edge names a node outside the field");
  nedge = static_cast<unsigned>(edges.size() / 2);
  RefreshFromWorld(world);
}

CDrawerEdge::~CDrawerEdge() = default;

bool CDrawerEdge::RefreshFromWorld(const CFieldWorld& world) {
  CFieldNodeView nodes;
  // The stored pairs index exactly nnode nodes; with another count they could reach past
  // node_points or name different nodes.
  if (!BindForRefresh(world, nodes) || nodes.NodeCount() != nnode) return false;
  const unsigned ndim = nodes.DrawDimension();
  if (!verts) {
    verts.reset(new Com::View::CVertexArray(2 * nedge, ndim));
  } else if (verts->npoint != 2 * nedge || verts->ndim != ndim) {
    return false;
  }
  rot_kind = nodes.RotKind();
  // Each node ends several edges: its point is made once, then copied to them.
  node_points.resize(static_cast<std::size_t>(nnode) * ndim);
  nodes.FillPoints(node_points.data());
  double* out = verts->coords.data();
  for (unsigned k = 0; k < 2 * nedge; ++k, out += ndim) {
    // With ndim 3, k = 5 is the second end of edge 2: if edges[5] is 7, node_points[21..23] goes
    // to coords[15..17].
    const double* p = &node_points[static_cast<std::size_t>(edges[k]) * ndim];
    for (unsigned c = 0; c < ndim; ++c) out[c] = p[c];
  }
  return true;
}

Com::View::CBox3D CDrawerEdge::ComputeBox(const double rot[9]) const {
  return verts ? verts->ComputeBox(rot) : Com::View::CVertexArray().ComputeBox(rot);
}

void CDrawerEdge::Draw() {
  if (nedge == 0 || !verts) return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_TEXTURE_2D);
  glColor3d(0.0, 0.0, 0.0);
  glLineWidth(1.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(static_cast<GLint>(verts->ndim), GL_DOUBLE, 0, verts->coords.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * nedge));
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace View
}  // namespace Field
}  // namespace Fem
