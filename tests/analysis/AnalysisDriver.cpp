/*
 * Plays the shell's part for an analysis object, which holds all the state; the functions keep
 * none between calls. Settling and dragging both advance through the same idle pass, so the mesh
 * has followed the outline before each iteration. The lookups turn coordinates into the CAD ids
 * that a drag needs, with 0 meaning not found.
 */
#include "tests/analysis/AnalysisDriver.h"

#include <cmath>

namespace AnalysisDriver {

void IdlePass(CAnalysisResponsive_SolidEigen3DExt& analysis) {
  analysis.FollowMshToCad_ifNeeded();
  analysis.IdleStep();
}

int SettleFrequency(CAnalysisResponsive_SolidEigen3DExt& analysis, double rel_tol, int max_passes) {
  for (int pass = 1; pass <= max_passes; ++pass) {
    const double before = analysis.Frequency();
    IdlePass(analysis);
    const double after = analysis.Frequency();
    // NaN would fail the comparison below on every pass, so a missing pitch ends the loop at once.
    if (!std::isfinite(after)) return -1;
    // With rel_tol 1e-6 and a pitch of 500 Hz, a change of up to 0.0005 Hz counts as settled.
    if (std::fabs(after - before) <= rel_tol * std::fabs(after)) return pass;
  }
  return -1;
}

bool Drag(CAnalysisResponsive_SolidEigen3DExt& analysis, Cad::CadElemKind kind, unsigned id, const Com::CVector2D& from,
          const Com::CVector2D& to, int nsteps, int* flips) {
  Com::CVector2D previous = from;
  bool is_all_moved = true;
  for (int step = 1; step <= nsteps; ++step) {
    // Measured from the start, so rounding does not build up; 4 steps give 0.25, 0.5, 0.75 and 1.
    const double t = static_cast<double>(step) / nsteps;
    const Com::CVector2D current(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y));
    if (!analysis.MovePicked(kind, id, previous, current, -1.0)) is_all_moved = false;
    // Read before the idle pass, which clears the flag. The count adds to the caller's value.
    if (flips != nullptr && analysis.is_mesh_remeshed) ++*flips;
    IdlePass(analysis);
    previous = current;
  }
  return is_all_moved;
}

bool SetOutline(CAnalysisResponsive_SolidEigen3DExt& analysis, const std::vector<Com::CVector2D>& points) {
  Cad::CCadObj2D_Move candidate;
  // Tried on a scratch CAD first, so a refused polygon leaves the analysis untouched.
  if (candidate.AddPolygonLoop(points, 0) == 0) return false;
  analysis.cad.Clear();
  analysis.loop_ids.clear();
  analysis.loop_ids.insert(analysis.cad.AddPolygonLoop(points, 0));
  // Length and mode must be set before RebuildAll, which meshes with them.
  analysis.elem_length = analysis.ModeSettings().elem_length;
  analysis.mesh_mode = MESH_BY_LENGTH;
  analysis.RebuildAll();
  return true;
}

std::vector<Com::CVector2D> OutlinePoints(const CAnalysisResponsive_SolidEigen3DExt& analysis) {
  std::vector<Com::CVector2D> points;
  for (unsigned id : analysis.cad.ElementIds(Cad::CAD_VERTEX)) points.push_back(analysis.cad.VertexPosition(id));
  return points;
}

unsigned VertexAt(const CAnalysisResponsive_SolidEigen3DExt& analysis, const Com::CVector2D& p) {
  for (unsigned id : analysis.cad.ElementIds(Cad::CAD_VERTEX)) {
    const Com::CVector2D& q = analysis.cad.VertexPosition(id);
    // Exact comparison: a position that differs by rounding finds nothing.
    if (q.x == p.x && q.y == p.y) return id;
  }
  return 0;
}

unsigned EdgeBetween(const CAnalysisResponsive_SolidEigen3DExt& analysis, const Com::CVector2D& p,
                     const Com::CVector2D& q) {
  const unsigned v0 = VertexAt(analysis, p), v1 = VertexAt(analysis, q);
  for (unsigned id : analysis.cad.ElementIds(Cad::CAD_EDGE)) {
    unsigned s = 0, e = 0;
    analysis.cad.VerticesOfEdge(s, e, id);
    if ((s == v0 && e == v1) || (s == v1 && e == v0)) return id;
  }
  return 0;
}

// An octave up, a = 2b, gives 1200; a below b gives a negative value.
double Cents(double a, double b) { return 1200.0 * std::log2(a / b); }

}  // namespace AnalysisDriver
