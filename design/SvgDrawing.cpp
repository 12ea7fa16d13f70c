/*
 * Writes one closed outline as SVG text and reads such an outline back. Writing goes from
 * WriteSvgFile through SvgText, which checks the points before it builds the XML tree. Reading
 * goes from ReadSvgFile or ParseSvgText to SvgReader::Read, which settles the document's scale,
 * then walks the elements while accumulating transforms. ReadShape and ReadPath turn shapes into
 * point lists, and AddOutline cleans, checks and collects these in found_. Only after the walk
 * does Read insist on exactly one outline, then scales it and flips y. Failures travel up as false
 * with a message in error, and results are assigned last.
 */
#include "design/SvgDrawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "design/DecimalNumber.h"
#include "design/FileText.h"

namespace Design {

namespace {

constexpr double kPi = 3.14159265358979323846;
// One inch is 25.4 mm and holds 96 SVG pixels, so a pixel is about 0.2646 mm.
constexpr double kMillimetresPerPixel = 25.4 / 96.0;
// Limits the recursion of Walk, whose depth is otherwise set by the input document.
constexpr int kMaxNesting = 64;

// 17 significant digits are enough for a double to read back as the same value. The longest
// result, with sign, point and a three-digit exponent, is 24 characters and fits the buffer.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  for (char* c = text; *c != '\0'; ++c)
    if (*c == ',') *c = '.';  // a locale with a decimal comma must not change the file
  return text;
}

// ---------------------------------------------------------------------------
// Affine maps of SVG's transform attribute: (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine {
  // The defaults are the identity map. Walk and Read rely on this for an element without a
  // transform attribute, and ParseTransform for the terms a function leaves alone.
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  Com::CVector2D Apply(double x, double y) const { return Com::CVector2D(a * x + c * y + e, b * x + d * y + f); }
};

