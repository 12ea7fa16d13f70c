/*
 * Keeps a fixed bar outline and draws it with immediate-mode OpenGL, flat or as a box-shaped slab.
 * BuildInitialModel fills the outline and sets the frequency; before it has run, both drawing
 * routines return at once and ComputeBox gives a default box. The slab has no geometry of its own:
 * DrawSlab takes its x and y extent from ComputeBox, so both views follow the same vertices.
 */
#include "analysis/AnalysisStandIn.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// The initial bar: a 30 x 200 rectangle whose long sides carry three extra vertices each.
const double kInitialOutline[10][2] = {{-15, -100}, {15, -100}, {15, -50}, {15, 0},  {15, 50},
                                       {15, 100},   {-15, 100}, {-15, 50}, {-15, 0}, {-15, -50}};

}  // namespace

CAnalysisStandIn::CAnalysisStandIn() : frequency(0.0) {}

CAnalysisStandIn::~CAnalysisStandIn() = default;

void CAnalysisStandIn::BuildInitialModel() {
  // Clearing first keeps a repeated call at ten vertices instead of twenty.
  outline.clear();
  for (const auto& p : kInitialOutline) outline.emplace_back(p[0], p[1]);
  frequency = kFrequencyHz;
}

void CAnalysisStandIn::DrawView(int view) {
  if (view == 0 || view == 2) DrawOutline();
  if (view == 1 || view == 2) DrawSlab();
}

void CAnalysisStandIn::DrawOutline() const {
  if (outline.empty()) return;
  // Saves the enable flags, colour, line width and point size changed below, so glPopAttrib can
  // restore them for the caller.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glColor3d(0.8, 0.8, 0.8);
  glBegin(GL_POLYGON);  // the bar is convex
  for (const auto& p : outline) glVertex3d(p.x, p.y, 0.0);
  glEnd();
  glColor3d(0.0, 0.0, 0.0);
  glLineWidth(3.0f);
  glBegin(GL_LINE_LOOP);
  for (const auto& p : outline) glVertex3d(p.x, p.y, 0.0);
  glEnd();
  glPointSize(6.0f);
  glBegin(GL_POINTS);
  for (const auto& p : outline) glVertex3d(p.x, p.y, 0.0);
  glEnd();
  glPopAttrib();
}

void CAnalysisStandIn::DrawSlab() const {
  if (outline.empty()) return;
  // With no rotation this is the outline's own extent, x -15..15 and y -100..100 for the initial
  // bar. Its z range is 0, so the depth comes from kThickness: -2..2.
  const Com::View::CBox3D box = ComputeBox(nullptr);
  const double x[2] = {box.x_min, box.x_max};
  const double y[2] = {box.y_min, box.y_max};
  const double z[2] = {-0.5 * kThickness, 0.5 * kThickness};
  // The six faces as corner indices (bit 0: x, bit 1: y, bit 2: z).
  static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                   {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // Each bit picks the low or high bound of one axis: corner 5 (binary 101) is x_max, y_min, z =
  // +2.
  auto corner = [&](int c) { glVertex3d(x[c & 1], y[(c >> 1) & 1], z[(c >> 2) & 1]); };
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glColor3d(0.8, 0.8, 0.8);
  glBegin(GL_QUADS);
  for (const auto& face : kFaces)
    for (int c : face) corner(c);
  glEnd();
  glColor3d(0.0, 0.0, 0.0);
  for (const auto& face : kFaces) {
    glBegin(GL_LINE_LOOP);
    for (int c : face) corner(c);
    glEnd();
  }
  glPopAttrib();
}

Com::View::CBox3D CAnalysisStandIn::ComputeBox(const double rot[9]) const {
  if (outline.empty()) return Com::View::CBox3D();
  static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double* r = rot != nullptr ? rot : kIdentity;
  Com::View::CBox3D box;
  for (size_t i = 0; i < outline.size(); ++i) {
    const double px = outline[i].x, py = outline[i].y;
    // The points lie at z = 0, so the matrix's third column drops out. A quarter turn {0,-1,0,
    // 1,0,0, 0,0,1} maps (15, 100) to (-100, 15).
    const double qx = r[0] * px + r[1] * py, qy = r[3] * px + r[4] * py, qz = r[6] * px + r[7] * py;
    if (i == 0) {
      // The first point seeds all six bounds, so the result does not depend on what a default box
      // holds.
      box = Com::View::CBox3D(qx, qx, qy, qy, qz, qz);
      continue;
    }
    box.x_min = std::min(box.x_min, qx);
    box.x_max = std::max(box.x_max, qx);
    box.y_min = std::min(box.y_min, qy);
    box.y_max = std::max(box.y_max, qy);
    box.z_min = std::min(box.z_min, qz);
    box.z_max = std::max(box.z_max, qz);
  }
  return box;
}

void CAnalysisStandIn::SetPickedObject(const std::vector<Com::View::CPickedObject>&) {}

void CAnalysisStandIn::GetPickedObject(int& kind, unsigned int& id, double& x, double& y) const {
  kind = 0;
  id = 0;
  x = 0.0;
  y = 0.0;
}

bool CAnalysisStandIn::MovePicked(int kind, unsigned int, const Com::CVector2D&, const Com::CVector2D&, double) {
  return kind == 0;
}
