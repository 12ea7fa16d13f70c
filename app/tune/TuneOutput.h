#ifndef TARNWICK_APP_TUNE_TUNEOUTPUT_H
#define TARNWICK_APP_TUNE_TUNEOUTPUT_H

#include <string>
#include <vector>

#include "analysis/tune/BottomParameters.h"
#include "com/Vector2D.h"
#include "design/DesignFile.h"

// What tarnwick-tune leaves for the shop: the tuned design file, its outline
// as SVG and DXF, and a CSV of the cut's depth along the bar. Every file is
// written atomically.

namespace Tune {

// The CSV text: a header line, then one line per underside vertex (corners
// included) from the left end: its position from the left end, its x in the
// profile, the depth cut there (above the bottom corners) and the bar's
// height left there, in the design's unit.
std::string DepthCsvText(const std::vector<Com::CVector2D>& outline, const CBottomParameters& parameters);

// Writes design (its outline the tuned profile) to out_file, then its SVG,
// DXF and CSV beside it (CompanionFile). False with error at the first file
// that could not be written; written lists the files that were.
bool WriteTunedFiles(const std::string& out_file, const Design::BarDesign& design, const CBottomParameters& parameters,
                     std::vector<std::string>& written, std::string& error);

}  // namespace Tune

#endif
