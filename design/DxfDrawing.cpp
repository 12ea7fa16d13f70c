/*
 * Reads the one closed outline of a DXF drawing, and writes such a drawing through dxflib. For
 * reading, GroupReader splits the text into code and value pairs, ReadEntity gathers the groups of
 * one entity, and UseEntity skips it, refuses it or keeps its geometry. A polyline becomes an
 * outline as soon as its corners are complete, while LINEs wait in segments_ until the whole text
 * is read and ChainSegments joins them into loops. Read then demands exactly one outline, scales
 * it to the drawing's unit and only at the end touches the caller's result.
 */
#include "design/DxfDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <dxflib/dl_dxf.h>

#include "design/DecimalNumber.h"
#include "design/FileText.h"

namespace Design {

namespace {

// ---------------------------------------------------------------------------
// Groups: a DXF file is pairs of lines, an integer group code and its value.
struct Group {
  int code = 0;
  std::string value;  // the line without its end ("\r\n" or "\n")
  int line = 0;       // of the code
};

// Hands out groups one at a time, with room for a single pushed-back group: ReadEntity learns that
// its entity is over only by reading the code 0 of the next one. A second PushBack before Next
// would overwrite the first. line() stays at the last line taken from the text, even while a group
// waits to be handed out again.
class GroupReader {
 public:
  GroupReader(const char* data, std::size_t size) : p_(data), end_(data + size) {}

  // The next group; false at the end of the text or, with error_what set, on a
  // code that is not an integer or a code without a value line.
  bool Next(Group& group) {
    if (has_pushed_back_) {
      has_pushed_back_ = false;
      group = pushed_back_;
      return true;
    }
    const char* begin = nullptr;
    const char* finish = nullptr;
    // Text that ends between two groups is the normal end and sets no error; callers tell it from
    // a failure by error_what being empty.
    if (!NextLine(begin, finish)) return false;
    group.line = line_;
    while (begin != finish && (*begin == ' ' || *begin == '\t')) ++begin;
    while (finish != begin && (finish[-1] == ' ' || finish[-1] == '\t')) --finish;
    const bool negative = begin != finish && *begin == '-';
    const char* digit = negative ? begin + 1 : begin;
    // The first test catches a blank line and a lone "-". The limit of six digits keeps the code
    // within 999999 either way, so neither the sum below nor the cast to int can overflow.
    if (digit == finish || finish - digit > 6) return Fail("a group code must be a whole number");
    long code = 0;
    for (const char* c = digit; c != finish; ++c) {
      if (*c < '0' || *c > '9') return Fail("a group code must be a whole number");
      code = 10 * code + (*c - '0');
    }
    group.code = static_cast<int>(negative ? -code : code);
    if (!NextLine(begin, finish)) return Fail("group " + std::to_string(group.code) + " has no value");
    group.value.assign(begin, finish);
    return true;
  }
  void PushBack(const Group& group) {
    pushed_back_ = group;
    has_pushed_back_ = true;
  }
  int line() const { return line_; }
  const std::string& error_what() const { return error_what_; }

 private:
  bool NextLine(const char*& begin, const char*& finish) {
    // A last line without a newline still counts as a line, and a text that ends in a newline has
    // no empty line after it.
    if (p_ == end_) return false;
    ++line_;
    begin = p_;
    while (p_ != end_ && *p_ != '\n') ++p_;
    finish = p_;
    if (p_ != end_) ++p_;
    if (finish != begin && finish[-1] == '\r') --finish;
    return true;
  }
  bool Fail(const std::string& what) {
    error_what_ = what;
    return false;
  }

