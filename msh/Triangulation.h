#ifndef TARNWICK_MSH_TRIANGULATION_H
#define TARNWICK_MSH_TRIANGULATION_H

#include <string>
#include <vector>

#include "com/Vector2D.h"
#include "msh/MeshRecords.h"
#include "msh/SizeField.h"

namespace Msh {

// Delaunay triangulation primitives on a working point array P and a working
// triangle array T (MeshTri records whose pnt index P). All indices are positions
// in these arrays. Every updating operation keeps, for every point it touches,
// `elem`/`corner` naming one triangle that has the point as that corner, so fans
// are walked without searching. Only outer neighbours across ADJ_TRI / ADJ_FIXED
// edges get their back links updated; a bar edge keeps its bar link (the bar's own
// link is refreshed when the loop is finished).

struct WorkPoint {
  Com::CVector2D pos;
  int elem;    // one triangle with this point as a corner, -1 while not inserted
  int corner;  // the point's corner index (0-2) in that triangle
};

// THE DELAUNAY PREDICATE

// Circumcentre of p0, p1, p2 from the barycentric weights a^2(b^2 + c^2 - a^2), ...
// divided by 16 s^2 (s the signed area). The caller rules out collinear points.
Com::CVector2D Circumcentre(const Com::CVector2D& p0, const Com::CVector2D& p1, const Com::CVector2D& p2);
// True when q lies inside the circumcircle of p0, p1, p2 (false for collinear
// p0, p1, p2, decided exactly). Builds with TARNWICK_EXACT_DELAUNAY decide
// exactly, q on the circle by the symbolic rule of Com::InCircleSymbolic; the
// others compare the distances to the rounded circumcentre (strictly), the rule
// the program's published meshes were made with, for nearly cocircular points
// only (in-circle determinant within 1e-10 of its terms); points clearly off one
// circle take the exact sign, since the rounded centre of a sliver is far off.
bool IsInCircumcircle(const Com::CVector2D& p0, const Com::CVector2D& p1, const Com::CVector2D& p2,
                      const Com::CVector2D& q);

// LOCAL EDITS

// Point p inside triangle t = (a, b, c): t becomes (p, b, c) and n = (p, c, a),
// n + 1 = (p, a, b) are appended (n = triangle count before the call).
void InsertPointInTri(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int p, int t);
// Point p on edge e of t, which must have a triangle u across it (far corner D).
// With C = t's corner e and A, B the edge's nodes, the two triangles become four
// around p: t = (p, B, C), u = (p, C, A), n = (p, A, D), n + 1 = (p, D, B).
void InsertPointOnEdge(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int p, int t, int e);
// Flip the edge opposite corner i of t; u is the triangle across it, q its far
// corner. Afterwards t = (t[i+1], q, t[i]) and u = (t[i+2], t[i], q), the new
// diagonal t[i]-q being edge 0 of both:
//
//        t[i]                     t[i]
//        /  \   .                 / | \   .
//   t[i+1]--t[i+2]   ==>     t[i+1] |  t[i+2]
//        \  /   .                 \ | /   .
//         q                         q
//
// The edge must be an ADJ_TRI edge.
void FlipEdge(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int t, int i);
// The same flip on a finished triangle array, without element pointers.
void FlipEdge(std::vector<MeshTri>& tris, int t, int i);

// SEARCHES AROUND A POINT

// The triangle t with a at corner ca and b at corner cb = TriNext[ca], found by
// rotating around a over ADJ_TRI/ADJ_FIXED edges; the directed edge a->b is then
// edge 3 - ca - cb of t. False when there is none.
bool FindEdge(const std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris, int a, int b, int& t, int& ca,
              int& cb);
// The triangle t of a's fan whose angle at a contains the direction to b: V1 = t[n1]
// (n1 = TriNext of a's corner), V2 = t[n2], ratio in [0, 1] where a->b crosses V1-V2
// (0 at V1). False when no fan triangle qualifies.
bool FindCrossing(const std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris, int a, int b, int& t, int& n1,
                  int& n2, double& ratio);

// DELAUNAY RESTORATION AND SMOOTHING

// Flip every failing ADJ_TRI edge opposite p in p's fan (counter-clockwise sweep,
// then clockwise from the start when a border stops the first sweep). Nothing
// happens for a point without a triangle.
void DelaunayAroundPoint(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int p);
// The same sweep on a finished triangle array over `points`, started at corner c of
// triangle t. Returns the number of flips made.
int DelaunayAroundCorner(const std::vector<Com::CVector2D>& points, std::vector<MeshTri>& tris, int t, int c);
// One Laplacian pass: every point with fixed[i] == 0 whose fan is closed by ADJ_TRI
// edges moves to the mean of itself and its fan neighbours, in index order and in
// place. fixed has one entry per point.
void SmoothLaplacian(std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris, const std::vector<int>& fixed);
// The same pass with DelaunayAroundPoint right after each moved point.
void SmoothLaplacianWithFlips(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, const std::vector<int>& fixed);

// LOOP-LEVEL STEPS (the mesher drives these for one CAD loop)

// Insert points 0 ... n-1 of pts (all with elem < 0) into a super-triangle whose
// three corners are appended as points n, n+1, n+2; tris is replaced. Prints
// "Super Triangle Failure " and returns false when a point lies in no triangle.
bool TriangulateInSuperTriangle(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris);

enum class SegmentRecovery {
  RECOVERED,  // the segment is an edge of the triangulation
  NO_FAN,     // no triangle around its start points towards its end
  BLOCKED,    // through or next to a corner, at a constrained edge, or ratio out of range
};
// Make a->b an edge by flipping the edges it crosses, then mark it ADJ_FIXED on both
// sides. On RECOVERED t/e name the triangle with the directed edge a->b.
SegmentRecovery RecoverSegment(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int a, int b, int& t, int& e);
// Flips the longest edge of every sliver (area below 1e-10 of its longest edge
// squared: points collinear up to rounding, as a recovered side can leave them)
// when that edge is an ADJ_TRI edge and both new triangles come out fuller than
// the sliver; repeated until no flip is made (bounded). Fixed edges stay.
// Returns the number of flips.
int FlipSlivers(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris);

// Refine to element length elen (> 0): sweeps that split every triangle larger than
// ratio * elen^2 at its centroid, each followed by a Laplacian pass, the ratio going
// from 3.0 down by 0.8 (or 0.5 after a sweep without a split) while >= 0.65; then
// one pass with flips. New points are appended to pts; fixed grows with zeros.
// Returns the number of sweeps run.
int RefineToLength(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, std::vector<int>& fixed, double elen);
// The same sweeps with the length at each triangle's centroid from the size
// field, at most elen.
int RefineToSizeField(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, std::vector<int>& fixed, double elen,
                      const ISizeField& field);

// CHECKING (every test of a triangulation runs these)

// Why the ADJ_TRI / ADJ_FIXED link across edge e of triangle t is broken: a
// neighbour or relation out of range, a link not returned with the same
// relation, or shared nodes that differ. Empty when the link holds.
std::string CheckTriangleLink(const std::vector<MeshTri>& tris, int t, int e);
// The working-array rules: counter-clockwise triangles (area > 0), symmetric
// ADJ_TRI / ADJ_FIXED links, and element pointers naming a triangle corner that
// holds the point. The first broken rule, or an empty string.
std::string CheckWorkTriangulation(const std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris);

}  // namespace Msh

#endif
