#ifndef TARNWICK_DESIGN_SVGDRAWING_H
#define TARNWICK_DESIGN_SVGDRAWING_H

#include <cstddef>
#include <string>
#include <vector>

#include "com/Vector2D.h"
#include "design/DrawingOutline.h"
#include "tuning/SolveUnits.h"

// Outlines as SVG drawings, 1:1 for printers and laser cutters.
//
// Positions. The outline's y axis points up, SVG's down: a point (x, y) is drawn
// at user position (x, -y). Reading maps user positions back the same way,
// scaled to millimetres by the document's size, but keeps the origin of the
// user coordinates (the viewBox's corner is not subtracted): a file this program
// wrote reads back to the points it was written from.

namespace Design {

// WRITING
// The SVG document of outline (#points in order, at least 3, finite, in unit):
// width and height in millimetres, a viewBox of the outline's bounding box in
// the outline's unit (so one unit is one unit on paper), one closed path drawn
// as a thin black line, and title (if not empty) as the document's title. With
// unit kModel the document has only the viewBox (no physical size). False, with
// error "SOURCE: ...", when there are fewer than 3 points, a coordinate is not
// finite, or the outline has no width or no height.
bool SvgText(const std::vector<Com::CVector2D>& outline, Tuning::LengthUnit unit, const std::string& title,
             const std::string& source, std::string& text, std::string& error);
// Writes that document to file_name atomically.
bool WriteSvgFile(const std::string& file_name, const std::vector<Com::CVector2D>& outline, Tuning::LengthUnit unit,
                  const std::string& title, std::string& error);

// READING
// Reads the one closed outline of size bytes of SVG: a <polygon>, a <polyline>
// ending where it starts, a <rect> without rounded corners, or a <path> of
// M/L/H/V/Z commands (absolute and relative) with one subpath, inside any
// groups, with every transform (matrix, translate, scale, rotate, skewX, skewY)
// applied. The document's width and height (mm, cm, in, pt, pc, px = 1/96 in,
// or a plain number of px) and viewBox give millimetres (unit kMillimetre);
// without both width and height the user coordinates are taken as they are
// (unit kModel). Text, images, metadata and what is only defined (defs, clip
// paths, markers) are passed over. False, outline untouched, with one line
// "SOURCE:LINE: ..." saying what was found instead: not XML, not SVG, a curve,
// an open path, several outlines or none, a <use> or nested <svg>, numbers that
// cannot be read, more than kOutlineMaxPoints corners.
bool ParseSvgText(const char* data, std::size_t size, const std::string& source, DrawingOutline& outline,
                  std::string& error);
// Reads file_name (at most kDrawingMaxBytes) and parses it.
bool ReadSvgFile(const std::string& file_name, DrawingOutline& outline, std::string& error);

}  // namespace Design

#endif
