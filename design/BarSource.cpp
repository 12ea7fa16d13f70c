/*
 * Loads a bar's outline from whichever kind of file the name's ending indicates, and derives the
 * name of a drawing to go with a design file. Each reader fills local values that end up in one
 * common form, a design plus a list of corners with positions, and these replace the caller's
 * values only once reading has succeeded.
 */
#include "design/BarSource.h"

#include <cctype>

#include "design/DxfDrawing.h"
#include "design/SvgDrawing.h"

namespace Design {

namespace {

// Only text is lowered before comparing, so ending must be given in lower case: "BAR.SVG" matches
// ".svg".
bool EndsWith(const std::string& text, const std::string& ending) {
  if (text.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - ending.size() + i])) != ending[i]) return false;
  return true;
}

}  // namespace

BarSourceKind BarSourceKindOf(const std::string& file_name) {
  if (EndsWith(file_name, ".json")) return BarSourceKind::kDesign;
  if (EndsWith(file_name, ".svg")) return BarSourceKind::kSvg;
  if (EndsWith(file_name, ".dxf")) return BarSourceKind::kDxf;
  // Any other ending, or none, is read as outline text.
  return BarSourceKind::kOutlineText;
}

bool ReadBarSource(const std::string& file_name, BarDesign& design, std::vector<Tuning::OutlinePoint>& points,
                   std::string& error) {
  BarDesign read;
  std::vector<Tuning::OutlinePoint> corners;
  const BarSourceKind kind = BarSourceKindOf(file_name);
  if (kind == BarSourceKind::kDesign) {
    if (!ReadDesignFile(file_name, read, error)) return false;
    // A design's corners have no source lines here, so they are numbered from 1 in outline order.
    for (std::size_t i = 0; i < read.outline.size(); ++i) corners.push_back({read.outline[i], static_cast<int>(i + 1)});
  } else {
    if (kind == BarSourceKind::kOutlineText) {
      if (!Tuning::ReadOutlineFile(file_name, corners, error)) return false;
    } else {
      DrawingOutline drawing;
      const bool ok =
          kind == BarSourceKind::kSvg ? ReadSvgFile(file_name, drawing, error) : ReadDxfFile(file_name, drawing, error);
      if (!ok) return false;
      corners.swap(drawing.points);
      // The unit comes from the drawing; outline text leaves the design's default unit in place.
      read.units.length_unit = drawing.unit;
    }
    for (const Tuning::OutlinePoint& corner : corners) read.outline.push_back(corner.position);
  }
  design = std::move(read);
  points.swap(corners);
  return true;
}

std::string DrawingBeside(const std::string& design_file, const std::string& extension) {
  const std::size_t slash = design_file.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  // The longer ending goes first, or "bar.tarnwick.json" would lose just ".json". An ending is cut
  // only if some name remains: "a/.json" with ".svg" becomes "a/.json.svg".
  for (const std::string ending : {".tarnwick.json", ".json"}) {
    if (EndsWith(design_file, ending) && design_file.size() - ending.size() > name_start)
      return design_file.substr(0, design_file.size() - ending.size()) + extension;
  }
  return design_file + extension;
}

}  // namespace Design
