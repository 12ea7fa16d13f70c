#include "view/DrawerCad2D.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "msh/Mesher2D.h"

namespace Cad {
namespace View {

namespace {

// The index vectors go to glDrawElements unconverted, so both types must have the same width.
static_assert(sizeof(unsigned) == sizeof(GLuint), "part indices are drawn as GL_UNSIGNED_INT");

// Where a rebuild takes a part from: the first kept part of that kind and CAD id
// (moved out of `kept`), or a new one.
std::unique_ptr<CDrawPart> TakePart(std::vector<std::unique_ptr<CDrawPart>>& kept, CadElemKind kind, unsigned id_cad) {
  for (std::unique_ptr<CDrawPart>& part : kept) {
    if (part && part->kind == kind && part->id_cad == id_cad) return std::move(part);
  }
  return std::unique_ptr<CDrawPart>(new CDrawPart);
}

// Fills part from one tessellation array (elems, each with a pnt array of
// nodes_per_elem point indices): its CAD element, its selection name and indices.
template <class Elem>
void FillPart(CDrawPart& part, CadElemKind kind, unsigned id_cad, int id_source_array, const std::vector<Elem>& elems,
              unsigned nodes_per_elem) {
  // Sets everything that depends on the tessellation but leaves is_shown alone, which is how a
  // reused part stays hidden. Height and colour are left to the caller.
  part.kind = kind;
  part.id_cad = id_cad;
  part.id_source_array = static_cast<unsigned>(id_source_array);
  part.nodes_per_elem = nodes_per_elem;
  part.nelem = static_cast<unsigned>(elems.size());
  // A reused part still holds the indices of the previous tessellation. Two triangles give 6
  // indices here.
  part.indices.clear();
  for (const Elem& elem : elems) part.indices.insert(part.indices.end(), elem.pnt, elem.pnt + nodes_per_elem);
}

// The highest layer among the loops that exist in `loops`, at least `lowest`.
int HighestLayer(const Cad::ICad2D& cad, std::initializer_list<unsigned> loops, int lowest) {
  int layer = lowest;
  for (unsigned id_loop : loops) {
    // Ids without an existing loop, such as the 0 an edge's side starts with, are passed over
    // before their layer is asked for. If none exists, the result is lowest.
    if (cad.HasElement(CAD_LOOP, id_loop)) layer = std::max(layer, cad.LoopLayer(id_loop));
  }
  return layer;
}

}  // namespace

CDrawPart::CDrawPart()
    : is_shown(true),
      is_selected(false),
      color{0.0, 0.0, 0.0},
      kind(CAD_NONE),
      id_cad(0),
      id_source_array(0),
      nelem(0),
      nodes_per_elem(0),
      height(0.0) {}

CDrawPart::~CDrawPart() = default;

CDrawer_Cad2D::CDrawer_Cad2D(const Cad::ICad2D& cad) : line_width(3), point_size(5) {
  rot_kind = Com::View::ROT_KIND_PLANAR;
  is_antialias = false;
  for (int row = 0; row < 32; ++row) {
    // 0x33 is 00110011 and 0xCC is 11001100, so the set bits shift by two pixels every two rows.
    // The 32 rows of 4 bytes fill all 128 bytes.
    const unsigned char byte = (row % 4) < 2 ? 0x33 : 0xCC;
    std::memset(stipple + 4 * row, byte, 4);
  }
  UpdateCadTopologyGeometry(cad);
}

CDrawer_Cad2D::~CDrawer_Cad2D() = default;

bool CDrawer_Cad2D::UpdateCadTopologyGeometry(const Cad::ICad2D& cad) {
  // 1. Keep the current parts aside, unfilled and unselected.
  std::vector<std::unique_ptr<CDrawPart>> kept = std::move(parts);
  parts.clear();
  for (std::unique_ptr<CDrawPart>& part : kept) {
    part->id_source_array = 0;
    part->is_selected = false;
  }
  vertices.clear();

  // 2. The display tessellation of every loop.
  Msh::CMesher2D tess;
  tess.Tessellate(cad, 0);

  // 3. Layer range of the loops: s = 1 / (M - m + 1).
  const std::vector<unsigned> loop_ids = cad.ElementIds(CAD_LOOP);
  int lowest = 0;
  int highest = 0;
  for (std::size_t k = 0; k < loop_ids.size(); ++k) {
    const int layer = cad.LoopLayer(loop_ids[k]);
    lowest = k == 0 ? layer : std::min(lowest, layer);
    highest = k == 0 ? layer : std::max(highest, layer);
  }
  const double s = 1.0 / (highest - lowest + 1);

  // 4. Loops, from the triangle arrays.
  for (const Msh::MeshTriArray& tris : tess.TriArrays()) {
    const unsigned id_loop = static_cast<unsigned>(tris.id_cad);
    std::unique_ptr<CDrawPart> part = TakePart(kept, CAD_LOOP, id_loop);
    FillPart(*part, CAD_LOOP, id_loop, tris.id, tris.tris, 3);
    part->height = (cad.LoopLayer(id_loop) - lowest) * s;
    cad.LoopColor(id_loop, part->color);
    parts.push_back(std::move(part));
  }

  // 5. Edges, from the bar arrays, just over the highest loop beside them.
  for (const Msh::MeshBarArray& bars : tess.BarArrays()) {
    const unsigned id_edge = static_cast<unsigned>(bars.id_cad);
    unsigned id_left = 0;
    unsigned id_right = 0;
    cad.LoopsOfEdge(id_left, id_right, id_edge);
    std::unique_ptr<CDrawPart> part = TakePart(kept, CAD_EDGE, id_edge);
    FillPart(*part, CAD_EDGE, id_edge, bars.id, bars.bars, 2);
    part->height = (HighestLayer(cad, {id_left, id_right}, lowest) - lowest + 0.01) * s;
    for (double& c : part->color) c = 0.0;
    parts.push_back(std::move(part));
  }

  // 6. The kept parts not reused go with `kept`.

  // 7. Vertices, just over the highest loop around them.
  for (const Msh::MeshVertexElem& v : tess.VertexElems()) {
    const unsigned id_vertex = static_cast<unsigned>(v.id_cad);
    int layer = lowest;
    for (std::unique_ptr<Cad::ICad2D::CItrVertex> itr = cad.VertexIterator(id_vertex); !itr->IsEnd(); ++(*itr)) {
      layer = HighestLayer(cad, {itr->CurrentLoop()}, layer);
    }
    const CDrawVertex record = {static_cast<unsigned>(v.ipoint), id_vertex, static_cast<unsigned>(v.id), false, true,
                                (layer - lowest + 0.1) * s};
    vertices.push_back(record);
  }

  // 8. The tessellation's points.
  points.Resize(static_cast<unsigned>(tess.Points().size()), 2);
  for (std::size_t i = 0; i < tess.Points().size(); ++i) {
    points.coords[2 * i] = tess.Points()[i].x;
    points.coords[2 * i + 1] = tess.Points()[i].y;
  }
  return true;
}

void CDrawer_Cad2D::DrawPartElements(const CDrawPart& part, double dz) const {
  // Needs the point array enabled and the model-view matrix current. The array has no z, so the
  // translation alone supplies the height; Draw and DrawForPick share this step and so place a
  // part alike.
  if (part.indices.empty()) return;
  glPushMatrix();
  glTranslated(0.0, 0.0, part.height + dz);
  glDrawElements(part.nodes_per_elem == 2 ? GL_LINES : GL_TRIANGLES, static_cast<GLsizei>(part.indices.size()),
                 GL_UNSIGNED_INT, part.indices.data());
  glPopMatrix();
}

void CDrawer_Cad2D::DrawVertexPoint(const CDrawVertex& v) const {
  glPushMatrix();
  glTranslated(0.0, 0.0, v.height);
  glDrawArrays(GL_POINTS, static_cast<GLint>(v.ipoint), 1);
  glPopMatrix();
}

void CDrawer_Cad2D::Draw() {
  // Each group covers state changed below: enables, colour, point size, line width, blend
  // function, smoothing hint and stipple pattern. A new kind of state change needs its bit added
  // here.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_HINT_BIT |
               GL_POLYGON_STIPPLE_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);