  const char* p_;
  const char* end_;
  int line_ = 0;
  Group pushed_back_;
  bool has_pushed_back_ = false;
  std::string error_what_;
};

// A value with its blanks trimmed.
std::string Trimmed(const std::string& value) {
  std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  std::size_t last = value.find_last_not_of(" \t");
  return value.substr(first, last - first + 1);
}

bool ReadReal(const Group& group, double& value) {
  const std::string text = Trimmed(group.value);
  return ReadDecimal(text.data(), text.data() + text.size(), value);
}

// The text goes through the decimal reader, with '.' and 'e' refused beforehand, so "1.0" and
// "1e3" do not pass as whole numbers. The bound keeps the cast inside a 32-bit long: 2147483647 is
// read, 2147483648 is refused.
bool ReadInteger(const Group& group, long& value) {
  const std::string text = Trimmed(group.value);
  double read = 0.0;
  if (text.find_first_of(".eE") != std::string::npos || !ReadDecimal(text.data(), text.data() + text.size(), read) ||
      std::fabs(read) > 2147483647.0)
    return false;
  value = static_cast<long>(read);
  return true;
}

// ---------------------------------------------------------------------------
// Entities.

struct Corner {
  Com::CVector2D position;
  // Group 42 of a vertex: 0 is a straight segment to the next corner, any other value an arc.
  double bulge = 0.0;
  int line = 0;
};

// What one entity said, gathered over its groups.
struct Entity {
  std::string type;
  int line = 0;
  // Group 70, whose bits depend on the entity type; for both kinds of polyline bit 1 means closed.
  long flags = 0;
  bool paper_space = false;
  // The entity's normal, from groups 210, 220 and 230. An entity that states none lies in the
  // drawing plane seen from above, which is this default.
  double extrusion[3] = {0.0, 0.0, 1.0};
  std::vector<Corner> corners;  // LWPOLYLINE's vertices, VERTEX's position, LINE's two ends
};

struct Segment {
  Com::CVector2D ends[2];
  int line;  // of the LINE entity
};

struct FoundOutline {
  std::vector<Tuning::OutlinePoint> points;
  // Names the outline in the message for a drawing that holds more than one.
  std::string what;
  int line;  // of the entity (the first LINE of a loop)
};

// Good for one Read: the outlines, segments and corner count add up over the text and are not
// reset. The source name is held by reference, so the caller's string must outlive the reader.
class DxfReader {
 public:
  DxfReader(const char* data, std::size_t size, const std::string& source) : groups_(data, size), source_(source) {}

  bool Read(DrawingOutline& outline, std::string& error);

 private:
  bool Refuse(int line, const std::string& what, std::string& error) const {
    error = source_ + ":" + std::to_string(line) + ": " + what;
    return false;
  }
  bool ReadEntity(const std::string& type, int line, Entity& entity, std::string& error);
  bool UseEntity(const Entity& entity, std::string& error);
  bool PolylineCorners(const Entity& header, std::vector<Corner> corners, const std::string& what, std::string& error);
  bool ChainSegments(std::string& error);
  double MillimetresOrMetres(long insunits, int line, Tuning::LengthUnit& unit, std::string& error) const;

