// Writes every sample design as SVG and DXF into the folder given, beside
// NAME.points: the unit ("mm", "m" or "none") on the first line, then "x y" per
// point with 17 significant digits, for the independent readers to compare.
#include <cstdio>
#include <string>

#include "SampleDesigns.h"
#include "design/DxfDrawing.h"
#include "design/FileText.h"
#include "design/SvgDrawing.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_sample_drawings FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const SampleDesign& sample : SampleDesigns()) {
    const Design::BarDesign& design = sample.design;
    const std::string stem = folder + "/" + sample.name;
    const Tuning::LengthUnit unit = design.units.length_unit;
    std::string points = unit == Tuning::LengthUnit::kMillimetre ? "mm\n"
                         : unit == Tuning::LengthUnit::kMetre    ? "m\n"
                                                                 : "none\n";
    for (const Com::CVector2D& p : design.outline) {
      char line[80];
      std::snprintf(line, sizeof line, "%.17g %.17g\n", p.x, p.y);
      points += line;
    }
    std::string error;
    if (!Design::WriteSvgFile(stem + ".svg", design.outline, unit, design.name, error) ||
        !Design::WriteDxfFile(stem + ".dxf", design.outline, unit, error) ||
        !Design::ReplaceFileText(stem + ".points", points, false, error)) {
      std::fprintf(stderr, "write_sample_drawings: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
