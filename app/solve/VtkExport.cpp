/*
 * Writes a tetrahedral mesh and its mode shapes in the legacy VTK text format. WriteVtkSolid does
 * the formatting for any stream; StageVtk and ExportVtk only wrap it for a staged file or a direct
 * one. Points, cells and vectors share one numbering, corners before edge nodes, so their order
 * must change together.
 */
#include "app/solve/VtkExport.h"

#include <cstdio>

namespace Solve {

namespace {

void WriteTriples(std::ostream& out, const std::vector<double>& values) {
  // A double at 17 digits takes at most 24 characters, so a line needs 76 with its separators and
  // end.
  char text[96];
  for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g\n", values[i], values[i + 1], values[i + 2]);
    out << text;
  }
}

// VTK's quadratic tetrahedron lists its edge nodes on the edges 01 12 02 03
// 13 23; these are their places among the mesh's edges 01 02 03 12 13 23.
constexpr int kVtkEdgeOrder[6] = {0, 3, 1, 2, 4, 5};

}  // namespace

void WriteVtkSolid(std::ostream& out, const std::string& title, const Solid::SolidMesh& mesh,
                   const std::vector<Solid::ModeShape>& shapes) {
  // The format gives the title exactly one line, so a line break inside it would shift the lines
  // that follow.
  std::string header = title.substr(0, 255);
  for (char& c : header)
    if (c == '\n' || c == '\r') c = ' ';
  const bool quadratic = mesh.HasEdgeNodes();
  const long points = mesh.NodeCount() + (quadratic ? mesh.EdgeNodeCount() : 0);
  const long cells = mesh.TetCount();
  out << "# vtk DataFile Version 3.0\n" << header << "\nASCII\nDATASET UNSTRUCTURED_GRID\n";
  out << "POINTS " << points << " double\n";
  WriteTriples(out, mesh.coords);
  if (quadratic) WriteTriples(out, mesh.edge_coords);
  const int cell_nodes = quadratic ? 10 : 4;
  // The second number counts all integers in the list, each cell's leading node count included:
  // 200 ten-node cells give 11 * 200 = 2200.
  out << "CELLS " << cells << " " << (cell_nodes + 1) * cells << "\n";
  for (long t = 0; t < cells; ++t) {
    out << cell_nodes;
    for (int a = 0; a < 4; ++a) out << " " << mesh.tets[4 * t + a];
    if (quadratic)
      for (int e : kVtkEdgeOrder) out << " " << mesh.NodeCount() + mesh.tet_edges[6 * t + e];
    out << "\n";
  }
  out << "CELL_TYPES " << cells << "\n";
  const char* type = quadratic ? "24\n" : "10\n";
  for (long t = 0; t < cells; ++t) out << type;
  if (shapes.empty()) return;
  out << "POINT_DATA " << points << "\n";
  for (const Solid::ModeShape& shape : shapes) {
    out << "VECTORS " << shape.name << " double\n";
    WriteTriples(out, shape.displacement);
    if (quadratic) WriteTriples(out, shape.edge_displacement);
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
