#include "app/solve/VtkExport.h"

#include <cstdio>

namespace Solve {

namespace {

void WriteTriples(std::ostream& out, const std::vector<double>& values) {
  char text[96];
  for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g\n", values[i], values[i + 1], values[i + 2]);
    out << text;
  }
}

}  // namespace

void WriteVtkSolid(std::ostream& out, const std::string& title, const Solid::SolidMesh& mesh,
                   const std::vector<Solid::ModeShape>& shapes) {
  std::string header = title.substr(0, 255);
  for (char& c : header)
    if (c == '\n' || c == '\r') c = ' ';
  out << "# vtk DataFile Version 3.0\n" << header << "\nASCII\nDATASET UNSTRUCTURED_GRID\n";
  out << "POINTS " << mesh.NodeCount() << " double\n";
  WriteTriples(out, mesh.coords);
  out << "CELLS " << mesh.TetCount() << " " << 5 * mesh.TetCount() << "\n";
  for (long t = 0; t < mesh.TetCount(); ++t)
    out << "4 " << mesh.tets[4 * t] << " " << mesh.tets[4 * t + 1] << " " << mesh.tets[4 * t + 2] << " "
        << mesh.tets[4 * t + 3] << "\n";
  out << "CELL_TYPES " << mesh.TetCount() << "\n";
  for (long t = 0; t < mesh.TetCount(); ++t) out << "10\n";
  if (shapes.empty()) return;
  out << "POINT_DATA " << mesh.NodeCount() << "\n";
  for (const Solid::ModeShape& shape : shapes) {
    out << "VECTORS " << shape.name << " double\n";
    WriteTriples(out, shape.displacement);
  }
}

bool StageVtk(CStagedFiles& files, const std::string& path, const std::string& title, const Solid::SolidMesh& mesh,
              const std::vector<Solid::ModeShape>& shapes, std::string& error) {
  return files.Add(
      path, [&](std::ostream& out) { WriteVtkSolid(out, title, mesh, shapes); }, error);
}

bool ExportVtk(const std::string& path, const std::string& title, const Solid::SolidMesh& mesh,
               const std::vector<Solid::ModeShape>& shapes, std::string& error) {
  return WriteTextFile(
      path, [&](std::ostream& out) { WriteVtkSolid(out, title, mesh, shapes); }, error);
}

}  // namespace Solve