// this then applied after `inner`: the map of "outer inner" in a transform list.
Affine Compose(const Affine& outer, const Affine& inner) {
  // The result is outer(inner(p)) multiplied out, so the order of the arguments matters. With
  // translate(10,0) as outer and scale(2) as inner, a = 2 and e = 10, and x = 1 goes to 12;
  // swapped, e = 2 * 10 = 20 and x = 1 goes to 22.
  Affine m;
  m.a = outer.a * inner.a + outer.c * inner.b;
  m.b = outer.b * inner.a + outer.d * inner.b;
  m.c = outer.a * inner.c + outer.c * inner.d;
  m.d = outer.b * inner.c + outer.d * inner.d;
  m.e = outer.a * inner.e + outer.c * inner.f + outer.e;
  m.f = outer.b * inner.e + outer.d * inner.f + outer.f;
  return m;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Cursor over an attribute's micro-syntax (numbers, commands, separators).
class Scanner {
 public:
  // Keeps pointers into text, which must outlive the scanner. The text ends at its first null
  // character, so Peek can return '\0' to mean the end and nothing else.
  explicit Scanner(const char* text) : p_(text), end_(text + std::strlen(text)) {}

  void SkipSpace() {
    while (p_ != end_ && IsSpace(*p_)) ++p_;
  }
  // Whitespace with at most one comma inside, as between two numbers.
  void SkipSeparator() {
    SkipSpace();
    // A second comma stays in place, so "1,,2" makes the next ReadNumber fail instead of passing
    // as two numbers.
    if (p_ != end_ && *p_ == ',') ++p_;
    SkipSpace();
  }
  bool AtEnd() {
    SkipSpace();
    return p_ == end_;
  }
  char Peek() const { return p_ == end_ ? '\0' : *p_; }
  // Does not test for the end: call it only after Peek or AtEnd has shown that a character is
  // left.
  void Advance() { ++p_; }
  bool StartsNumber() {
    SkipSpace();
    const char* stop = p_;
    double ignored = 0.0;
    // Any result but kNotNumber counts, also a number that is not finite. ReadPath then takes it
    // as a number and lets ReadNumber refuse it, instead of reporting its first character as an
    // unknown command.
    return ScanDecimal(p_, end_, stop, ignored) != NumberScan::kNotNumber;
  }
  // A number (after blanks); false when none is there or it is not finite.
  bool ReadNumber(double& value) {
    SkipSpace();
    const char* stop = p_;
    if (ScanDecimal(p_, end_, stop, value) != NumberScan::kFinite) return false;
    // The cursor moves past the number only on success; after a failure it stands where the number
    // was expected.
    p_ = stop;
    return true;
  }
  // A name of letters (for transform functions and length units).
  std::string ReadWord() {
    SkipSpace();
    // The word may be empty, which callers use: ParseTransform refuses it, ReadLength takes it as
    // plain pixels. '%' counts as a letter so that "50%" yields a unit.
    const char* start = p_;
    while (p_ != end_ && (std::isalpha(static_cast<unsigned char>(*p_)) || *p_ == '%')) ++p_;
    return std::string(start, p_);
  }

 private:
  const char* p_;
  const char* end_;
};

// The transform attribute as one map; false when it cannot be read.
bool ParseTransform(const char* text, Affine& transform) {
  Scanner scan(text);
  // Starts as the identity, so an attribute that is empty or blank is accepted and changes
  // nothing.
  Affine total;
  while (!scan.AtEnd()) {
    const std::string name = scan.ReadWord();
    scan.SkipSpace();
    // Peek gives '\0' at the end of the text, so this test also covers a name with nothing after
    // it, and the Advance below has a character to pass.
    if (name.empty() || scan.Peek() != '(') return false;
    scan.Advance();
    double args[6];
    int count = 0;
    scan.SkipSpace();
    while (scan.Peek() != ')') {
      // The count is tested before the index is used, so a seventh argument is refused and never
      // stored. A missing ')' ends here too: at the end of the text ReadNumber fails.
      if (count == 6 || !scan.ReadNumber(args[count++])) return false;
      scan.SkipSeparator();
    }
    scan.Advance();
    Affine step;
    if (name == "matrix" && count == 6) {
      step = {args[0], args[1], args[2], args[3], args[4], args[5]};
    } else if (name == "translate" && (count == 1 || count == 2)) {
      step.e = args[0];
      // An omitted second argument means no shift in y, whereas scale below repeats its first
      // argument: scale(2) doubles both axes.
      step.f = count == 2 ? args[1] : 0.0;
    } else if (name == "scale" && (count == 1 || count == 2)) {
      step.a = args[0];
      step.d = count == 2 ? args[1] : args[0];
    } else if (name == "rotate" && (count == 1 || count == 3)) {
      // SVG angles are in degrees. rotate(90) gives a = 0, b = 1, c = -1, d = 0 up to rounding, so
      // (1, 0) goes to (0, 1), which is clockwise on screen because y points down.
      const double angle = args[0] * kPi / 180.0;
      step.a = std::cos(angle);
      step.b = std::sin(angle);
      step.c = -step.b;
      step.d = step.a;
      if (count == 3) {  // about (cx, cy): translate(cx, cy) rotate translate(-cx, -cy)
        // These offsets leave the centre where it is. For rotate(90, 10, 0), e = 10 - 0 + 0 = 10
        // and f = 0 - 10 - 0 = -10, and (10, 0) maps to (0 + 10, 10 - 10) = (10, 0).
        step.e = args[1] - step.a * args[1] - step.c * args[2];
        step.f = args[2] - step.b * args[1] - step.d * args[2];
      }
    } else if (name == "skewX" && count == 1) {
      step.c = std::tan(args[0] * kPi / 180.0);
    } else if (name == "skewY" && count == 1) {
      step.b = std::tan(args[0] * kPi / 180.0);
    } else {
      return false;
    }
    // The list reads from outermost to innermost, so each new step goes on the inner side and acts
    // on the coordinates before the steps already read.
    total = Compose(total, step);
    scan.SkipSeparator();
  }
  // Assigned only when the whole list has been read; on failure the caller's map keeps its value.
  transform = total;
  return true;
}

// ---------------------------------------------------------------------------
// Reading.

// One outline found in the drawing, in root user coordinates.
struct FoundOutline {
  std::vector<Com::CVector2D> points;
  int line;
  std::string what;  // "<path>", "<polygon>", ...
};

// Holds the state of one reading. found_ is filled during the walk and not cleared, so use a new
// reader for each document, as ParseSvgText does.
class SvgReader {
 public:
  SvgReader(const char* data, std::size_t size, const std::string& source)
      : data_(data), size_(size), source_(source) {}

  bool Read(DrawingOutline& outline, std::string& error);

 private:
  int LineOf(const pugi::xml_node& node) const;
  // Returns false in every case, so that a caller can set the message and leave with a single
  // return statement.
  bool Refuse(const pugi::xml_node& node, const std::string& what, std::string& error) const {
    error = source_ + ":" + std::to_string(LineOf(node)) + ": " + what;
    return false;
  }
  bool Walk(const pugi::xml_node& node, const Affine& transform, int depth, std::string& error);
  bool ReadShape(const pugi::xml_node& node, const std::string& name, const Affine& transform, std::string& error);
  bool ReadPath(const pugi::xml_node& node, const Affine& transform, std::string& error);
  bool AddOutline(const pugi::xml_node& node, const std::string& what, std::vector<Com::CVector2D> points, bool closed,
                  const Affine& transform, std::string& error);
  bool DocumentScale(const pugi::xml_node& root, double& scale_x, double& scale_y, bool& physical,
                     std::string& error) const;

  // The caller's bytes, not copied here: they must stay alive while the reader is used. LineOf
  // counts line breaks in them for the messages.
  const char* data_;
  std::size_t size_;
  // A reference, so the string passed to the constructor must outlive the reader.
  const std::string& source_;
  // Outlines in document order. More than one may collect here, because Read needs the first two
  // to say where they stand.
  std::vector<FoundOutline> found_;
};

// The element name without an SVG prefix; empty for an element of another namespace.
std::string SvgName(const pugi::xml_node& node) {
  const std::string name = node.name();
  const std::size_t colon = name.find(':');
  if (colon == std::string::npos) return name;
  // The prefix is compared as text, not looked up in the namespace declarations: "svg:path" gives
  // "path", while "x:path" gives an empty name, which Walk skips together with its children.
  return name.compare(0, colon, "svg") == 0 ? name.substr(colon + 1) : std::string();
}

int SvgReader::LineOf(const pugi::xml_node& node) const {
  const std::ptrdiff_t offset = node.offset_debug();
  if (offset < 0) return 1;
  // The offset refers to pugixml's own buffer, whose length can differ from the input's after an
  // encoding conversion; the limit keeps the count inside data_.
  const std::size_t end = std::min(static_cast<std::size_t>(offset), size_);
  return 1 + static_cast<int>(std::count(data_, data_ + end, '\n'));
}

// Common end of all shapes: takes points in the element's own coordinates, reduces them to
// distinct corners, checks them and stores them transformed. True does not mean that an outline
// was added, since a shape that draws nothing is passed over.
bool SvgReader::AddOutline(const pugi::xml_node& node, const std::string& what, std::vector<Com::CVector2D> points,
                           bool closed, const Affine& transform, std::string& error) {
  // Repeated corners draw nothing; the closing corner is implied.
  std::vector<Com::CVector2D> corners;
  for (const Com::CVector2D& p : points)
    if (corners.empty() || p.x != corners.back().x || p.y != corners.back().y) corners.push_back(p);
  // Returning exactly to the first point closes the outline even without Z or <polygon>. A
  // polyline (0,0) (4,0) (4,3) (0,0) becomes three corners and counts as closed.
  if (corners.size() > 1 && corners.back().x == corners.front().x && corners.back().y == corners.front().y) {
    corners.pop_back();
    closed = true;
  }
  // This comes before the test for closure, so a moveto with nothing drawn after it is ignored and
  // not reported as an open path.
  if (corners.size() < 2) return true;  // a lone point draws nothing
  if (!closed) return Refuse(node, "found an open path (" + what + "); expected one closed outline", error);
  if (corners.size() < 3) return Refuse(node, what + " encloses nothing (2 corners)", error);
  // Counted after repeated corners and the closing corner are gone. The checks in ReadPath and
  // ReadShape only stop the raw list from growing much beyond this.
  if (corners.size() > Tuning::kOutlineMaxPoints)
    return Refuse(node, what + " has more than " + std::to_string(Tuning::kOutlineMaxPoints) + " corners", error);
  FoundOutline outline{{}, LineOf(node), what};
  for (const Com::CVector2D& p : corners) {
    const Com::CVector2D mapped = transform.Apply(p.x, p.y);
    // Finite input can still overflow in the multiplications of the transform, so the mapped
    // values are tested as well.
    if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y))
      return Refuse(node, what + ": a corner is not finite after the transforms", error);
    outline.points.push_back(mapped);
  }
  found_.push_back(std::move(outline));
  return true;
}

