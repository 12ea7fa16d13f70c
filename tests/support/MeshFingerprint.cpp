/*
 * Reduces a 2D mesh to values that can be compared for equality. FingerprintOf hashes raw corner
 * indices and coordinate bits, so it depends on numbering and order, while CanonicalTriangles
 * rounds positions and sorts them, so it does not.
 */
#include "tests/support/MeshFingerprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace TestSupport {

namespace {

// Continues from the h passed in, so successive calls chain into one hash and their order matters.
void HashBytes(std::uint64_t& h, const void* data, std::size_t n) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;  // 64-bit FNV-1a
  }
}

}  // namespace

CMeshFingerprint FingerprintOf(const Msh::CMesher2D& mesh) {
  CMeshFingerprint f;
  f.topology = 1469598103934665603ull;
  f.coordinates = 1469598103934665603ull;
  f.points = mesh.Points().size();
  for (const Msh::MeshTriArray& tri_array : mesh.TriArrays()) {
    for (const Msh::MeshTri& tri : tri_array.tris) {
      HashBytes(f.topology, tri.pnt, sizeof(tri.pnt));
      ++f.triangles;
    }
  }
  for (const Com::CVector2D& p : mesh.Points()) {
    // The bits are hashed, so 0.0 and -0.0 differ.
    HashBytes(f.coordinates, &p.x, sizeof(double));
    HashBytes(f.coordinates, &p.y, sizeof(double));
  }
  return f;
}

std::vector<std::string> CanonicalTriangles(const Msh::CMesher2D& mesh,
                                            Com::CVector2D (*to_frame)(const Com::CVector2D&, const double*),
                                            const double* frame, double size, int digits) {
  // For example, size 200 with 6 digits gives a grid of 0.0002.
  const double quantum = size * std::pow(10.0, -digits);
  auto key_of = [&](const Com::CVector2D& p_in) {
    const Com::CVector2D p = to_frame(p_in, frame);
    char buf[64];
    // Adding 0.0 turns a rounded -0.0 into 0.0, which would otherwise print as "-0" and break the
    // match.
    std::snprintf(buf, sizeof buf, "%.0f,%.0f", std::round(p.x / quantum) + 0.0, std::round(p.y / quantum) + 0.0);
    return std::string(buf);
  };
  std::vector<std::string> out;
  for (const Msh::MeshTriArray& tri_array : mesh.TriArrays()) {
    for (const Msh::MeshTri& tri : tri_array.tris) {
      std::array<std::string, 3> corners;
      for (int i = 0; i < 3; ++i) corners[i] = key_of(mesh.Points()[tri.pnt[i]]);
      // Sorting the corners drops the starting corner and the winding, so a mirrored triangle
      // still matches.
      std::sort(corners.begin(), corners.end());
      out.push_back(corners[0] + " " + corners[1] + " " + corners[2]);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace TestSupport