  GroupReader groups_;
  const std::string& source_;
  std::vector<FoundOutline> found_;
  std::vector<Segment> segments_;
  // The POLYLINE whose VERTEX entities are being read, if any.
  bool in_polyline_ = false;
  Entity polyline_;
  std::vector<Corner> polyline_corners_;
  // Counts over the whole text and not per entity, so many small entities are bounded as well. A
  // loop of N LINEs brings 2N ends, which is why ReadEntity allows twice kOutlineMaxPoints.
  std::size_t corner_count_ = 0;
};

// Entities that carry no outline: notes and annotations on the drawing.
bool IsAnnotation(const std::string& type) {
  static const char* const kAnnotations[] = {"TEXT",   "MTEXT",  "POINT",  "DIMENSION", "HATCH",
                                             "ATTDEF", "ATTRIB", "LEADER", "VIEWPORT",  "MULTILEADER"};
  return std::any_of(std::begin(kAnnotations), std::end(kAnnotations), [&](const char* name) { return type == name; });
}

// These types are told apart only for a clearer message; UseEntity would refuse them at its last
// line anyway.
bool IsCurve(const std::string& type) {
  return type == "ARC" || type == "CIRCLE" || type == "ELLIPSE" || type == "SPLINE" || type == "HELIX";
}

// Starts just after the entity's own code 0 group and pushes the next code 0 group back, so that
// the loop in Read sees it. The end of the text also ends an entity and returns true with what was
// gathered; only a bad number, too many corners or a broken group fails.
bool DxfReader::ReadEntity(const std::string& type, int line, Entity& entity, std::string& error) {
  entity = Entity();
  entity.type = type;
  entity.line = line;
  const bool lwpolyline = type == "LWPOLYLINE", vertex = type == "VERTEX", segment = type == "LINE";
  Group group;
  while (groups_.Next(group)) {
    if (group.code == 0) {
      groups_.PushBack(group);
      return true;
    }
    const auto bad_number = [&]() {
      return Refuse(group.line,
                    "group " + std::to_string(group.code) + " of " + type + ": \"" + group.value + "\" is not a number",
                    error);
    };
    double real = 0.0;
    long integer = 0;
    switch (group.code) {
      case 67:
        if (!ReadInteger(group, integer)) return bad_number();
        // Group 67 with value 1 puts the entity on a paper layout instead of in the model;
        // UseEntity skips it.
        entity.paper_space = integer == 1;
        break;
      case 70:
        if (!ReadInteger(group, integer)) return bad_number();
        entity.flags = integer;
        break;
      case 210:
      case 220:
      case 230:
        if (!ReadReal(group, real)) return bad_number();
        // Codes 210, 220 and 230 give the indices 0, 1 and 2.
        entity.extrusion[(group.code - 210) / 10] = real;
        break;
      case 10:
      case 11:
        // Other types use 10 and 11 for other points, such as where a TEXT stands, so these are
        // neither parsed nor counted as corners.
        if (!(lwpolyline || vertex || segment)) break;
        if (!ReadReal(group, real)) return bad_number();
        if (vertex && !entity.corners.empty()) break;  // one position per vertex
        // Takes a LINE's ends in order: group 10 only while there is no corner yet, group 11 only
        // when there is exactly one. Repeats are passed over.
        if (segment && entity.corners.size() != static_cast<std::size_t>(group.code - 10)) break;
        if (lwpolyline && group.code == 11) break;
        if (++corner_count_ > 2 * Tuning::kOutlineMaxPoints)
          return Refuse(group.line, "more than " + std::to_string(Tuning::kOutlineMaxPoints) + " corners", error);
        // y stays 0 until the group 20 or 21 that follows fills it in.
        entity.corners.push_back({Com::CVector2D(real, 0.0), 0.0, group.line});
        break;
      case 20:
      case 21: {
        if (!(lwpolyline || vertex || segment)) break;
        if (!ReadReal(group, real)) return bad_number();
        // For a LINE, 20 and 21 name end 0 and end 1; otherwise the y belongs to the corner read
        // last. Without corners, size() - 1 wraps to the largest size_t, so the next line tests
        // for empty before the index is used.
        const std::size_t index = segment ? static_cast<std::size_t>(group.code - 20) : entity.corners.size() - 1;
        if (entity.corners.empty() || index >= entity.corners.size() || (lwpolyline && group.code == 21)) break;
        entity.corners[index].position.y = real;
        break;
      }
      case 42:
        // A bulge belongs to the corner read last, so one that comes before the first corner has
        // nothing to apply to and is ignored.
        if (!(lwpolyline || vertex) || entity.corners.empty()) break;
        if (!ReadReal(group, real)) return bad_number();
        entity.corners.back().bulge = real;
        break;
      default: break;
    }
  }
  if (!groups_.error_what().empty()) return Refuse(groups_.line(), groups_.error_what(), error);
  return true;
}

// Serves both polyline kinds: an LWPOLYLINE passes its own corners, a POLYLINE those collected
// from its VERTEX entities. header supplies flags, extrusion and line number. The result is true,
// with nothing added to found_, when the polyline draws nothing.
bool DxfReader::PolylineCorners(const Entity& header, std::vector<Corner> corners, const std::string& what,
                                std::string& error) {
  for (const Corner& corner : corners)
    if (corner.bulge != 0.0)
      return Refuse(corner.line, "found a curve (an arc segment in " + what + "); expected straight segments only",
                    error);
  // Repeated corners draw nothing; a last corner on the first closes the outline.
  std::vector<Corner> distinct;
  for (const Corner& corner : corners) {
    const bool repeated = !distinct.empty() && corner.position.x == distinct.back().position.x &&
                          corner.position.y == distinct.back().position.y;
    if (!repeated) distinct.push_back(corner);
  }
  bool closed = (header.flags & 1) != 0;
  // Corners (0,0), (4,0), (4,1), (0,0) without the closed flag leave three distinct corners and
  // count as closed. The comparison is exact here; only LINEs are joined with a tolerance.
  if (distinct.size() > 1 && distinct.back().position.x == distinct.front().position.x &&
      distinct.back().position.y == distinct.front().position.y) {
    distinct.pop_back();
    closed = true;
  }
  // Has to come before the test for closed, or a polyline shrunk to a single point would be
  // refused as open.
  if (distinct.size() < 2) return true;  // draws nothing
  if (!closed) return Refuse(header.line, "found an open " + what + "; expected one closed outline", error);
  if (distinct.size() < 3) return Refuse(header.line, what + " encloses nothing (2 corners)", error);
  FoundOutline outline;
  outline.what = what + " at line " + std::to_string(header.line);
  outline.line = header.line;
  // Seen from below (extrusion 0,0,-1) the entity's own x axis runs the other way.
  const double x_sign = header.extrusion[2] < 0.0 ? -1.0 : 1.0;
  // Mirroring x turns a counter-clockwise outline into a clockwise one, which DrawingOutline
  // allows.
  for (const Corner& corner : distinct)
    outline.points.push_back({Com::CVector2D(x_sign * corner.position.x, corner.position.y), corner.line});
  found_.push_back(std::move(outline));
  return true;
}

bool DxfReader::UseEntity(const Entity& entity, std::string& error) {
  const std::string& type = entity.type;
  // Any entity other than a VERTEX ends the polyline being read, so a missing SEQEND does no harm.
  // This has to stand before the returns below, because a SEQEND, an annotation or a paper-space
  // entity ends it too.
  if (in_polyline_ && type != "VERTEX") {
    in_polyline_ = false;
    if (!PolylineCorners(polyline_, std::move(polyline_corners_), "POLYLINE", error)) return false;
    polyline_corners_.clear();
  }
  if (type == "SEQEND" || type == "ENDSEC") return true;
  // Skipping comes before the tests of shape, so a curve on a paper layout or a tilted note does
  // not make the drawing unreadable.
  if (entity.paper_space || IsAnnotation(type)) return true;
  // Only 0,0,1 and 0,0,-1 pass, the two directions in which a polyline keeps its shape apart from
  // the sign of x.
  const bool flat = entity.extrusion[0] == 0.0 && entity.extrusion[1] == 0.0 && std::fabs(entity.extrusion[2]) == 1.0;
  if (!flat) return Refuse(entity.line, "found a " + type + " outside the drawing plane (tilted extrusion)", error);
  if (IsCurve(type)) return Refuse(entity.line, "found a curve (" + type + "); expected straight segments only", error);
  if (type == "INSERT")
    return Refuse(entity.line, "found a block reference (INSERT); expected the outline drawn directly", error);
  if (type == "LWPOLYLINE") return PolylineCorners(entity, entity.corners, "LWPOLYLINE", error);
  if (type == "POLYLINE") {
    // 2 and 4: fitted curves, 8: a 3D polyline, 16 and 64: meshes.
    if ((entity.flags & (2 | 4)) != 0) return Refuse(entity.line, "found a curve (a fitted POLYLINE)", error);
    if ((entity.flags & (8 | 16 | 64)) != 0)
      return Refuse(entity.line, "found a 3D or mesh POLYLINE; expected a flat outline", error);
    in_polyline_ = true;
    // The header is kept until the run of VERTEX entities ends, when PolylineCorners needs its
    // flags, extrusion and line.
    polyline_ = entity;
    polyline_corners_.clear();
    return true;
  }
  if (type == "VERTEX") {
    if (!in_polyline_) return Refuse(entity.line, "found a VERTEX outside a POLYLINE", error);
    if (!entity.corners.empty()) polyline_corners_.push_back(entity.corners[0]);
    return true;
  }
  if (type == "LINE") {
    if (entity.corners.size() != 2) return Refuse(entity.line, "found a LINE without both ends", error);
    // A LINE states its ends in world coordinates, so no sign change is applied for its extrusion,
    // unlike the polylines.
    const Com::CVector2D& a = entity.corners[0].position;
    const Com::CVector2D& b = entity.corners[1].position;
    // A LINE of zero length is dropped: both its ends would lie on the same corner, and
    // ChainSegments would take them for a branch.
    if (a.x != b.x || a.y != b.y) segments_.push_back({{a, b}, entity.line});
    return true;
  }
  // An unknown type is refused and not skipped, since it could hold part of the outline.
  return Refuse(entity.line, "found a " + type + " entity; expected one closed outline of lines or polylines", error);
}

// Starts at a segment not yet used and follows touching ends until it is back at the first point,
// then repeats with what is left. Each closed loop is added to found_, so two separate loops end
// in the refusal of several outlines in Read. The LINEs may come in any order and direction.
bool DxfReader::ChainSegments(std::string& error) {
  if (segments_.empty()) return true;
  double x_min = segments_[0].ends[0].x, x_max = x_min, y_min = segments_[0].ends[0].y, y_max = y_min;
  for (const Segment& s : segments_) {
    for (const Com::CVector2D& p : s.ends) {
      x_min = std::min(x_min, p.x);
      x_max = std::max(x_max, p.x);
      y_min = std::min(y_min, p.y);
      y_max = std::max(y_max, p.y);
    }
  }
  // Ends meet when they agree to 1e-9 of the drawing's size: as close as the
  // text of two separately computed coordinates agrees.
  const double tolerance = 1e-9 * std::hypot(x_max - x_min, y_max - y_min);
  // Each coordinate is finite, but the differences can still overflow: x from -1e308 to 1e308
  // gives an infinite width, and every end would then match every other.
  if (!std::isfinite(tolerance)) return Refuse(segments_[0].line, "the LINEs are too large (not finite)", error);
  struct End {
    double x;
    std::size_t segment;
    int which;
  };
  std::vector<End> ends;
  for (std::size_t i = 0; i < segments_.size(); ++i)
    for (int k = 0; k < 2; ++k) ends.push_back({segments_[i].ends[k].x, i, k});
  // With the ends sorted by x, ends_at finds the narrow range around a point by binary search and
  // compares y only there, instead of testing all segments for each corner.
  std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.x < b.x; });
  // A segment is marked as a whole, which takes both its ends out of ends_at at once.
  std::vector<bool> used(segments_.size(), false);
  const auto near = [&](const Com::CVector2D& a, const Com::CVector2D& b) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
  };
  // The unused segment ends at p.
  const auto ends_at = [&](const Com::CVector2D& p) {
    std::vector<End> hits;
    auto it =
        std::lower_bound(ends.begin(), ends.end(), p.x - tolerance, [](const End& e, double x) { return e.x < x; });
    for (; it != ends.end() && it->x <= p.x + tolerance; ++it)
      if (!used[it->segment] && near(segments_[it->segment].ends[it->which], p)) hits.push_back(*it);
    return hits;
  };
  const auto where = [](const Com::CVector2D& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.9g, %.9g)", p.x, p.y);
    return std::string(text);
  };
  for (std::size_t first = 0; first < segments_.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    FoundOutline outline;
    outline.what = "LINEs from line " + std::to_string(segments_[first].line);
    outline.line = segments_[first].line;
    const Com::CVector2D start = segments_[first].ends[0];
    outline.points.push_back({start, segments_[first].line});
    Com::CVector2D current = segments_[first].ends[1];
    int current_line = segments_[first].line;
    // For a square of four LINEs the first gives the start, three rounds add a corner each, and
    // the fourth round finds itself home with nothing left to join: four corners, the start not
    // repeated.
    for (;;) {
      const std::vector<End> next = ends_at(current);
      const bool home = near(current, start);
      // The segment just walked is already marked used, so next holds only others. Away from the
      // start exactly one must be there; at the start none may be, or a further LINE leaves the
      // closed loop.
      if (next.size() > 1 || (home && !next.empty()))
        return Refuse(segments_[next[0].segment].line, "LINEs branch at " + where(current) + "; expected one loop",
                      error);
      if (home) break;
      if (next.empty()) return Refuse(current_line, "LINEs do not close: the chain ends at " + where(current), error);
      const Segment& s = segments_[next[0].segment];
      used[next[0].segment] = true;
      // Each corner carries the line number of the LINE that leaves it, as the start does.
      outline.points.push_back({current, s.line});
      // The far end of the segment, so a LINE drawn against the direction of the walk joins as
      // well.
      current = s.ends[1 - next[0].which];
      current_line = s.line;
    }
    // Two LINEs over the same pair of points come home after two corners.
    if (outline.points.size() < 3) return Refuse(segments_[first].line, "LINEs enclose nothing (2 corners)", error);
    found_.push_back(std::move(outline));
  }
  return true;
}

