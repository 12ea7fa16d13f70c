#include "msh/Triangulation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iostream>

#include "com/Assert.h"
#include "com/Predicates.h"
#include "msh/Messages.h"
#include "msh/TriTables.h"

namespace Msh {

namespace {

using Com::CVector2D;

using Com::Orient2d;
using Com::SIGN_NEGATIVE;
using Com::SIGN_POSITIVE;
using Com::SIGN_ZERO;

// Every sign decision below is one of the exact predicates: no tolerance, so an
// outline in micrometres and the same one in metres take the same branches.

// How the Delaunay test decides whether the far point lies inside the circle.
enum InCircleRule {
  // Distances to the rounded circumcentre: the rule the program's meshes and
  // their published pitches were made with. Near-cocircular points (the rounded
  // division points of a straight side) and exact ties are decided by rounding;
  // the meshing frame (Mesher2D) keeps that rounding the same for moved copies.
  IN_CIRCLE_ROUNDED_CENTRE,
  // Com::InCircle, exact, with exact ties decided by Com::InCircleSymbolic: the
  // diagonal of a cocircular quad depends only on its four points.
  IN_CIRCLE_EXACT_SYMBOLIC,
};
#ifdef TARNWICK_EXACT_DELAUNAY
constexpr InCircleRule kInCircleRule = IN_CIRCLE_EXACT_SYMBOLIC;
#else
constexpr InCircleRule kInCircleRule = IN_CIRCLE_ROUNDED_CENTRE;
#endif

// Four points whose in-circle determinant is within this fraction of the sum of
// its terms' magnitudes are nearly cocircular: the rule decides them (the
// rounded division points of a straight side are within about 1e-15).
constexpr double kCocircularMargin = 1e-10;

// True when a -> b -> c runs strictly counter-clockwise (exactly).
bool IsCounterClockwise(const CVector2D& a, const CVector2D& b, const CVector2D& c) {
  return Orient2d(a, b, c) == SIGN_POSITIVE;
}

bool IsLinkType(int adj_type) { return adj_type == ADJ_TRI || adj_type == ADJ_FIXED; }

// What lay across one edge of a triangle before it was rewritten.
struct OuterLink {
  int type;
  int adj;
  int rel;
  int edge_in_neighbour;  // valid for link types only
};

OuterLink SaveOuter(const MeshTri& tri, int e) {
  OuterLink link{tri.adj_type[e], tri.adj[e], tri.adj_rel[e], -1};
  if (IsLinkType(link.type)) link.edge_in_neighbour = TriRelation[link.rel][e];
  return link;
}

// Put back what lay across an outer edge, now edge e of triangle t. A neighbour
// triangle gets its back link and relation recomputed; a bar or an open border is
// copied as it was.
void RestoreOuter(std::vector<MeshTri>& tris, int t, int e, const OuterLink& link) {
  MeshTri& tri = tris[t];
  if (!IsLinkType(link.type)) {
    tri.adj_type[e] = link.type;
    tri.adj[e] = link.adj;
    tri.adj_rel[e] = link.rel;
    return;
  }
  const int g = link.edge_in_neighbour;
  const int rel = TriRelationOfEdges(e, g);
  tri.adj_type[e] = link.type;
  tri.adj[e] = link.adj;
  tri.adj_rel[e] = rel;
  MeshTri& nbr = tris[link.adj];
  nbr.adj_type[g] = link.type;
  nbr.adj[g] = t;
  nbr.adj_rel[g] = rel;
}

// Inner edge between two new triangles: edge e of t against edge g of u.
void LinkInner(std::vector<MeshTri>& tris, int t, int e, int u, int g) {
  const int rel = TriRelationOfEdges(e, g);
  tris[t].adj_type[e] = ADJ_TRI;
  tris[t].adj[e] = u;
  tris[t].adj_rel[e] = rel;
  tris[u].adj_type[g] = ADJ_TRI;
  tris[u].adj[g] = t;
  tris[u].adj_rel[g] = rel;
}

void SetCorners(MeshTri& tri, int p0, int p1, int p2) {
  tri.pnt[0] = p0;
  tri.pnt[1] = p1;
  tri.pnt[2] = p2;
}

void SetElem(std::vector<WorkPoint>& pts, int p, int t, int corner) {
  pts[p].elem = t;
  pts[p].corner = corner;
}

MeshTri EmptyTri() {
  MeshTri tri;
  for (int i = 0; i < 3; ++i) {
    tri.pnt[i] = 0;
    tri.adj_type[i] = ADJ_NONE;
    tri.adj[i] = 0;
    tri.adj_rel[i] = 0;
  }
  return tri;
}

// The flip itself; element pointers are updated when pts is given.
void FlipEdgeImpl(std::vector<WorkPoint>* pts, std::vector<MeshTri>& tris, int t, int i) {
  TARNWICK_ASSERT_CMP(tris[t].adj_type[i], ==, ADJ_TRI);
  const MeshTri old_t = tris[t];
  const int u = old_t.adj[i];
  const MeshTri old_u = tris[u];
  const int g = TriRelation[old_t.adj_rel[i]][i];  // u's corner opposite the shared edge
  const int i1 = TriNext[i];
  const int i2 = TriPrev[i];
  const int q = old_u.pnt[g];
  const int u_at_i2 = TriEdgeNodes[g][0];  // u's corner holding t[i2]
  const int u_at_i1 = TriEdgeNodes[g][1];  // u's corner holding t[i1]
  TARNWICK_ASSERT_CMP(old_u.pnt[u_at_i2], ==, old_t.pnt[i2]);
  TARNWICK_ASSERT_CMP(old_u.pnt[u_at_i1], ==, old_t.pnt[i1]);

  const OuterLink t_side_i2 = SaveOuter(old_t, i2);       // edge (t[i], t[i1])
  const OuterLink t_side_i1 = SaveOuter(old_t, i1);       // edge (t[i2], t[i])
  const OuterLink u_side_i2 = SaveOuter(old_u, u_at_i2);  // edge (t[i1], q)
  const OuterLink u_side_i1 = SaveOuter(old_u, u_at_i1);  // edge (q, t[i2])

  SetCorners(tris[t], old_t.pnt[i1], q, old_t.pnt[i]);
  SetCorners(tris[u], old_t.pnt[i2], old_t.pnt[i], q);
  LinkInner(tris, t, 0, u, 0);
  RestoreOuter(tris, t, 1, t_side_i2);
  RestoreOuter(tris, t, 2, u_side_i2);
  RestoreOuter(tris, u, 1, u_side_i1);
  RestoreOuter(tris, u, 2, t_side_i1);

  if (pts != nullptr) {
    SetElem(*pts, old_t.pnt[i1], t, 0);
    SetElem(*pts, old_t.pnt[i], t, 2);
    SetElem(*pts, old_t.pnt[i2], u, 0);
    SetElem(*pts, q, u, 2);
  }
}

// Whether the ADJ_TRI edge opposite corner k of t fails the Delaunay test
// (IsInCircumcircle). A quad that is not strictly convex is never flipped: both
// new triangles must come out counter-clockwise (for a counter-clockwise
// triangle the in-circle test already implies it).
template <class PosOf>
bool EdgeFailsDelaunay(const PosOf& pos, const std::vector<MeshTri>& tris, int t, int k) {
  const MeshTri& tri = tris[t];
  if (tri.adj_type[k] != ADJ_TRI) return false;
  const MeshTri& nbr = tris[tri.adj[k]];
  const int far = nbr.pnt[TriRelation[tri.adj_rel[k]][k]];
  if (!IsInCircumcircle(pos(tri.pnt[0]), pos(tri.pnt[1]), pos(tri.pnt[2]), pos(far))) return false;
  const CVector2D& apex = pos(tri.pnt[k]);
  const CVector2D& q = pos(far);
  return IsCounterClockwise(pos(tri.pnt[TriNext[k]]), q, apex) && IsCounterClockwise(pos(tri.pnt[TriPrev[k]]), apex, q);
}

// The sweep shared by both forms of the Delaunay restoration around the point at
// corner k0 of t0. Returns the number of flips.
template <class PosOf>
int DelaunaySweep(const PosOf& pos, std::vector<WorkPoint>* pts, std::vector<MeshTri>& tris, int t0, int k0) {
  int flips = 0;
  int start_corner = k0;
  // 1. Counter-clockwise, testing each triangle until it passes.
  int t = t0;
  int k = k0;
  bool reached_border = false;
  for (;;) {
    if (EdgeFailsDelaunay(pos, tris, t, k)) {
      FlipEdgeImpl(pts, tris, t, k);
      ++flips;
      k = 2;
      if (t == t0) start_corner = 2;
      continue;
    }
    const int e = TriNext[k];
    const MeshTri& tri = tris[t];
    if (!IsLinkType(tri.adj_type[e])) {
      reached_border = true;
      break;
    }
    const int next_t = tri.adj[e];
    k = TriRelation[tri.adj_rel[e]][k];
    t = next_t;
    if (t == t0) break;
  }
  if (!reached_border) return flips;
  // 2. Clockwise from the start, up to the other border.
  t = t0;
  k = start_corner;
  for (;;) {
    if (EdgeFailsDelaunay(pos, tris, t, k)) {
      const int u = tris[t].adj[k];
      FlipEdgeImpl(pts, tris, t, k);
      ++flips;
      t = u;
      k = 1;
      continue;
    }
    const int e = TriPrev[k];
    const MeshTri& tri = tris[t];
    if (!IsLinkType(tri.adj_type[e])) break;
    const int next_t = tri.adj[e];
    k = TriRelation[tri.adj_rel[e]][k];
    t = next_t;
  }
  return flips;
}

// Step counter-clockwise (is_ccw) or clockwise around the point at corner k of t.
// False at a border (an edge that is not ADJ_TRI / ADJ_FIXED).
bool RotateAround(const std::vector<MeshTri>& tris, bool is_ccw, int& t, int& k) {
  const MeshTri& tri = tris[t];
  const int e = is_ccw ? TriNext[k] : TriPrev[k];
  if (!IsLinkType(tri.adj_type[e])) return false;
  k = TriRelation[tri.adj_rel[e]][k];
  t = tri.adj[e];
  return true;
}

// Turn around the point at corner k0 of t0 looking for the corner `hit` accepts:
// first in direction first_ccw until a border stops it, then the other way from
// the start. False when the turn comes back to t0 or ends at a border both ways.
template <class Hit>
bool SearchFan(const std::vector<MeshTri>& tris, int t0, int k0, bool first_ccw, Hit hit) {
  int cur_t = t0;
  int cur_k = k0;
  for (;;) {
    if (hit(cur_t, cur_k)) return true;
    if (!RotateAround(tris, first_ccw, cur_t, cur_k)) break;
    if (cur_t == t0) return false;
  }
  cur_t = t0;
  cur_k = k0;
  for (;;) {
    if (!RotateAround(tris, !first_ccw, cur_t, cur_k)) return false;
    if (cur_t == t0) return false;
    if (hit(cur_t, cur_k)) return true;
  }
}

// The mean of a point and its fan neighbours, when the fan is closed by ADJ_TRI
// edges; false for a border point, and false when the mean would turn a triangle
// of the fan over (a plain Laplacian step does that in a strongly non-convex fan,
// and flips on inverted triangles then wreck the triangulation).
bool FanMean(const std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris, int p, CVector2D& mean) {
  const int t0 = pts[p].elem;
  int t = t0;
  int k = pts[p].corner;
  CVector2D sum = pts[p].pos;
  int count = 0;
  for (;;) {
    const MeshTri& tri = tris[t];
    sum += pts[tri.pnt[TriNext[k]]].pos;
    ++count;
    const int e = TriNext[k];
    if (tri.adj_type[e] != ADJ_TRI) return false;
    k = TriRelation[tri.adj_rel[e]][k];
    t = tri.adj[e];
    if (t == t0) break;
  }
  mean = CVector2D(sum.x / (count + 1), sum.y / (count + 1));
  t = t0;
  k = pts[p].corner;
  do {
    const MeshTri& tri = tris[t];
    if (!IsCounterClockwise(mean, pts[tri.pnt[TriNext[k]]].pos, pts[tri.pnt[TriPrev[k]]].pos)) return false;
    const int e = TriNext[k];
    k = TriRelation[tri.adj_rel[e]][k];
    t = tri.adj[e];
  } while (t != t0);
  return true;
}

// One smoothing pass; flip_target (the same array as tris) enables the Delaunay
// restoration after each moved point.
void SmoothPass(std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris, const std::vector<int>& fixed,
                std::vector<MeshTri>* flip_target) {
  for (int p = 0; p < static_cast<int>(pts.size()); ++p) {
    if (fixed[p] == 1 || pts[p].elem < 0) continue;
    CVector2D mean;
    if (!FanMean(pts, tris, p, mean)) continue;
    pts[p].pos = mean;
    if (flip_target != nullptr) DelaunayAroundPoint(pts, *flip_target, p);
  }
}

}  // namespace

CVector2D Circumcentre(const CVector2D& p0, const CVector2D& p1, const CVector2D& p2) {
  const double s = Com::TriArea(p0, p1, p2);
  const double a2 = Com::SquareDistance(p1, p2);
  const double b2 = Com::SquareDistance(p0, p2);
  const double c2 = Com::SquareDistance(p0, p1);
  const double w = 1.0 / (16.0 * s * s);
  const double w0 = w * a2 * (b2 + c2 - a2);
  const double w1 = w * b2 * (c2 + a2 - b2);
  const double w2 = w * c2 * (a2 + b2 - c2);
  return CVector2D(w0 * p0.x + w1 * p1.x + w2 * p2.x, w0 * p0.y + w1 * p1.y + w2 * p2.y);
}

bool IsInCircumcircle(const CVector2D& p0, const CVector2D& p1, const CVector2D& p2, const CVector2D& q) {
  const Com::Sign orientation = Orient2d(p0, p1, p2);
  if (orientation == SIGN_ZERO) return false;
  if (kInCircleRule == IN_CIRCLE_EXACT_SYMBOLIC) return Com::InCircleSymbolic(p0, p1, p2, q) == orientation;
  // Points clearly off one circle take the exact sign: the rounded centre of a
  // sliver lands anywhere far away, and a sliver it leaves unflipped stays in the
  // mesh. Only nearly cocircular points are left to the rounded centre.
  const Com::Sign clear = Com::InCircleWithMargin(p0, p1, p2, q, kCocircularMargin);
  if (clear != SIGN_ZERO) return clear == orientation;
  const CVector2D centre = Circumcentre(p0, p1, p2);
  return Com::SquareDistance(centre, q) < Com::SquareDistance(centre, p0);
}

void InsertPointInTri(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int p, int t) {
  const MeshTri old_t = tris[t];
  const int a = old_t.pnt[0];
  const int b = old_t.pnt[1];
  const int c = old_t.pnt[2];
  const int n = static_cast<int>(tris.size());
  const OuterLink side_bc = SaveOuter(old_t, 0);
  const OuterLink side_ca = SaveOuter(old_t, 1);
  const OuterLink side_ab = SaveOuter(old_t, 2);

  tris.push_back(EmptyTri());
  tris.push_back(EmptyTri());
  SetCorners(tris[t], p, b, c);
  SetCorners(tris[n], p, c, a);
  SetCorners(tris[n + 1], p, a, b);
  LinkInner(tris, t, 1, n, 2);      // p-c
  LinkInner(tris, n, 1, n + 1, 2);  // p-a
  LinkInner(tris, n + 1, 1, t, 2);  // p-b
  RestoreOuter(tris, t, 0, side_bc);
  RestoreOuter(tris, n, 0, side_ca);
  RestoreOuter(tris, n + 1, 0, side_ab);

  SetElem(pts, p, t, 0);
  SetElem(pts, a, n, 2);
  SetElem(pts, b, n + 1, 2);
  SetElem(pts, c, t, 2);
}

void InsertPointOnEdge(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int p, int t, int e) {
  assert(IsLinkType(tris[t].adj_type[e]));
  const MeshTri old_t = tris[t];
  const int u = old_t.adj[e];
  const MeshTri old_u = tris[u];
  const int g = TriRelation[old_t.adj_rel[e]][e];
  const int ia = TriEdgeNodes[e][0];
  const int ib = TriEdgeNodes[e][1];
  const int ub = TriEdgeNodes[g][0];  // u's corner holding B
  const int ua = TriEdgeNodes[g][1];  // u's corner holding A
  const int C = old_t.pnt[e];
  const int A = old_t.pnt[ia];
  const int B = old_t.pnt[ib];
  const int D = old_u.pnt[g];
  TARNWICK_ASSERT_CMP(old_u.pnt[ub], ==, B);
  TARNWICK_ASSERT_CMP(old_u.pnt[ua], ==, A);
  const int n = static_cast<int>(tris.size());
  const OuterLink side_bc = SaveOuter(old_t, ia);
  const OuterLink side_ca = SaveOuter(old_t, ib);
  const OuterLink side_ad = SaveOuter(old_u, ub);
  const OuterLink side_db = SaveOuter(old_u, ua);

  tris.push_back(EmptyTri());
  tris.push_back(EmptyTri());
  SetCorners(tris[t], p, B, C);
  SetCorners(tris[u], p, C, A);
  SetCorners(tris[n], p, A, D);
  SetCorners(tris[n + 1], p, D, B);
  LinkInner(tris, t, 1, u, 2);      // p-C
  LinkInner(tris, u, 1, n, 2);      // p-A
  LinkInner(tris, n, 1, n + 1, 2);  // p-D
  LinkInner(tris, n + 1, 1, t, 2);  // p-B
  RestoreOuter(tris, t, 0, side_bc);
  RestoreOuter(tris, u, 0, side_ca);
  RestoreOuter(tris, n, 0, side_ad);
  RestoreOuter(tris, n + 1, 0, side_db);

  SetElem(pts, p, t, 0);
  SetElem(pts, B, t, 1);
  SetElem(pts, C, u, 1);
  SetElem(pts, A, n, 1);
  SetElem(pts, D, n + 1, 1);
}

void FlipEdge(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int t, int i) { FlipEdgeImpl(&pts, tris, t, i); }

void FlipEdge(std::vector<MeshTri>& tris, int t, int i) { FlipEdgeImpl(nullptr, tris, t, i); }

bool FindEdge(const std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris, int a, int b, int& t, int& ca,
              int& cb) {
  const int t0 = pts[a].elem;
  const int k0 = pts[a].corner;
  if (t0 < 0) return false;
  auto ends_at_b = [&](int cur_t, int cur_k) {
    if (tris[cur_t].pnt[TriNext[cur_k]] != b) return false;
    t = cur_t;
    ca = cur_k;
    cb = TriNext[cur_k];
    return true;
  };
  // Clockwise first, then counter-clockwise from the start when a border stops it.
  return SearchFan(tris, t0, k0, false, ends_at_b);
}

bool FindCrossing(const std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris, int a, int b, int& t, int& n1,
                  int& n2, double& ratio) {
  const int t0 = pts[a].elem;
  const int k0 = pts[a].corner;
  if (t0 < 0) return false;
  const CVector2D& pa = pts[a].pos;
  const CVector2D& pb = pts[b].pos;
  auto qualifies = [&](int cur_t, int cur_k) {
    const int i1 = TriNext[cur_k];
    const int i2 = TriPrev[cur_k];
    const CVector2D& v1 = pts[tris[cur_t].pnt[i1]].pos;
    const CVector2D& v2 = pts[tris[cur_t].pnt[i2]].pos;
    if (Orient2d(pa, v1, pb) == SIGN_NEGATIVE || Orient2d(pa, pb, v2) == SIGN_NEGATIVE) return false;
    t = cur_t;
    n1 = i1;
    n2 = i2;
    // The signs decided the corner; the ratio is only a position along V1-V2.
    // h + g is 0 only when a, V1, V2 and b are collinear; report a ratio that the
    // caller's range checks reject instead of dividing by zero.
    const double h = Com::TriArea(pa, v1, pb);
    const double g = Com::TriArea(pa, pb, v2);
    ratio = (h + g > 0.0) ? h / (h + g) : -1.0;
    return true;
  };
  // Counter-clockwise first, then clockwise from the start when a border stops it.
  return SearchFan(tris, t0, k0, true, qualifies);
}

void DelaunayAroundPoint(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int p) {
  if (pts[p].elem < 0) return;
  auto pos = [&pts](int i) -> const CVector2D& { return pts[i].pos; };
  DelaunaySweep(pos, &pts, tris, pts[p].elem, pts[p].corner);
}

int DelaunayAroundCorner(const std::vector<CVector2D>& points, std::vector<MeshTri>& tris, int t, int c) {
  auto pos = [&points](int i) -> const CVector2D& { return points[i]; };
  return DelaunaySweep(pos, nullptr, tris, t, c);
}

void SmoothLaplacian(std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris, const std::vector<int>& fixed) {
  SmoothPass(pts, tris, fixed, nullptr);
}

void SmoothLaplacianWithFlips(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, const std::vector<int>& fixed) {
  SmoothPass(pts, tris, fixed, &tris);
}

namespace {

// A point whose signed area against an edge is at most this fraction of the
// squared size of the points' box lies on that edge for the point location: the
// division points of a straight side are rounded off it by a few units in the
// last place, far less than this, and a split of the edge keeps them on the
// side's line in the triangulation instead of making slivers whose rounded
// circumcentres then decide the flips. (For the 200-unit bar: an area of 1e-10.)
constexpr double kOnEdgeAreaRelative = 2.5e-15;

// Point location, tolerant rule: a corner of t whose side area exceeds
// on_edge_area (and is exactly positive) sees p inside. Three such corners: p
// goes into t. Two: p is taken as on the remaining edge when it lies within
// on_edge_area of it, or when the point across that edge lies in the circle
// through p and the edge's ends, and then the edge is split at p; this needs
// the four triangles of the split strictly counter-clockwise, checked exactly,
// so that p may lie just off the edge on either side. True when p was inserted.
bool InsertNearEdge(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int p, int t, double on_edge_area) {
  const MeshTri& tri = tris[t];
  const CVector2D& pp = pts[p].pos;
  const CVector2D& v0 = pts[tri.pnt[0]].pos;
  const CVector2D& v1 = pts[tri.pnt[1]].pos;
  const CVector2D& v2 = pts[tri.pnt[2]].pos;
  const double area[3] = {Com::TriArea(pp, v1, v2), Com::TriArea(pp, v2, v0), Com::TriArea(pp, v0, v1)};
  const bool inside[3] = {area[0] > on_edge_area && IsCounterClockwise(pp, v1, v2),
                          area[1] > on_edge_area && IsCounterClockwise(pp, v2, v0),
                          area[2] > on_edge_area && IsCounterClockwise(pp, v0, v1)};
  int positive = 0;
  int flat_edge = -1;
  for (int i = 0; i < 3; ++i) {
    if (inside[i]) {
      ++positive;
    } else {
      flat_edge = i;
    }
  }
  if (positive == 3) {
    InsertPointInTri(pts, tris, p, t);
    return true;
  }
  if (positive != 2 || !IsLinkType(tri.adj_type[flat_edge])) return false;
  const CVector2D& pa = pts[tri.pnt[TriEdgeNodes[flat_edge][0]]].pos;
  const CVector2D& pb = pts[tri.pnt[TriEdgeNodes[flat_edge][1]]].pos;
  const MeshTri& nbr = tris[tri.adj[flat_edge]];
  const CVector2D& pq = pts[nbr.pnt[TriRelation[tri.adj_rel[flat_edge]][flat_edge]]].pos;
  // The split's triangles across the edge, (p, A, Q) and (p, Q, B); the two in
  // t are (p, B, C) and (p, C, A), whose sides were checked above.
  if (!(Com::TriArea(pp, pa, pq) >= on_edge_area) || !IsCounterClockwise(pp, pa, pq)) return false;
  if (!(Com::TriArea(pp, pq, pb) >= on_edge_area) || !IsCounterClockwise(pp, pq, pb)) return false;
  if (std::fabs(area[flat_edge]) >= on_edge_area && !IsInCircumcircle(pp, pa, pb, pq)) return false;
  InsertPointOnEdge(pts, tris, p, t, flat_edge);
  return true;
}

// Point location, exact rule: p strictly inside t goes into it; p exactly on
// the interior of an edge with a triangle across splits that edge. True when p
// was inserted.
bool InsertBySides(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int p, int t) {
  const MeshTri& tri = tris[t];
  const CVector2D& pp = pts[p].pos;
  const CVector2D& v0 = pts[tri.pnt[0]].pos;
  const CVector2D& v1 = pts[tri.pnt[1]].pos;
  const CVector2D& v2 = pts[tri.pnt[2]].pos;
  const Com::Sign side[3] = {Orient2d(pp, v1, v2), Orient2d(pp, v2, v0), Orient2d(pp, v0, v1)};
  int positive = 0;
  int flat_edge = -1;
  for (int i = 0; i < 3; ++i) {
    if (side[i] == SIGN_NEGATIVE) return false;
    if (side[i] == SIGN_POSITIVE) {
      ++positive;
    } else {
      flat_edge = i;
    }
  }
  if (positive == 3) {
    InsertPointInTri(pts, tris, p, t);
    return true;
  }
  // Exactly on the edge's interior: split both triangles at it. Fewer positive
  // sides: p is a corner, a repeated point that cannot be inserted.
  if (positive != 2 || !IsLinkType(tri.adj_type[flat_edge])) return false;
  InsertPointOnEdge(pts, tris, p, t, flat_edge);
  return true;
}

}  // namespace

bool TriangulateInSuperTriangle(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris) {
  const int n = static_cast<int>(pts.size());
  tris.clear();
  if (n == 0) return false;
  // 1. A super-triangle whose inscribed circle (radius h ~ 1.155 M) holds the
  //    bounding box of all points.
  double xmin = pts[0].pos.x, xmax = xmin, ymin = pts[0].pos.y, ymax = ymin;
  for (const WorkPoint& wp : pts) {
    xmin = std::min(xmin, wp.pos.x);
    xmax = std::max(xmax, wp.pos.x);
    ymin = std::min(ymin, wp.pos.y);
    ymax = std::max(ymax, wp.pos.y);
  }
  const double cx = (xmin + xmax) * 0.5;
  const double cy = (ymin + ymax) * 0.5;
  const double size = std::max(xmax - xmin, ymax - ymin);
  const double side = 4.0 * size;
  const double h = side * std::sqrt(3.0) / 6.0;
  pts.push_back(WorkPoint{CVector2D(cx, cy + 2.0 * h), 0, 0});
  pts.push_back(WorkPoint{CVector2D(cx - side * 0.5, cy - h), 0, 1});
  pts.push_back(WorkPoint{CVector2D(cx + side * 0.5, cy - h), 0, 2});
  MeshTri super = EmptyTri();
  SetCorners(super, n, n + 1, n + 2);
  tris.push_back(super);

  // 2. Insert the points in index order, locating each by a scan: first by the
  //    rule that takes a point within rounding of an edge as on it, then, for a
  //    point that rule places nowhere, by the exact sides alone.
  const double on_edge_area = kOnEdgeAreaRelative * size * size;
  for (int p = 0; p < n; ++p) {
    if (pts[p].elem >= 0) continue;
    bool inserted = false;
    for (int t = 0; t < static_cast<int>(tris.size()) && !inserted; ++t) {
      inserted = InsertNearEdge(pts, tris, p, t, on_edge_area);
    }
    for (int t = 0; t < static_cast<int>(tris.size()) && !inserted; ++t) {
      inserted = InsertBySides(pts, tris, p, t);
    }
    if (!inserted) {
      const CVector2D& pp = pts[p].pos;
      std::cout << Msg::kSuperTriangleFailure << p << " " << pp.x << " " << pp.y << "\n" << tris.size() << std::endl;
      return false;
    }
    DelaunayAroundPoint(pts, tris, p);
  }
  return true;
}

namespace {

// Whether the edge opposite corner e of t (an ADJ_TRI edge) can be flipped
// without turning a triangle over: the two triangles FlipEdge makes, (x, q, apex)
// and (y, apex, q), are both strictly counter-clockwise.
bool IsFlippable(const std::vector<WorkPoint>& pts, const std::vector<MeshTri>& tris, int t, int e) {
  const MeshTri& tri = tris[t];
  if (tri.adj_type[e] != ADJ_TRI) return false;
  const int q = tris[tri.adj[e]].pnt[TriRelation[tri.adj_rel[e]][e]];
  const CVector2D& apex = pts[tri.pnt[e]].pos;
  const CVector2D& x = pts[tri.pnt[TriNext[e]]].pos;
  const CVector2D& y = pts[tri.pnt[TriPrev[e]]].pos;
  return IsCounterClockwise(x, pts[q].pos, apex) && IsCounterClockwise(y, apex, pts[q].pos);
}

// True when the segment u-v crosses the open segment a-b at an interior point of
// both (ends on opposite sides of each other's lines).
bool CrossesStrictly(const CVector2D& a, const CVector2D& b, const CVector2D& u, const CVector2D& v) {
  return Orient2d(a, b, u) * Orient2d(a, b, v) < 0 && Orient2d(u, v, a) * Orient2d(u, v, b) < 0;
}

// Recovery of a-b when a crossed edge cannot be flipped: every edge a-b crosses
// is listed, walking from the edge opposite corner e0 of t0 (the one at a), and
// the list is worked as a queue: a flippable edge is flipped, and its new
// diagonal queued again if it still crosses a-b; an edge that cannot be flipped
// yet goes to the back. This ends with no crossing edge (some crossed edge is
// always flippable); false when the walk meets a fixed edge, a border or a
// point on a-b, or the queue does not empty within its bound.
bool FlipCrossingsByQueue(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int a, int b, int t0, int e0) {
  const CVector2D pa = pts[a].pos;
  const CVector2D pb = pts[b].pos;
  std::vector<std::pair<int, int>> queue;  // crossed edges by their end points
  int cur_t = t0;
  int cur_e = e0;
  for (;;) {
    const MeshTri& tri = tris[cur_t];
    if (tri.adj_type[cur_e] != ADJ_TRI) return false;  // a fixed edge or a border crosses a-b
    const int x = tri.pnt[TriNext[cur_e]];
    const int y = tri.pnt[TriPrev[cur_e]];
    queue.emplace_back(x, y);
    const int u = tri.adj[cur_e];
    const int g = TriRelation[tri.adj_rel[cur_e]][cur_e];
    const int q = tris[u].pnt[g];
    if (q == b) break;
    const Com::Sign side_q = Orient2d(pa, pb, pts[q].pos);
    if (side_q == SIGN_ZERO) return false;  // a point on a-b
    // a-b leaves u through q-x when x lies on the other side than q, else
    // through q-y; in u, y sits at TriEdgeNodes[g][0] and x at [1].
    const bool exits_towards_x = Orient2d(pa, pb, pts[x].pos) != side_q;
    cur_t = u;
    cur_e = exits_towards_x ? TriEdgeNodes[g][0] : TriEdgeNodes[g][1];
  }
  const std::size_t limit = 8 * queue.size() * queue.size() + 64;
  for (std::size_t steps = 0; !queue.empty(); ++steps) {
    if (steps > limit) return false;
    const std::pair<int, int> edge = queue.front();
    queue.erase(queue.begin());
    int t = 0, cx = 0, cy = 0;
    if (!FindEdge(pts, tris, edge.first, edge.second, t, cx, cy)) return false;
    const int e = 3 - cx - cy;
    if (!IsFlippable(pts, tris, t, e)) {
      queue.push_back(edge);
      continue;
    }
    FlipEdge(pts, tris, t, e);
    // The new diagonal is edge 0 of t: its ends are t's corners 1 and 2.
    const int n0 = tris[t].pnt[1];
    const int n1 = tris[t].pnt[2];
    if (CrossesStrictly(pa, pb, pts[n0].pos, pts[n1].pos)) queue.emplace_back(n0, n1);
  }
  return true;
}

}  // namespace

namespace {

// A triangle whose area is below this fraction of its longest edge squared is a
// sliver: its points are collinear to about the rounding of their coordinates.
constexpr double kSliverRelative = 1e-10;

double RelativeArea(const CVector2D& a, const CVector2D& b, const CVector2D& c) {
  const double longest = std::max({Com::SquareDistance(a, b), Com::SquareDistance(b, c), Com::SquareDistance(c, a)});
  return longest > 0.0 ? Com::TriArea(a, b, c) / longest : 0.0;
}

}  // namespace

int FlipSlivers(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris) {
  int flips = 0;
  const int limit = 4 * static_cast<int>(tris.size()) + 16;
  for (bool again = true; again && flips < limit;) {
    again = false;
    for (int t = 0; t < static_cast<int>(tris.size()) && flips < limit; ++t) {
      const MeshTri& tri = tris[t];
      const double rel = RelativeArea(pts[tri.pnt[0]].pos, pts[tri.pnt[1]].pos, pts[tri.pnt[2]].pos);
      if (rel >= kSliverRelative) continue;
      // The longest edge, the one opposite the flat angle.
      int e = 0;
      double longest = -1.0;
      for (int k = 0; k < 3; ++k) {
        const double d = Com::SquareDistance(pts[tri.pnt[TriNext[k]]].pos, pts[tri.pnt[TriPrev[k]]].pos);
        if (d > longest) {
          longest = d;
          e = k;
        }
      }
      if (!IsFlippable(pts, tris, t, e)) continue;
      const CVector2D& apex = pts[tri.pnt[e]].pos;
      const CVector2D& x = pts[tri.pnt[TriNext[e]]].pos;
      const CVector2D& y = pts[tri.pnt[TriPrev[e]]].pos;
      const CVector2D& q = pts[tris[tri.adj[e]].pnt[TriRelation[tri.adj_rel[e]][e]]].pos;
      // Only a flip that leaves both triangles fuller than the sliver, so that
      // the passes end.
      if (std::min(RelativeArea(x, q, apex), RelativeArea(y, apex, q)) <= rel) continue;
      FlipEdge(pts, tris, t, e);
      ++flips;
      again = true;
    }
  }
  return flips;
}

SegmentRecovery RecoverSegment(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, int a, int b, int& t, int& e) {
  for (;;) {
    int ca = 0;
    int cb = 0;
    if (FindEdge(pts, tris, a, b, t, ca, cb)) {
      e = 3 - ca - cb;
      MeshTri& tri = tris[t];
      if (IsLinkType(tri.adj_type[e])) {
        MeshTri& nbr = tris[tri.adj[e]];
        nbr.adj_type[TriRelation[tri.adj_rel[e]][e]] = ADJ_FIXED;
        tri.adj_type[e] = ADJ_FIXED;
      }
      return SegmentRecovery::RECOVERED;
    }
    int n1 = 0;
    int n2 = 0;
    double ratio = 0.0;
    if (!FindCrossing(pts, tris, a, b, t, n1, n2, ratio)) return SegmentRecovery::NO_FAN;
    const CVector2D& pa = pts[a].pos;
    const CVector2D& pb = pts[b].pos;
    // A point exactly on a-b: the segment can never become an edge.
    if (Orient2d(pa, pts[tris[t].pnt[n1]].pos, pb) == SIGN_ZERO ||
        Orient2d(pa, pb, pts[tris[t].pnt[n2]].pos) == SIGN_ZERO) {
      return SegmentRecovery::BLOCKED;
    }
    const int edge_opposite_a = 3 - n1 - n2;
    if (tris[t].adj_type[edge_opposite_a] != ADJ_TRI) return SegmentRecovery::BLOCKED;
    // The edge at a is flipped while it can be: its new diagonal ends at a and
    // so no longer crosses. Otherwise the crossings are worked as a queue.
    if (IsFlippable(pts, tris, t, edge_opposite_a)) {
      FlipEdge(pts, tris, t, edge_opposite_a);
      continue;
    }
    if (!FlipCrossingsByQueue(pts, tris, a, b, t, edge_opposite_a)) return SegmentRecovery::BLOCKED;
  }
}

namespace {

// RefineToLength's sweeps with the length of each triangle from length_at(centroid).
template <class LengthAt>
int RefineSweeps(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, std::vector<int>& fixed,
                 const LengthAt& length_at) {
  fixed.resize(pts.size(), 0);
  const double third = 0.3333333333333333;
  int sweeps = 0;
  double ratio = 3.0;
  do {
    ++sweeps;
    int nadd = 0;
    for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
      const MeshTri& tri = tris[t];
      const CVector2D& v0 = pts[tri.pnt[0]].pos;
      const CVector2D& v1 = pts[tri.pnt[1]].pos;
      const CVector2D& v2 = pts[tri.pnt[2]].pos;
      const CVector2D centroid((v0.x + v1.x + v2.x) * third, (v0.y + v1.y + v2.y) * third);
      const double elen = length_at(centroid);
      if (Com::TriArea(v0, v1, v2) <= ratio * elen * elen) continue;
      // The rounded centroid of a sliver can land on or beyond an edge; splitting
      // there would turn a triangle over, so such a triangle is left as it is.
      if (!IsCounterClockwise(centroid, v1, v2) || !IsCounterClockwise(centroid, v2, v0) ||
          !IsCounterClockwise(centroid, v0, v1)) {
        continue;
      }
      const int p = static_cast<int>(pts.size());
      pts.push_back(WorkPoint{centroid, -1, 0});
      fixed.push_back(0);
      InsertPointInTri(pts, tris, p, t);
      DelaunayAroundPoint(pts, tris, p);
      ++nadd;
    }
    SmoothLaplacian(pts, tris, fixed);
    ratio *= (nadd > 0) ? 0.8 : 0.5;
  } while (ratio >= 0.65);
  SmoothLaplacianWithFlips(pts, tris, fixed);
  return sweeps;
}

}  // namespace

int RefineToLength(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, std::vector<int>& fixed, double elen) {
  TARNWICK_ASSERT_CMP(elen, >, 0.0);
  return RefineSweeps(pts, tris, fixed, [elen](const CVector2D&) { return elen; });
}

int RefineToSizeField(std::vector<WorkPoint>& pts, std::vector<MeshTri>& tris, std::vector<int>& fixed, double elen,
                      const ISizeField& field) {
  TARNWICK_ASSERT_CMP(elen, >, 0.0);
  return RefineSweeps(pts, tris, fixed,
                      [elen, &field](const CVector2D& p) { return std::min(elen, field.LengthAt(p)); });
}

}  // namespace Msh
