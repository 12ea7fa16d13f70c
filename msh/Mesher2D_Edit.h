#ifndef TARNWICK_MSH_MESHER2D_EDIT_H
#define TARNWICK_MSH_MESHER2D_EDIT_H

#include <functional>
#include <vector>

#include "cad/Cad2D.h"
#include "msh/Mesher2D.h"

namespace Msh {

// What a follow operation reports, as bits: FOLLOW_MOVED_FLIPPED is both.
enum FollowFlag : int {
  FOLLOW_NONE = 0,     // nothing usable was done
  FOLLOW_MOVED = 1,    // point coordinates changed
  FOLLOW_FLIPPED = 2,  // triangle connectivity changed (edges were flipped)
  FOLLOW_MOVED_FLIPPED = 3,
};
inline FollowFlag operator|(FollowFlag a, FollowFlag b) {
  return static_cast<FollowFlag>(static_cast<int>(a) | static_cast<int>(b));
}

// CMesher2D_Edit: an analysis mesh that follows CAD edits without re-meshing. The
// bars of every edge a move touched are re-spaced along the moved edges, interior
// points are relaxed by a length-dependent spring rule, and the result is judged by
// a triangle quality measure: a collapsed or inverted triangle undoes the move,
// poorly shaped ones are improved by Delaunay flips. Point and element counts never
// change.
//
// Each follow operation returns true when the mesh now follows the CAD model and
// false when it does not (then the points are exactly as before the call; edges may
// have been flipped, which flags report). FOLLOW_NONE with false: nothing usable
// was done, the caller re-meshes.
class CMesher2D_Edit : public CMesher2D {
 public:
  CMesher2D_Edit();
  ~CMesher2D_Edit() override;

  // FOLLOW OPERATIONS (call after the CAD element moved)

  // After CAD vertex id_vertex moved. False with flags untouched when it is not a
  // vertex or has no vertex element.
  virtual bool FollowVertex(const Cad::ICad2D& cad, unsigned id_vertex, FollowFlag& flags);
  // After CAD edge id_edge moved (both ends by the same vector).
  virtual bool FollowEdge(const Cad::ICad2D& cad, unsigned id_edge, FollowFlag& flags);
  // The same as the two-argument form; the third argument is not used.
  virtual bool FollowLoop(const Cad::ICad2D& cad, unsigned id_loop, int ignored, FollowFlag& flags);
  // After the whole CAD loop id_loop moved.
  virtual bool FollowLoop(const Cad::ICad2D& cad, unsigned id_loop, FollowFlag& flags);
  // After any change: re-space every edge and relax. A degenerate result reports
  // false with FOLLOW_FLIPPED; otherwise FOLLOW_MOVED, or FOLLOW_MOVED_FLIPPED when
  // flips were tried.
  virtual bool FollowAll(const Cad::ICad2D& cad, FollowFlag& flags);

  // STEPS

  // 1.4 sqrt(area / triangles) over the listed loops that are CAD loops with a
  // triangle array; 0 when they hold no triangle (the follow operations then
  // report false with FOLLOW_NONE).
  double WorkingLength(const Cad::ICad2D& cad, const std::vector<unsigned>& loops) const;
  // Re-space the bars of the edge between pos_start and pos_end at the CAD's
  // division for the same number of bars; points already placed are kept, the others
  // are placed. False (nothing moved) when the edge has no bar array.
  bool ResampleEdge(const Cad::ICad2D& cad, unsigned id_edge, std::vector<bool>& placed,
                    const Com::CVector2D& pos_start, const Com::CVector2D& pos_end);
  // ResampleEdge with pos at the end that is vertex id_vertex, the CAD position at the other.
  bool ResampleEdgeAtVertex(const Cad::ICad2D& cad, unsigned id_edge, std::vector<bool>& placed, unsigned id_vertex,
                            const Com::CVector2D& pos);
  // ResampleEdge between the CAD positions of both ends.
  bool ResampleEdgeBetween(const Cad::ICad2D& cad, unsigned id_edge, std::vector<bool>& placed);
  // niter sweeps of spring relaxation of the interior points with working length h.
  void Relax(int niter, double h);
  // worst = the largest max-edge * half-perimeter / area over the triangles (2 sqrt 3
  // for an equilateral one); degenerate when a triangle's area is below 1e-5 h^2.
  void MeasureQuality(double h, bool& degenerate, double& worst) const;
  // Delaunay flips around every point; changed counts them. Bars are re-linked when
  // anything flipped.
  void RestoreDelaunay(int& changed);

  // Spring weight of a neighbour at relative distance r = length / h: 0 below 0.3,
  // rising to 1 at 0.5, 1 up to 1.0, rising to 1.8 at 2.0, then 1.8.
  static double RelaxWeight(double r);

 private:
  // When a follow operation reports FOLLOW_FLIPPED: only when an edge was flipped,
  // or whenever flips were tried (FollowAll).
  enum class FlipReport { kWhenChanged, kWhenTried };
  // Shared frame of the follow operations. No working length h (0): false,
  // FOLLOW_NONE, nothing done. Else `move` places the points (each at most once, marked in
  // `placed`, one entry per point), then relax, judge, and accept, improve by flips
  // or undo the move (false; points as before).
  bool FollowMove(double h, const std::function<void(std::vector<bool>& placed)>& move, FlipReport report,
                  FollowFlag& flags);
};

}  // namespace Msh

#endif
