// Feeds arbitrary text to the outline reader, the input cleaning, the outline
// checks and then the mesher: none may crash or read outside the text; a refusal
// is one message line, an accepted outline has at least 3 finite points,
// counter-clockwise, and what the CAD model and the 2D mesher make of it keeps
// the mesh's invariants (counter-clockwise triangles, consistent links). The
// element length is tied to the outline's size, so each input costs a bounded
// amount of meshing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cad/CadObj2D.h"
#include "msh/Mesher2D.h"
#include "tuning/OutlineCheck.h"
#include "tuning/OutlineClean.h"
#include "tuning/OutlineReader.h"

namespace {

void CheckMessage(const std::string& error) {
  if (error.empty() || error.find('\n') != std::string::npos) std::abort();
}

// At most about 16 elements across the outline and 64 along its boundary.
double BoundedElementLength(const std::vector<Tuning::OutlinePoint>& points) {
  double perimeter = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Com::CVector2D& a = points[i].position;
    const Com::CVector2D& b = points[(i + 1) % points.size()].position;
    perimeter += std::hypot(b.x - a.x, b.y - a.y);
  }
  return std::max(Tuning::OutlineSize(points) / 16.0, perimeter / 64.0);
}

void MeshAndCheck(const std::vector<Tuning::OutlinePoint>& points) {
  std::vector<Com::CVector2D> positions;
  for (const Tuning::OutlinePoint& point : points) positions.push_back(point.position);
  Cad::CCadObj2D cad;
  const unsigned id_loop = cad.AddPolygonLoop(positions, 0);
  if (id_loop == 0) std::abort();  // CheckOutline accepted what the model refuses
  const double elen = BoundedElementLength(points);
  if (!(elen > 0.0) || !std::isfinite(elen)) return;
  // The mesher's fixed messages about loops it cannot mesh go nowhere.
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  Msh::CMesher2D mesher;
  const bool meshed = mesher.MeshByLength(cad, elen, {id_loop});
  std::cout.rdbuf(saved);
  if (!meshed) std::abort();  // a positive finite length is always taken
  const std::string broken = mesher.CheckInvariants();
  if (!broken.empty()) {
    std::fprintf(stderr, "mesh invariant broken: %s\n", broken.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy so the sanitizer sees any read past the end.
  std::vector<char> text(data, data + size);
  std::vector<Tuning::OutlinePoint> points;
  std::string error;
  if (!Tuning::ParseOutlineText(text.data(), text.size(), "fuzz", points, error)) {
    CheckMessage(error);
    return 0;
  }
  if (points.size() < 3) std::abort();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!std::isfinite(points[i].position.x) || !std::isfinite(points[i].position.y)) std::abort();
    if (i > 0 && points[i].line <= points[i - 1].line) std::abort();
  }
  std::vector<std::string> notes;
  const std::size_t read = points.size();
  Tuning::CleanOutline(points, "fuzz", notes);
  if (points.size() < 3 || points.size() > read) std::abort();
  if (notes.size() > Tuning::kMaxMergeNotes + 1) std::abort();
  for (const std::string& note : notes) CheckMessage(note);
  if (!Tuning::CheckOutline(points, "fuzz", error)) {
    CheckMessage(error);
    return 0;
  }
  if (!(Tuning::OutlineArea(points) >= 0.0)) std::abort();
  Tuning::EstimateTetrahedra(points, 10.0, 4.0, 2.0);
  MeshAndCheck(points);
  return 0;
}