// The factor from the drawing's numbers to the unit they are handed on in.
double DxfReader::MillimetresOrMetres(long insunits, int line, Tuning::LengthUnit& unit, std::string& error) const {
  // Inches, feet and centimetres are handed on in millimetres, so 10 in an inch drawing becomes
  // 254. Metres stay metres, and 0 leaves the numbers without a unit.
  switch (insunits) {
    case 0: unit = Tuning::LengthUnit::kModel; return 1.0;
    case 1: unit = Tuning::LengthUnit::kMillimetre; return 25.4;
    case 2: unit = Tuning::LengthUnit::kMillimetre; return 304.8;
    case 4: unit = Tuning::LengthUnit::kMillimetre; return 1.0;
    case 5: unit = Tuning::LengthUnit::kMillimetre; return 10.0;
    case 6: unit = Tuning::LengthUnit::kMetre; return 1.0;
    default:
      Refuse(line, "$INSUNITS " + std::to_string(insunits) + " is not a unit this program reads (0, 1, 2, 4, 5, 6)",
             error);
      // No valid unit has the factor 0, so Read takes it as the sign that error has been set.
      return 0.0;
  }
}

bool DxfReader::Read(DrawingOutline& outline, std::string& error) {
  Group group;
  std::string section;
  long insunits = 0;
  int insunits_line = 1;
  while (groups_.Next(group)) {
    if (group.code == 999) continue;  // a comment
    if (group.code == 0 && group.value == "SECTION") {
      Group name;
      if (!groups_.Next(name) || name.code != 2) return Refuse(group.line, "a SECTION without its name", error);
      section = name.value;
      continue;
    }
    if (group.code == 0 && group.value == "ENDSEC") {
      // ENDSEC goes through UseEntity as an entity without content, which finishes a POLYLINE that
      // is still being read when the section ends.
      if (section == "ENTITIES") {
        Entity end;
        end.type = "ENDSEC";
        if (!UseEntity(end, error)) return false;
      }
      section.clear();
      continue;
    }
    if (group.code == 0 && group.value == "EOF") break;
    // Group 9 names a header variable and the group after it holds the value, so both are read
    // here.
    if (section == "HEADER" && group.code == 9 && group.value == "$INSUNITS") {
      Group value;
      if (!groups_.Next(value) || value.code != 70 || !ReadInteger(value, insunits))
        return Refuse(group.line, "$INSUNITS without a whole number (group 70)", error);
      insunits_line = value.line;
      continue;
    }
    if (section == "ENTITIES" && group.code == 0) {
      Entity entity;
      if (!ReadEntity(group.value, group.line, entity, error) || !UseEntity(entity, error)) return false;
    }
  }
  // A broken group ends the loop just as the end of the text does. Testing for it first keeps a
  // damaged drawing from being judged by the part before the damage.
  if (!groups_.error_what().empty()) return Refuse(groups_.line(), groups_.error_what(), error);
  // Finishes a POLYLINE when the text stops, or reaches EOF, without an ENDSEC.
  if (in_polyline_) {
    in_polyline_ = false;
    if (!PolylineCorners(polyline_, std::move(polyline_corners_), "POLYLINE", error)) return false;
  }
  if (!ChainSegments(error)) return false;
  if (found_.empty())
    return Refuse(1, "found no closed outline (no closed LWPOLYLINE, POLYLINE or loop of LINEs)", error);
  if (found_.size() > 1)
    return Refuse(found_[1].line,
                  "found " + std::to_string(found_.size()) + " outlines (" + found_[0].what + ", " + found_[1].what +
                      "); expected one",
                  error);
  DrawingOutline read;
  const double factor = MillimetresOrMetres(insunits, insunits_line, read.unit, error);
  if (factor == 0.0) return false;
  // The count in ReadEntity allows twice this number for the sake of LINEs, so a polyline with too
  // many corners can get as far as this.
  if (found_[0].points.size() > Tuning::kOutlineMaxPoints)
    return Refuse(found_[0].points[0].line, "more than " + std::to_string(Tuning::kOutlineMaxPoints) + " corners",
                  error);
  for (const Tuning::OutlinePoint& p : found_[0].points) {
    const Com::CVector2D position(factor * p.position.x, factor * p.position.y);
    // Scaling can overflow a finite coordinate: 1e308 in feet times 304.8 is infinite.
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
      return Refuse(p.line, "the outline is too large (a corner is not finite)", error);
    read.points.push_back({position, p.line});
  }
  outline = std::move(read);
  return true;
}

}  // namespace

