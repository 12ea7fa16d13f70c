#ifndef TARNWICK_DESIGN_DXFDRAWING_H
#define TARNWICK_DESIGN_DXFDRAWING_H

#include <cstddef>
#include <string>
#include <vector>

#include "com/Vector2D.h"
#include "design/DrawingOutline.h"
#include "tuning/SolveUnits.h"

// Outlines as DXF drawings (ASCII), 1:1 for cutting machines.

namespace Design {

// WRITING
// Writes outline (#points in order, at least 3, finite, in unit) to file_name
// atomically as an R12 drawing: $INSUNITS 4 (mm), 6 (m) or 0 (unitless, the
// model's units), the extents, one layer OUTLINE, one closed POLYLINE of the
// points. Coordinates are written with 16 decimals (the library's fixed format),
// within 1e-16 of the unit. False, with error "FILE: ...", for fewer than 3
// points, a coordinate that is not finite, or a file that cannot be written.
bool WriteDxfFile(const std::string& file_name, const std::vector<Com::CVector2D>& outline, Tuning::LengthUnit unit,
                  std::string& error);

// READING
// Reads the one closed outline of size bytes of ASCII DXF (any version): a
// closed LWPOLYLINE or POLYLINE of straight segments (or one ending where it
// starts), or LINEs that chain into one loop (ends meeting within 1e-9 of the
// drawing's size), in model space. $INSUNITS gives the unit: mm, cm, in and ft
// read as millimetres, m as metres, unitless or absent as the drawing's own
// numbers (kModel). Texts, dimensions, hatches and points are passed over. False,
// outline untouched, with one line "SOURCE:LINE: ..." saying what was found
// instead: a binary DXF, a curve (ARC, CIRCLE, ELLIPSE, SPLINE, an arc segment), a
// block reference, a 3D or mesh polyline, an open polyline, LINEs that do not
// close or branch, several outlines or none, an entity that is no outline, an
// unreadable group, more than kOutlineMaxPoints corners.
bool ParseDxfText(const char* data, std::size_t size, const std::string& source, DrawingOutline& outline,
                  std::string& error);
// Reads file_name (at most kDrawingMaxBytes) and parses it.
bool ReadDxfFile(const std::string& file_name, DrawingOutline& outline, std::string& error);

}  // namespace Design

#endif
