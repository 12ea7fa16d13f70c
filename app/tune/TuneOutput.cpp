/*
 * Puts a tuned profile on disk as a design file, two drawings and a table of the cut.
 * WriteTunedFiles derives the companion names from the design file's name and stops at the first
 * failure, while DepthCsvText builds the table in memory from the underside's vertex indices.
 */
#include "app/tune/TuneOutput.h"

#include <cstdio>

#include "app/tune/TuneOptions.h"
#include "design/DxfDrawing.h"
#include "design/FileText.h"
#include "design/SvgDrawing.h"

namespace Tune {

std::string DepthCsvText(const std::vector<Com::CVector2D>& outline, const CBottomParameters& parameters) {
  std::string text = "position,x,depth,height\n";
  if (parameters.bottom.empty()) return text;
  const double left = outline[static_cast<std::size_t>(parameters.bottom.front())].x;
  for (int index : parameters.bottom) {
    // The indices in parameters.bottom must belong to this outline. With base_y 0, a vertex at y
    // 12 under a top at y 20 gives depth 12 and height 8.
    const Com::CVector2D& p = outline[static_cast<std::size_t>(index)];
    char line[160];
    std::snprintf(line, sizeof line, "%.6g,%.6g,%.6g,%.6g\n", p.x - left, p.x, p.y - parameters.base_y,
                  TopAt(outline, parameters, p.x) - p.y);
    text += line;
  }
  return text;
}

bool WriteTunedFiles(const std::string& out_file, const Design::BarDesign& design, const CBottomParameters& parameters,
                     std::vector<std::string>& written, std::string& error) {
  written.clear();
  if (!Design::WriteDesignFile(out_file, design, error)) return false;
  // A name is added after its write succeeded, so on failure the list holds just the finished
  // files.
  written.push_back(out_file);
  const std::string svg = CompanionFile(out_file, ".svg");
  if (!Design::WriteSvgFile(svg, design.outline, design.units.length_unit, design.name, error)) return false;
  written.push_back(svg);
  const std::string dxf = CompanionFile(out_file, ".dxf");
  if (!Design::WriteDxfFile(dxf, design.outline, design.units.length_unit, error)) return false;
  written.push_back(dxf);
  const std::string csv = CompanionFile(out_file, ".csv");
  if (!Design::ReplaceFileText(csv, DepthCsvText(design.outline, parameters), false, error)) return false;
  written.push_back(csv);
  return true;
}

}  // namespace Tune