bool SvgReader::ReadPath(const pugi::xml_node& node, const Affine& transform, std::string& error) {
  // A path without a d attribute gives an empty string here, so the loop does not run and the path
  // draws nothing.
  Scanner scan(node.attribute("d").value());
  std::vector<Com::CVector2D> subpath;
  bool closed = false;
  Com::CVector2D current, start;
  char command = '\0';
  // Hands the collected points to AddOutline and resets the list and the flag, so that the next
  // subpath starts empty. The current point and start are kept, as a following command may need
  // them.
  const auto finish_subpath = [&]() {
    bool ok = AddOutline(node, "<path>", subpath, closed, transform, error);
    subpath.clear();
    closed = false;
    return ok;
  };
  while (!scan.AtEnd()) {
    // A number here means that the last command letter is repeated with new arguments: "L 1 0 1 1"
    // draws two lines. StartsNumber has also skipped blanks, so Peek sees the command itself.
    if (!scan.StartsNumber()) {
      command = scan.Peek();
      scan.Advance();
      // strchr would also match a null character, but command cannot be one here: AtEnd was false
      // and the text stops at its first null.
      if (std::strchr("CcSsQqTtAa", command) != nullptr)
        return Refuse(node,
                      std::string("found a curve (path command '") + command +
                          "'); expected straight segments only (M, L, H, V, Z)",
                      error);
      if (std::strchr("MmLlHhVvZz", command) == nullptr)
        return Refuse(node, std::string("<path> data: unexpected '") + command + "'", error);
      if (command == 'Z' || command == 'z') {
        // A Z with nothing drawn since the last one has nothing to close, so "Z Z" is accepted and
        // yields one outline.
        if (subpath.empty()) continue;
        closed = true;
        // After closing, the current point is the subpath's start, from which a following relative
        // command counts.
        current = start;
        if (!finish_subpath()) return false;
        continue;
      }
    } else if (command == '\0' || command == 'Z' || command == 'z') {
      return Refuse(node, "<path> data: a number where a command is expected", error);
    }
    const bool relative = std::islower(static_cast<unsigned char>(command));
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    // Both coordinates start at the current point, so H changes only x and V only y.
    double x = current.x, y = current.y;
    if (upper == 'H' || upper == 'V') {
      double value = 0.0;
      if (!scan.ReadNumber(value))
        return Refuse(node, std::string("<path> data: expected a number after '") + command + "'", error);
      (upper == 'H' ? x : y) = value + (relative ? (upper == 'H' ? current.x : current.y) : 0.0);
    } else {
      double px = 0.0, py = 0.0;
      if (!scan.ReadNumber(px))
        return Refuse(node, std::string("<path> data: expected a number after '") + command + "'", error);
      scan.SkipSeparator();
      if (!scan.ReadNumber(py))
        return Refuse(node, std::string("<path> data: expected x and y after '") + command + "'", error);
      x = px + (relative ? current.x : 0.0);
      y = py + (relative ? current.y : 0.0);
    }
    scan.SkipSeparator();
    if (upper == 'M') {
      // A moveto ends the subpath before it without closing it, so AddOutline accepts that one
      // only if it has come back to its start or is a lone point.
      if (!subpath.empty() && !finish_subpath()) return false;
      start = Com::CVector2D(x, y);
      // Pairs after a moveto are linetos of the same kind.
      command = relative ? 'l' : 'L';
    } else if (subpath.empty()) {
      subpath.push_back(current);  // drawing on after Z starts at the subpath's start
      start = current;
    }
    current = Com::CVector2D(x, y);
    // Limits the list while reading and leaves room for a repeated closing point, which AddOutline
    // removes before it applies the exact limit.
    if (subpath.size() > Tuning::kOutlineMaxPoints + 1)
      return Refuse(node, "<path> has more than " + std::to_string(Tuning::kOutlineMaxPoints) + " corners", error);
    subpath.push_back(current);
  }
  // Data that ends without Z still has a subpath pending; closed is false for it, so it must end
  // at its start to be accepted.
  return subpath.empty() || finish_subpath();
}

