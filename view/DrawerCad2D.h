#ifndef TARNWICK_VIEW_DRAWERCAD2D_H
#define TARNWICK_VIEW_DRAWERCAD2D_H

#include <memory>
#include <vector>

#include "cad/Cad2D.h"
#include "view/Drawer.h"
#include "view/VertexArray.h"

namespace Cad {
namespace View {

// One drawable CAD edge (its bars as lines) or loop (its fill as triangles).
class CDrawPart {
 public:
  CDrawPart();
  virtual ~CDrawPart();

  bool is_shown;     // drawn by Draw (DrawForPick draws every part)
  bool is_selected;  // drawn yellow (a loop: a yellow checkerboard over its fill)
  double color[3];   // red, green, blue in 0...1: the loop colour, black for edges
  CadElemKind kind;  // CAD_EDGE or CAD_LOOP (CAD_NONE before it is filled)
  unsigned id_cad;   // the CAD edge or loop id
  // Id of the tessellation's bar or triangle array it was filled from: the
  // selection name it is drawn with. 0 marks a part not (yet) filled in the
  // current rebuild.
  unsigned id_source_array;
  unsigned nelem;                 // number of lines or triangles
  unsigned nodes_per_elem;        // 2 for lines, 3 for triangles
  std::vector<unsigned> indices;  // nelem * nodes_per_elem indices into the drawer's points
  double height;                  // the z at which it is drawn
};

// One drawable CAD vertex.
struct CDrawVertex {
  unsigned ipoint;   // its point in the drawer's points
  unsigned id_cad;   // the CAD vertex id
  unsigned id_mesh;  // the tessellation's vertex element id: its selection name
  bool is_selected;  // drawn yellow
  bool is_shown;     // drawn by Draw (DrawForPick draws every vertex)
  double height;     // the z at which it is drawn
};

// CDrawer_Cad2D: draws a 2D CAD model in the main view: every loop filled in its
// colour, every edge as a thick black line, every vertex as a black point, the
// selected ones in yellow. It draws the same items with selection names and turns
// a pick hit back into a CAD element kind and id.
//
// The loop fill comes from a display-only tessellation (a temporary CMesher2D in
// Tessellate mode); the drawer keeps the tessellation's points and, per CAD
// element, the point indices to draw. The CAD model is read only while building;
// no reference is kept. A change of the model takes UpdateCadTopologyGeometry.
//
// Heights: with layers m (lowest) to M (highest) among the loops and
// s = 1 / (M - m + 1), a loop of layer L is drawn at z = (L - m) s, an edge at
// (J - m + 0.01) s with J the highest layer of the loops beside it, a vertex at
// (J - m + 0.1) s with J the highest layer of the loops around it (J at least m);
// so vertices lie over edges over fills, and upper layers over lower ones.
class CDrawer_Cad2D : public Com::View::CDrawer {
 public:
  // Defaults (shown, planar, not antialiased, line width 3, point size 5), then
  // UpdateCadTopologyGeometry(cad).
  explicit CDrawer_Cad2D(const Cad::ICad2D& cad);
  ~CDrawer_Cad2D() override;

  // THE DRAWER SLOTS

  // Draws every part and vertex with names (name, id_source_array) for parts and
  // (name, id_mesh) for vertices, shown or not, each at its height; points of
  // size 5. Everything is drawn from the points as a vertex array, never between
  // glBegin and glEnd (which the software GL driver does not release in selection
  // mode). Relies on the caller's matrices only; leaves GL as it found it.
  void DrawForPick(int name) override;
  // Enables depth testing, disables lighting, 2D texturing and face culling, then
  // draws the shown vertices (points of point_size, yellow when selected, else
  // black), the shown edges (lines of line_width, yellow or black; smooth with
  // blending when is_antialias) and the loops: a selected one first as a yellow
  // 2 x 2 pixel checkerboard (stipple) at height + 0.001, a shown one in its
  // colour at its height. Honours the caller's polygon offset. Leaves GL as it
  // found it (attributes, client arrays and model-view matrix restored).
  void Draw() override;
  // Box of the tessellation's points (z = 0), view/VertexArray.h.
  Com::View::CBox3D ComputeBox(const double rot[9]) const override;
  // Selects the parts whose id_source_array and the vertices whose id_mesh
  // equal names[1] (a hit's second name).
  void MarkPicked(const unsigned int names[]) override;
  // Clears is_selected of every part and vertex.
  void UnmarkAll() override;
  // Selects the vertices with that CAD id (kind CAD_VERTEX) or the parts of that
  // kind and CAD id (other kinds).
  virtual void SelectElement(CadElemKind kind, unsigned id_cad);

  // BUILDING

  // Rebuilds the points, parts and vertices from the model's tessellation. Parts
  // of CAD elements that are still there are reused and keep is_shown; the others
  // are deleted. Every selection is cleared and every vertex is shown again.
  // Always true.
  bool UpdateCadTopologyGeometry(const Cad::ICad2D& cad);

  // PICKS AND VISIBILITY

  // The CAD element of a hit's names (names[1]): the part with that
  // id_source_array gives (its kind, its CAD id), else the vertex with that
  // id_mesh gives (CAD_VERTEX, its CAD id), else (CAD_NONE, 0).
  void GetCadPartId(const unsigned int names[], CadElemKind& kind, unsigned& id_cad) const;
  // Set or clear is_shown of the vertices (CAD_VERTEX) or the parts of that kind
  // (CAD_EDGE, CAD_LOOP) with that CAD id; other kinds do nothing.
  void ShowElement(CadElemKind kind, unsigned id_cad) { SetShown(kind, id_cad, true); }
  void HideElement(CadElemKind kind, unsigned id_cad) { SetShown(kind, id_cad, false); }

  // READ ACCESS (tests and benchmarks)

  const std::vector<std::unique_ptr<CDrawPart>>& Parts() const { return parts; }
  const std::vector<CDrawVertex>& Vertices() const { return vertices; }
  const Com::View::CVertexArray& Points() const { return points; }

  // 32 x 32 one-bit polygon stipple, 4 bytes per row: two rows of 0x33, two rows
  // of 0xCC, repeated: a checkerboard of 2 x 2 pixel squares.
  unsigned char stipple[128];
  unsigned line_width;  // pixels, 3
  unsigned point_size;  // pixels, 5

 private:
  void SetShown(CadElemKind kind, unsigned id_cad, bool is_shown);
  // Draws the part's elements at z = height + dz (points as the bound vertex array).
  void DrawPartElements(const CDrawPart& part, double dz) const;
  // Draws the vertex's point at z = its height (points as the bound vertex array).
  void DrawVertexPoint(const CDrawVertex& v) const;

  std::vector<std::unique_ptr<CDrawPart>> parts;  // owned; triangle parts first, then line parts
  std::vector<CDrawVertex> vertices;
  Com::View::CVertexArray points;  // the tessellation's points, 2 coordinates each
};

}  // namespace View
}  // namespace Cad

#endif
