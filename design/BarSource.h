#ifndef TARNWICK_DESIGN_BARSOURCE_H
#define TARNWICK_DESIGN_BARSOURCE_H

#include <string>
#include <vector>

#include "design/DesignFile.h"
#include "tuning/OutlineReader.h"

// Every file a bar can come from, read the same way by the window, the tool and
// the set runner: a design file, an SVG or DXF drawing, or an outline text file.

namespace Design {

enum class BarSourceKind { kDesign, kSvg, kDxf, kOutlineText };

// The kind of file_name by its ending (".json", ".svg", ".dxf", in any case);
// anything else (and "-", standard input) is outline text.
BarSourceKind BarSourceKindOf(const std::string& file_name);

// Reads the bar of file_name into design, and its corners with the line each
// was read from into points (for the outline checks' messages; for a design
// file the line is the point's number in "outline"). A drawing or an outline
// text gives only the outline and, for a drawing, the unit it states; the rest
// of design keeps the program's defaults, so that a drawing in millimetres
// still needs a material from the caller. False, design and points untouched,
// with the reader's one-line error.
bool ReadBarSource(const std::string& file_name, BarDesign& design, std::vector<Tuning::OutlinePoint>& points,
                   std::string& error);

// The file name of a drawing of design_file with `extension` (".svg", ".dxf")
// in the same folder: "bars/c5.tarnwick.json" gives "bars/c5.svg".
std::string DrawingBeside(const std::string& design_file, const std::string& extension);

}  // namespace Design

#endif