// Returns true for elements that contribute no outline as well, so that Walk goes on; false is
// kept for content that makes the drawing unusable.
bool SvgReader::ReadShape(const pugi::xml_node& node, const std::string& name, const Affine& transform,
                          std::string& error) {
  const std::string what = "<" + name + ">";
  if (name == "path") return ReadPath(node, transform, error);
  if (name == "polygon" || name == "polyline") {
    Scanner scan(node.attribute("points").value());
    std::vector<Com::CVector2D> points;
    while (!scan.AtEnd()) {
      double x = 0.0, y = 0.0;
      if (!scan.ReadNumber(x)) return Refuse(node, what + " points: expected a number", error);
      scan.SkipSeparator();
      if (!scan.ReadNumber(y)) return Refuse(node, what + " points: expected pairs of numbers x,y", error);
      scan.SkipSeparator();
      if (points.size() > Tuning::kOutlineMaxPoints)
        return Refuse(node, what + " has more than " + std::to_string(Tuning::kOutlineMaxPoints) + " corners", error);
      points.emplace_back(x, y);
    }
    // Only a polygon is closed by definition. A polyline passes false and depends on AddOutline
    // finding its last point equal to its first.
    return AddOutline(node, what, points, name == "polygon", transform, error);
  }
  if (name == "rect") {
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    const char* const names[4] = {"x", "y", "width", "height"};
    for (int k = 0; k < 4; ++k) {
      const pugi::xml_attribute attribute = node.attribute(names[k]);
      // A missing attribute keeps its 0, so a rect without width or height is treated as not drawn
      // further down.
      if (!attribute) continue;
      const char* text = attribute.value();
      const char* end = text + std::strlen(text);
      // "12px" is read as 12, since a pixel is one user unit. Other units such as "12mm" leave
      // letters behind the number and are refused.
      if (end - text >= 2 && std::strcmp(end - 2, "px") == 0) end -= 2;
      if (!ReadDecimal(text, end, v[k]))
        return Refuse(node, what + " " + names[k] + " \"" + attribute.value() + "\" is not a plain number", error);
    }
    const double rx = node.attribute("rx").as_double(0.0), ry = node.attribute("ry").as_double(0.0);
    // Checked before the size, so a rounded rect is refused even if its width or height is zero.
    if (rx > 0.0 || ry > 0.0) return Refuse(node, "found a curve (<rect> with rounded corners)", error);
    if (!(v[2] > 0.0 && v[3] > 0.0)) return true;  // not drawn
    const std::vector<Com::CVector2D> corners = {{v[0], v[1]},
                                                 {v[0] + v[2], v[1]},
                                                 {v[0] + v[2], v[1] + v[3]},
                                                 {v[0], v[1] + v[3]}};
    return AddOutline(node, what, corners, true, transform, error);
  }
  if (name == "circle" || name == "ellipse")
    return Refuse(node, "found a curve (" + what + "); expected straight segments only", error);
  if (name == "line") return Refuse(node, "found an open path (<line>); expected one closed outline", error);
  if (name == "use") return Refuse(node, "found a <use> reference; expected the outline drawn directly", error);
  if (name == "svg") return Refuse(node, "found a nested <svg>; expected one drawing", error);
  return true;  // text, images and the like: not outlines
}

