#ifndef TARNWICK_DESIGN_DRAWINGOUTLINE_H
#define TARNWICK_DESIGN_DRAWINGOUTLINE_H

#include <cstddef>
#include <vector>

#include "tuning/OutlineReader.h"
#include "tuning/SolveUnits.h"

// The one closed outline of straight segments a cutting drawing (SVG or DXF)
// holds, as the drawing readers hand it on.

namespace Design {

struct DrawingOutline {
  // The corners in drawing order, either orientation, the closing corner not
  // repeated; each with the line of the file it was read from.
  std::vector<Tuning::OutlinePoint> points;
  // kMillimetre or kMetre when the drawing says how large it is, kModel (the
  // drawing's own numbers) when it does not.
  Tuning::LengthUnit unit = Tuning::LengthUnit::kModel;
};

// Largest drawing file read.
constexpr std::size_t kDrawingMaxBytes = 64u << 20;

}  // namespace Design

#endif
