/*
 * Keeps one shared array of points, one per drawn node, and a group of indices into it for each
 * element array of the field. The constructor sizes the points, builds the groups with MakeGroup
 * and then lets RefreshFromWorld fill in the coordinates. Later refreshes rewrite only the
 * coordinates, so the indices stay valid just as long as the node count and numbering do. Draw
 * sets the point array once and issues one indexed draw for each group that has something to show.
 */
#include "view/DrawerFace.h"

#include <GL/gl.h>

#include <cassert>

#include "view/NodeNumbers.h"

namespace Fem {
namespace Field {
namespace View {

namespace {

static_assert(sizeof(unsigned) == sizeof(GLuint), "face indices are drawn as GL_UNSIGNED_INT");

FaceDrawType DrawTypeOf(int elem_type) {
  switch (elem_type) {
    case ELEM_LINE: return FACE_LINES;
    case ELEM_TRI: return FACE_TRIANGLES;
    case ELEM_QUAD: return FACE_QUADS;
    case ELEM_TET: return FACE_TET_SURFACE;
    case ELEM_HEX: return FACE_HEX_SURFACE;
    default: return FACE_NONE;
  }
}

// FACE_QUADS and FACE_HEX_SURFACE take the default branch. FACE_NONE would too, but Draw skips
// such groups before asking.
GLenum PrimitiveOf(FaceDrawType type) {
  switch (type) {
    case FACE_LINES: return GL_LINES;
    case FACE_TRIANGLES:
    case FACE_TET_SURFACE: return GL_TRIANGLES;
    default: return GL_QUADS;
  }
}

}  // namespace

unsigned CFaceGroup::IndicesPerElem() const {
  switch (draw_type) {
    case FACE_LINES: return 2;
    case FACE_TRIANGLES:
    case FACE_TET_SURFACE: return 3;
    case FACE_QUADS:
    case FACE_HEX_SURFACE: return 4;
    default: return 0;
  }
}

CDrawerFace::CDrawerFace(unsigned id_field_drawn, bool undeformed, const CFieldWorld& world)
    : CDrawerField(0, undeformed), has_values(false) {
  CFieldNodeView nodes;
  if (!BindForSetUp(world, id_field_drawn, nodes)) return;
  has_values = nodes.HasValues();
  // The size must be set before RefreshFromWorld, which compares it with the world and refuses on
  // a difference instead of resizing.
  verts.Resize(nodes.NodeCount(), nodes.DrawDimension());
  rot_kind = nodes.RotKind();
  for (unsigned id_ea : world.GetField(id_field).GetElemAryIds()) {
    // A group is added even when it has nothing to draw, so that groups stays parallel to the
    // field's list of element arrays.
    groups.push_back(MakeGroup(world, id_ea, nodes.DrawnElemSegment(id_ea)));
    assert(AllNodesBelow(groups.back()->indices, verts.npoint) && "a face names a node outside the field");
  }
  RefreshFromWorld(world);
}

CDrawerFace::~CDrawerFace() = default;

std::unique_ptr<CFaceGroup> CDrawerFace::MakeGroup(const CFieldWorld& world, unsigned id_elem_ary,
                                                   unsigned id_elem_seg) {
  std::unique_ptr<CFaceGroup> group(new CFaceGroup);
  group->id_elem_ary = id_elem_ary;
  group->id_elem_seg = id_elem_seg;
  const CElemAry& ea = world.ElemArrayOf(id_elem_ary);
  const FaceDrawType type = DrawTypeOf(ea.GetElemType());
  if (type == FACE_NONE || id_elem_seg == 0) return group;
  group->draw_type = type;
  if (type == FACE_TET_SURFACE || type == FACE_HEX_SURFACE) {
    unsigned id_surface_seg = 0;
    const std::unique_ptr<CElemAry> surface = ea.MakeBoundary(id_elem_seg, id_surface_seg, group->source_elems);
    if (!surface) {
      group->draw_type = FACE_NONE;
      return group;
    }
    // The surface array is destroyed on return, so its numbers are copied. They index verts
    // directly, which requires the surface to use the same node numbers as the solid's segment.
    AppendNodeNumbers(surface->GetSegment(id_surface_seg), group->indices);
  } else {
    AppendNodeNumbers(ea.GetSegment(id_elem_seg), group->indices);
  }
  // FACE_NONE has returned by now, so the divisor is 2, 3 or 4: 12 indices of a quadrilateral
  // array give 3 elements.
  group->nelem = static_cast<unsigned>(group->indices.size() / group->IndicesPerElem());
  return group;
}

bool CDrawerFace::RefreshFromWorld(const CFieldWorld& world) {
  CFieldNodeView nodes;
  if (!BindForRefresh(world, nodes)) return false;
  if (nodes.NodeCount() != verts.npoint || nodes.DrawDimension() != verts.ndim) return false;
  nodes.FillPoints(verts.coords.data());
  return true;
}

void CDrawerFace::Draw() {
  if (verts.npoint == 0) return;
  // The polygon bit restores the culled side set by glCullFace; the enable bit restores only
  // whether culling is on.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POLYGON_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  if (verts.ndim == 2) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glDisable(GL_TEXTURE_2D);
  glLineWidth(3.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(static_cast<GLint>(verts.ndim), GL_DOUBLE, 0, verts.coords.data());
  for (const std::unique_ptr<CFaceGroup>& group : groups) {
    if (group->draw_type == FACE_NONE || group->indices.empty()) continue;
    glColor3dv(group->color);
    glDrawElements(PrimitiveOf(group->draw_type), static_cast<GLsizei>(group->indices.size()), GL_UNSIGNED_INT,
                   group->indices.data());
  }
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace View
}  // namespace Field
}  // namespace Fem