// Goes through the children in document order. Each recursion passes the accumulated map by
// reference, leaving the parent's unchanged, so a group's transform does not reach its siblings.
bool SvgReader::Walk(const pugi::xml_node& node, const Affine& transform, int depth, std::string& error) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string name = SvgName(child);
    // Definitions draw nothing where they stand.
    static const char* const kNotDrawn[] = {"defs",    "symbol",         "clipPath",       "mask",    "marker",
                                            "pattern", "linearGradient", "radialGradient", "filter",  "style",
                                            "script",  "title",          "desc",           "metadata"};
    if (name.empty() ||
        std::any_of(std::begin(kNotDrawn), std::end(kNotDrawn), [&](const char* skipped) { return name == skipped; }))
      continue;
    Affine local;
    const pugi::xml_attribute attribute = child.attribute("transform");
    if (attribute && !ParseTransform(attribute.value(), local))
      return Refuse(child, std::string("transform \"") + attribute.value() + "\" cannot be read", error);
    // The parent's map is the outer one: a shape's own transform applies first, then that of its
    // group, and so on up to the root.
    const Affine total = Compose(transform, local);
    if (name == "g" || name == "a" || name == "switch") {
      // The root's children are at depth 0, so 64 groups inside each other are still read and the
      // 65th is refused.
      if (depth >= kMaxNesting)
        return Refuse(child, "groups nested more than " + std::to_string(kMaxNesting) + " deep", error);
      if (!Walk(child, total, depth + 1, error)) return false;
    } else if (!ReadShape(child, name, total, error)) {
      return false;
    }
  }
  return true;
}