  // 1. Vertices.
  glPointSize(static_cast<GLfloat>(point_size));
  glBegin(GL_POINTS);
  for (const CDrawVertex& v : vertices) {
    if (!v.is_shown) continue;
    if (v.is_selected) {
      glColor3d(1.0, 1.0, 0.0);
    } else {
      glColor3d(0.0, 0.0, 0.0);
    }
    glVertex3d(points.Coord(v.ipoint, 0), points.Coord(v.ipoint, 1), v.height);
  }
  glEnd();

  // 2. Edges and loops, from the points as a vertex array.
  if (points.npoint > 0) {
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL reads from this memory at each glDrawElements call, so the points must not be resized
    // before the parts are drawn.
    glVertexPointer(2, GL_DOUBLE, 0, points.coords.data());
  }
  for (const std::unique_ptr<CDrawPart>& part_ptr : parts) {
    const CDrawPart& part = *part_ptr;
    if (part.kind == CAD_EDGE) {
      if (!part.is_shown) continue;
      glLineWidth(static_cast<GLfloat>(line_width));
      if (is_antialias) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
      }
      if (part.is_selected) {
        glColor3d(1.0, 1.0, 0.0);
      } else {
        glColor3d(0.0, 0.0, 0.0);
      }
      DrawPartElements(part, 0.0);
      // Switched off after each edge so that smoothing and blending do not carry over to the next
      // part.
      glDisable(GL_LINE_SMOOTH);
      glDisable(GL_BLEND);
    } else if (part.kind == CAD_LOOP) {
      glDisable(GL_BLEND);
      // Selection and visibility are tested separately, so a hidden loop that is selected still
      // shows its checkerboard, while a hidden edge is skipped altogether.
      if (part.is_selected) {
        // The checkerboard lies just above the fill, which then shows only
        // between its squares.
        glEnable(GL_POLYGON_STIPPLE);
        glPolygonStipple(stipple);
        glColor3d(1.0, 1.0, 0.0);
        // Pixels masked out by the stipple write no depth, which lets the fill drawn afterwards
        // appear in the gaps. The stipple must be off again by then, or the fill would have holes
        // too.
        DrawPartElements(part, 0.001);
        glDisable(GL_POLYGON_STIPPLE);
      }
      if (part.is_shown) {
        glColor3dv(part.color);
        DrawPartElements(part, 0.0);
      }
    }
  }
  glPopClientAttrib();
  glPopAttrib();
}

