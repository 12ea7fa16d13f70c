// The invariant walk of the solid: tetrahedra, their face links and the
// surface triangles that cover the open faces.
#include <array>
#include <map>
#include <sstream>

#include "msh/Mesh3D.h"
#include "msh/TetTables.h"

namespace Msh {

namespace {

// Returns the triple product (b-a) x (c-a) . (d-a), which is six times the volume; only its sign
// matters to the check below. It is positive when a, b, c run counter-clockwise seen from d. With
// a at the origin and b, c, d one unit along x, y and z it gives 1, while the true volume is 1/6.
double SignedVolume(const std::vector<Com::CVector3D>& points, const int p[4]) {
  const Com::CVector3D& a = points[p[0]];
  const Com::CVector3D& b = points[p[1]];
  const Com::CVector3D& c = points[p[2]];
  const Com::CVector3D& d = points[p[3]];
  const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
  const double w[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
  return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] + (u[0] * v[1] - u[1] * v[0]) * w[2];
}

// A triangle's nodes rotated so the smallest comes first (keeps orientation).
std::array<int, 3> Canonical(int a, int b, int c) {
  // The three results are rotations, never a swap, so two triangles get the same key only when
  // they also face the same way: (5, 2, 7) becomes (2, 7, 5), but its reverse (7, 2, 5) becomes
  // (2, 5, 7).
  if (a < b && a < c) return {a, b, c};
  if (b < a && b < c) return {b, c, a};
  return {c, a, b};
}

}  // namespace

std::string CMesh3D::CheckInvariants() const {
  const std::string orientation = CheckTetOrientation();
  // An empty string means the check passed. The first message found is returned, and the
  // connectivity is not looked at once the orientation has failed.
  return orientation.empty() ? CheckConnectivity() : orientation;
}

std::string CMesh3D::CheckConnectivity() const {
  // Links go first because the surface check trusts adj_type to tell which faces are open. Neither
  // step reads coordinates, so this half also works on a mesh whose point positions are not to be
  // judged.
  const std::string links = CheckTetFaceLinks();
  return links.empty() ? CheckSurfaceCover() : links;
}

std::string CMesh3D::CheckTetOrientation() const {
  std::ostringstream why;
  const int npoint = static_cast<int>(points.size());
  for (const MeshArray3D<MeshTet>& ta : tet_arrays) {
    for (int i = 0; i < static_cast<int>(ta.elems.size()); ++i) {
      const MeshTet& tet = ta.elems[i];
      for (int k = 0; k < 4; ++k) {
        // Must come before SignedVolume, which indexes points with these values unchecked.
        if (tet.pnt[k] < 0 || tet.pnt[k] >= npoint) {
          why << "tet " << i << " point out of range";
          return why.str();
        }
      }
      const double vol = SignedVolume(points, tet.pnt);
      // Written as a negated comparison so that a NaN volume is rejected along with flat and
      // inverted tetrahedra.
      if (!(vol > 0.0)) {
        why << "tet " << i << " volume " << vol;
        return why.str();
      }
    }
  }
  return std::string();
}

std::string CMesh3D::CheckTetFaceLinks() const {
  std::ostringstream why;
  for (const MeshArray3D<MeshTet>& ta : tet_arrays) {
    const std::vector<MeshTet>& tets = ta.elems;
    for (int i = 0; i < static_cast<int>(tets.size()); ++i) {
      const MeshTet& tet = tets[i];
      for (int j = 0; j < 4; ++j) {
        if (tet.adj_type[j] == FACE_OPEN) continue;
        if (tet.adj_type[j] != FACE_SHARED) {
          why << "tet " << i << " face type " << tet.adj_type[j];
          return why.str();
        }
        const int u = tet.adj[j];
        const int r = tet.adj_rel[j];
        // Both values are tested before they are used as indices into tets and the relation
        // tables. A link counts within its own array only, so u is compared with the size of this
        // one.
        if (u < 0 || u >= static_cast<int>(tets.size()) || r < 0 || r >= 12) return "bad link";
        // perm[k]: the neighbour's index of node k; node j maps to the neighbour's
        // opposite node, whose face links back with the inverse relation.
        const int* perm = TetRelation[r];
        const int g = perm[j];
        for (int k = 0; k < 4; ++k) {
          if (k != j && tets[u].pnt[perm[k]] != tet.pnt[k]) {
            why << "tet " << i << " face " << j << " nodes";
            return why.str();
          }
        }
        if (tets[u].adj_type[g] != FACE_SHARED || tets[u].adj[g] != i || tets[u].adj_rel[g] != TetRelationInv[r]) {
          why << "tet " << i << " face " << j << " not linked back from " << u;
          return why.str();
        }
      }
    }
  }
  return std::string();
}

std::string CMesh3D::CheckSurfaceCover() const {
  std::ostringstream why;
  // Open faces, outward-oriented, and surface triangles: each once, the same set.
  std::map<std::array<int, 3>, int> open_faces;
  for (const MeshArray3D<MeshTet>& ta : tet_arrays) {
    for (const MeshTet& tet : ta.elems) {
      for (int j = 0; j < 4; ++j) {
        if (tet.adj_type[j] != FACE_OPEN) continue;
        const int* f = TetFaceNodes[j];
        // Counting instead of just inserting lets the loop below notice a face that two tetrahedra
        // both hold as open.
        open_faces[Canonical(tet.pnt[f[0]], tet.pnt[f[1]], tet.pnt[f[2]])] += 1;
      }
    }
  }
  std::map<std::array<int, 3>, int> surface;
  for (const MeshArray3D<MeshTri3D>& ta : tri_arrays) {
    for (const MeshTri3D& tri : ta.elems) surface[Canonical(tri.pnt[0], tri.pnt[1], tri.pnt[2])] += 1;
  }
  for (const auto& face : open_faces) {
    if (face.second != 1) {
      why << "an open face belongs to " << face.second << " tets";
      return why.str();
    }
    const auto s = surface.find(face.first);
    if (s == surface.end() || s->second != 1) {
      why << "open face " << face.first[0] << " " << face.first[1] << " " << face.first[2]
          << " has no outward surface triangle";
      return why.str();
    }
  }
  // Every open face has matched one key of surface by now, so a difference in size can only come
  // from extra triangles: 4 open faces against 5 keys means one triangle covers no open face.
  if (surface.size() != open_faces.size()) return "surface triangles not on the solid's boundary";
  return std::string();
}

}  // namespace Msh