// A length attribute in millimetres; absent or a percentage: no size.
enum class LengthKind { kAbsent, kMillimetres, kBad };

LengthKind ReadLength(const pugi::xml_attribute& attribute, double& millimetres) {
  if (!attribute) return LengthKind::kAbsent;
  Scanner scan(attribute.value());
  double value = 0.0;
  if (!scan.ReadNumber(value)) return LengthKind::kBad;
  const std::string unit = scan.ReadWord();
  // Nothing may follow the unit, so "10 mm 5" is bad rather than read as 10 mm.
  if (!scan.AtEnd()) return LengthKind::kBad;
  static const struct {
    const char* name;
    double millimetres;
  } kUnits[] = {{"", kMillimetresPerPixel},
                {"px", kMillimetresPerPixel},
                {"mm", 1.0},
                {"cm", 10.0},
                {"in", 25.4},
                {"pt", 25.4 / 72.0},
                {"pc", 25.4 / 6.0}};
  // A percentage depends on a surrounding page that a file does not have, so it counts as no size
  // and the drawing stays in model units.
  if (unit == "%") return LengthKind::kAbsent;
  for (const auto& known : kUnits) {
    if (unit == known.name) {
      // "2in" gives 2 * 25.4 = 50.8 and a plain "96" gives 25.4. Zero, negative and overflowing
      // lengths are refused on the next line.
      millimetres = value * known.millimetres;
      return millimetres > 0.0 && std::isfinite(millimetres) ? LengthKind::kMillimetres : LengthKind::kBad;
    }
  }
  return LengthKind::kBad;
}