bool WriteDxfFile(const std::string& file_name, const std::vector<Com::CVector2D>& outline, Tuning::LengthUnit unit,
                  std::string& error) {
  if (outline.size() < 3) {
    error = file_name + ": an outline needs at least 3 points, this one has " + std::to_string(outline.size());
    return false;
  }
  // One pass checks every point and gathers the box for $EXTMIN and $EXTMAX, before any file is
  // opened.
  double x_min = outline[0].x, x_max = x_min, y_min = outline[0].y, y_max = y_min;
  for (const Com::CVector2D& p : outline) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      error = file_name + ": an outline point is not finite";
      return false;
    }
    x_min = std::min(x_min, p.x);
    x_max = std::max(x_max, p.x);
    y_min = std::min(y_min, p.y);
    y_max = std::max(y_max, p.y);
  }
  // These are the codes MillimetresOrMetres gives the factor 1, so a drawing written here reads
  // back in the same unit and unscaled.
  const int insunits = unit == Tuning::LengthUnit::kMillimetre ? 4 : unit == Tuning::LengthUnit::kMetre ? 6 : 0;
  // Writes under the temporary name that ReplaceFile passes in, while the message names the file
  // the caller asked for.
  const auto write = [&](const std::string& temp_name, std::string& write_error) {
    DL_Dxf dxf;
    DL_WriterA* out = dxf.out(temp_name.c_str(), DL_Codes::AC1009);
    if (out == nullptr) {
      write_error = file_name + ": cannot write";
      return false;
    }
    dxf.writeHeader(*out);
    // Header variables belong inside the HEADER section, so they go between writeHeader and
    // sectionEnd.
    out->dxfString(9, "$INSUNITS");
    out->dxfInt(70, insunits);
    out->dxfString(9, "$EXTMIN");
    out->coord(10, x_min, y_min, 0.0);
    out->dxfString(9, "$EXTMAX");
    out->coord(10, x_max, y_max, 0.0);
    out->sectionEnd();

    out->sectionTables();
    // The line type is defined before the layer that refers to it, and the layer before the
    // polyline drawn on it.
    out->tableLinetypes(1);
    dxf.writeLinetype(*out, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    out->tableEnd();
    out->tableLayers(1);
    dxf.writeLayer(*out, DL_LayerData("OUTLINE", 0), DL_Attributes("", 7, 0, "CONTINUOUS", 1.0));
    out->tableEnd();
    out->sectionEnd();

    out->sectionEntities();
    // Colour 256 and BYLAYER let the polyline take its colour and line type from the layer.
    const DL_Attributes on_layer("OUTLINE", 256, 0, "BYLAYER", 1.0);
    // The AC1009 format has no LWPOLYLINE, so the outline goes out as a POLYLINE with one VERTEX
    // per corner and a SEQEND. The final 1 is the closed flag, which is why the first corner is
    // not written again at the end.
    dxf.writePolyline(*out, DL_PolylineData(static_cast<int>(outline.size()), 0, 0, 1), on_layer);
    for (const Com::CVector2D& p : outline) dxf.writeVertex(*out, DL_VertexData(p.x, p.y, 0.0, 0.0));
    dxf.writePolylineEnd(*out);
    out->sectionEnd();
    out->dxfEOF();
    out->close();
    delete out;
    return true;
  };
  return ReplaceFile(file_name, write, false, error);
}

bool ParseDxfText(const char* data, std::size_t size, const std::string& source, DrawingOutline& outline,
                  std::string& error) {
  static const char kBinarySentinel[] = "AutoCAD Binary DXF";
  // sizeof counts the terminating zero, so 18 characters are compared, and only when the text has
  // that many. A binary file would otherwise fail as a bad group code, which says less about what
  // is wrong.
  if (size >= sizeof kBinarySentinel - 1 && std::memcmp(data, kBinarySentinel, sizeof kBinarySentinel - 1) == 0) {
    error = source + ":1: found a binary DXF; expected an ASCII DXF";
    return false;
  }
  DxfReader reader(data, size, source);
  return reader.Read(outline, error);
}

bool ReadDxfFile(const std::string& file_name, DrawingOutline& outline, std::string& error) {
  std::string text;
  if (!ReadFileText(file_name, kDrawingMaxBytes, text, error)) return false;
  return ParseDxfText(text.data(), text.size(), file_name, outline, error);
}

}  // namespace Design