void CDrawer_Cad2D::DrawForPick(int name) {
  glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_TEXTURE_2D);
  glPushName(static_cast<GLuint>(name));
  if (points.npoint > 0) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_DOUBLE, 0, points.coords.data());
  }
  for (const std::unique_ptr<CDrawPart>& part : parts) {
    glPushName(part->id_source_array);
    DrawPartElements(*part, 0.0);
    glPopName();
  }
  // The vertices come from the same array, one point per draw, rather than from
  // glBegin/glEnd: in selection mode the software GL driver keeps memory for every
  // glBegin/glEnd pair until the context is destroyed (about 6 MB a minute of
  // clicking), while array draws leave nothing behind. The hits are the same.
  glPointSize(5.0f);
  if (points.npoint > 0) {
    for (const CDrawVertex& v : vertices) {
      glPushName(v.id_mesh);
      DrawVertexPoint(v);
      glPopName();
    }
  }
  glPopName();
  glPopClientAttrib();
  glPopAttrib();
}

// All tessellation points count, so hiding elements does not shrink the box.
Com::View::CBox3D CDrawer_Cad2D::ComputeBox(const double rot[9]) const { return points.ComputeBox(rot); }

// Only adds marks, so successive picks accumulate until UnmarkAll or a rebuild. Parts and vertices
// are both searched with the same id.
void CDrawer_Cad2D::MarkPicked(const unsigned int names[]) {
  const unsigned id = names[1];
  for (std::unique_ptr<CDrawPart>& part : parts) {
    if (part->id_source_array == id) part->is_selected = true;
  }
  for (CDrawVertex& v : vertices) {
    if (v.id_mesh == id) v.is_selected = true;
  }
}

void CDrawer_Cad2D::UnmarkAll() {
  for (std::unique_ptr<CDrawPart>& part : parts) part->is_selected = false;
  for (CDrawVertex& v : vertices) v.is_selected = false;
}

void CDrawer_Cad2D::SelectElement(CadElemKind kind, unsigned id_cad) {
  if (kind == CAD_VERTEX) {
    for (CDrawVertex& v : vertices) {
      if (v.id_cad == id_cad) v.is_selected = true;
    }
    return;
  }
  // The search does not stop at the first match, because several parts may carry the same CAD id.
  for (std::unique_ptr<CDrawPart>& part : parts) {
    if (part->kind == kind && part->id_cad == id_cad) part->is_selected = true;
  }
}

// Parts are searched before vertices and the first match wins. Both outputs are set on every path,
// so the caller need not initialise them.
void CDrawer_Cad2D::GetCadPartId(const unsigned int names[], CadElemKind& kind, unsigned& id_cad) const {
  const unsigned id = names[1];
  for (const std::unique_ptr<CDrawPart>& part : parts) {
    if (part->id_source_array == id) {
      kind = part->kind;
      id_cad = part->id_cad;
      return;
    }
  }
  for (const CDrawVertex& v : vertices) {
    if (v.id_mesh == id) {
      kind = CAD_VERTEX;
      id_cad = v.id_cad;
      return;
    }
  }
  kind = CAD_NONE;
  id_cad = 0;
}

// Leaves is_selected unchanged, so an element hidden while selected is still selected when shown
// again, unless the marks were cleared meanwhile.
void CDrawer_Cad2D::SetShown(CadElemKind kind, unsigned id_cad, bool is_shown_now) {
  if (kind == CAD_VERTEX) {
    for (CDrawVertex& v : vertices) {
      if (v.id_cad == id_cad) v.is_shown = is_shown_now;
    }
  } else if (kind == CAD_EDGE || kind == CAD_LOOP) {
    for (std::unique_ptr<CDrawPart>& part : parts) {
      if (part->kind == kind && part->id_cad == id_cad) part->is_shown = is_shown_now;
    }
  }
}

}  // namespace View
}  // namespace Cad