// Finds the millimetres per user unit in x and y. physical tells Read which unit to record; if it
// is false both scales are 1.
bool SvgReader::DocumentScale(const pugi::xml_node& root, double& scale_x, double& scale_y, bool& physical,
                              std::string& error) const {
  double size[2] = {0.0, 0.0};
  bool sized = true;
  const char* const names[2] = {"width", "height"};
  for (int k = 0; k < 2; ++k) {
    const pugi::xml_attribute attribute = root.attribute(names[k]);
    const LengthKind kind = ReadLength(attribute, size[k]);
    if (kind == LengthKind::kBad)
      return Refuse(root,
                    std::string(names[k]) + " \"" + attribute.value() +
                        "\" is not a positive length (mm, cm, in, pt, pc, px)",
                    error);
    // Both lengths are needed: a single one leaves the document without a physical size, though an
    // unreadable one is still refused.
    sized = sized && kind == LengthKind::kMillimetres;
  }
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  const pugi::xml_attribute view_box = root.attribute("viewBox");
  // A viewBox is checked even where no size makes use of it, so a malformed one is reported in any
  // case.
  if (view_box) {
    Scanner scan(view_box.value());
    for (int k = 0; k < 4; ++k) {
      if (!scan.ReadNumber(box[k]))
        return Refuse(root, std::string("viewBox \"") + view_box.value() + "\" is not 4 numbers", error);
      scan.SkipSeparator();
    }
    // Written as a negated test so that the divisions by box[2] and box[3] below are reached only
    // with positive sizes.
    if (!scan.AtEnd() || !(box[2] > 0.0 && box[3] > 0.0))
      return Refuse(root, std::string("viewBox \"") + view_box.value() + "\" is not 4 numbers with positive size",
                    error);
  }
  physical = sized;
  scale_x = scale_y = 1.0;
  if (!sized) return true;
  if (!view_box) {
    scale_x = scale_y = kMillimetresPerPixel;  // user units are pixels
    return true;
  }
  scale_x = size[0] / box[2];
  scale_y = size[1] / box[3];
  // Without the attribute neither word is found and the smaller scale applies. For 100 mm by 50 mm
  // and a viewBox of 100 by 100, the scales are 1 and 0.5: the default uses 0.5 for both, slice
  // uses 1, and none keeps them apart.
  const std::string aspect = root.attribute("preserveAspectRatio").value();
  if (aspect.find("none") == std::string::npos) {
    // The drawing keeps its proportions: meet fits it inside, slice fills.
    const double uniform =
        aspect.find("slice") != std::string::npos ? std::max(scale_x, scale_y) : std::min(scale_x, scale_y);
    scale_x = scale_y = uniform;
  }
  return true;
}

// Order matters here: the scale and the root's transform must be readable before the walk, and the
// number of outlines is known only after it.
bool SvgReader::Read(DrawingOutline& outline, std::string& error) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(data_, size_);
  if (!parsed) {
    // The parser's offset is forced into the range from 0 to size_ before it is used to count
    // lines in the input.
    const std::size_t end = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0)), size_);
    error = source_ + ":" + std::to_string(1 + std::count(data_, data_ + end, '\n')) + ": not valid XML (" +
            parsed.description() + ")";
    return false;
  }
  const pugi::xml_node root = document.document_element();
  if (!root || SvgName(root) != "svg") {
    error = source_ + ":" + std::to_string(root ? LineOf(root) : 1) + ": not an SVG drawing (the root element is <" +
            (root ? root.name() : "") + ">)";
    return false;
  }
  double scale_x = 1.0, scale_y = 1.0;
  bool physical = false;
  if (!DocumentScale(root, scale_x, scale_y, physical, error)) return false;
  Affine root_transform;
  const pugi::xml_attribute attribute = root.attribute("transform");
  if (attribute && !ParseTransform(attribute.value(), root_transform))
    return Refuse(root, std::string("transform \"") + attribute.value() + "\" cannot be read", error);
  if (!Walk(root, root_transform, 0, error)) return false;
  if (found_.empty()) return Refuse(root, "found no closed outline", error);
  if (found_.size() > 1) {
    error = source_ + ":" + std::to_string(found_[1].line) + ": found " + std::to_string(found_.size()) +
            " outlines (" + found_[0].what + " at line " + std::to_string(found_[0].line) + ", " + found_[1].what +
            " here); expected one";
    return false;
  }
  DrawingOutline read;
  read.unit = physical ? Tuning::LengthUnit::kMillimetre : Tuning::LengthUnit::kModel;
  for (const Com::CVector2D& p : found_[0].points) {
    // The minus turns SVG's downward y into the outline's upward y. With a size of 20mm by 20mm
    // and viewBox "0 -10 10 10" both scales are 2, and (5, -10) becomes (10, 20).
    const Com::CVector2D position(scale_x * p.x, -scale_y * p.y);
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
      return Refuse(root, "the outline is too large (a corner is not finite)", error);
    // All corners carry the line where their element starts, as a path's corners have no separate
    // lines here.
    read.points.push_back({position, found_[0].line});
  }
  // Built in a local and moved only now, which is what leaves the caller's outline untouched on
  // every failure above.
  outline = std::move(read);
  return true;
}

}  // namespace

