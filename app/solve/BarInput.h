#ifndef TARNWICK_APP_SOLVE_BARINPUT_H
#define TARNWICK_APP_SOLVE_BARINPUT_H

#include <string>
#include <vector>

#include "app/solve/SolveOptions.h"
#include "com/Vector2D.h"
#include "design/BarSource.h"

// The bar one solve of tarnwick-solve works on: the file it names (a design
// file, an SVG or DXF drawing, an outline text) or the initial bar, with the
// file's fields merged into the options, cleaned and checked before anything is
// meshed.

namespace Solve {

struct LoadedBar {
  std::vector<Com::CVector2D> outline;  // the corners, counter-clockwise, in options.units.length_unit
  std::string name;                     // the design's name; empty: none
  std::vector<std::string> notes;       // one line per point merged out of the file ("FILE:LINE: ...")
};

// The fields of design (read from a file of `kind`) as options wherever the
// command line gave none: for a design file its thickness, element order, A4,
// unit and material, and target note; for a drawing its unit, which then needs
// a material from the command line. Then SettleSolveOptions. False, with error
// "SOURCE: ..." or SettleSolveOptions's, otherwise.
bool ApplyBarFields(const Design::BarDesign& design, Design::BarSourceKind kind, const std::string& source,
                    SolveOptions& options, std::string& error);

// Reads options.outline_file (the initial bar when empty), applies its fields,
// sets the element length of --order 2 when not given, cleans the outline
// (notes say what was merged; the initial bar is taken as it is) and checks it
// (Tuning::CheckOutline), then refuses a mesh above the size limit or whose
// solve the estimate puts above options.max_seconds. False, with one line in
// error (the file's reader, the check, or the limit), otherwise.
bool LoadBar(SolveOptions& options, LoadedBar& bar, std::string& error);

}  // namespace Solve

#endif