// Checks everything first and sets text only at the end; source serves only to name the origin in
// messages.
bool SvgText(const std::vector<Com::CVector2D>& outline, Tuning::LengthUnit unit, const std::string& title,
             const std::string& source, std::string& text, std::string& error) {
  if (outline.size() < 3) {
    error = source + ": an outline needs at least 3 points, this one has " + std::to_string(outline.size());
    return false;
  }
  double x_min = outline[0].x, x_max = x_min, y_min = outline[0].y, y_max = y_min;
  for (const Com::CVector2D& p : outline) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      error = source + ": an outline point is not finite";
      return false;
    }
    x_min = std::min(x_min, p.x);
    x_max = std::max(x_max, p.x);
    y_min = std::min(y_min, p.y);
    y_max = std::max(y_max, p.y);
  }
  const double width = x_max - x_min, height = y_max - y_min;
  // Two finite coordinates can lie so far apart that their difference overflows, hence the finite
  // test on width and height as well.
  if (!(width > 0.0 && height > 0.0 && std::isfinite(width) && std::isfinite(height))) {
    error = source + ": the outline has no width or no height to draw";
    return false;
  }

  pugi::xml_document document;
  // Added explicitly to state the encoding; without this node, save would write a declaration of
  // its own with the version alone.
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node svg = document.append_child("svg");
  svg.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
  svg.append_attribute("version") = "1.1";
  if (Tuning::IsPhysical({unit, {}})) {
    // The size is in millimetres while the viewBox stays in the outline's unit, so their ratio is
    // the millimetres per unit. DocumentScale recovers this ratio, and the points read back in
    // millimetres.
    const double millimetres = Tuning::MetresPerUnit(unit) * 1000.0;
    svg.append_attribute("width") = (Number(width * millimetres) + "mm").c_str();
    svg.append_attribute("height") = (Number(height * millimetres) + "mm").c_str();
  }
  // Flipping y makes the largest y the top edge. The corners (0,0), (10,0), (10,5) give viewBox "0
  // -5 10 5" and the path "M 0,0 L 10,0 L 10,-5 Z".
  svg.append_attribute("viewBox") =
      (Number(x_min) + " " + Number(0.0 - y_max) + " " + Number(width) + " " + Number(height)).c_str();
  // Set as a text node, so pugixml escapes characters such as < and & when it saves.
  if (!title.empty()) svg.append_child("title").text() = title.c_str();
  std::string path_data;
  for (std::size_t i = 0; i < outline.size(); ++i)
    path_data += (i == 0 ? "M " : " L ") + Number(outline[i].x) + "," + Number(0.0 - outline[i].y);  // no "-0"
  path_data += " Z";
  pugi::xml_node path = svg.append_child("path");
  path.append_attribute("d") = path_data.c_str();
  path.append_attribute("fill") = "none";
  path.append_attribute("stroke") = "black";
  // A hairline: a thousandth of the outline's size.
  char stroke[32];
  std::snprintf(stroke, sizeof stroke, "%.3g", std::max(width, height) * 1e-3);
  path.append_attribute("stroke-width") = stroke;
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  text = out.str();
  return true;
}

bool WriteSvgFile(const std::string& file_name, const std::vector<Com::CVector2D>& outline, Tuning::LengthUnit unit,
                  const std::string& title, std::string& error) {
  std::string text;
  // The whole text is made before the file is touched, so a refused outline leaves an existing
  // file as it was. The file name doubles as the source in messages.
  if (!SvgText(outline, unit, title, file_name, text, error)) return false;
  return ReplaceFileText(file_name, text, false, error);
}

bool ParseSvgText(const char* data, std::size_t size, const std::string& source, DrawingOutline& outline,
                  std::string& error) {
  SvgReader reader(data, size, source);
  return reader.Read(outline, error);
}

bool ReadSvgFile(const std::string& file_name, DrawingOutline& outline, std::string& error) {
  std::string text;
  if (!ReadFileText(file_name, kDrawingMaxBytes, text, error)) return false;
  // The file name is passed as the source, so messages begin with the file and line.
  return ParseSvgText(text.data(), text.size(), file_name, outline, error);
}

}  // namespace Design
