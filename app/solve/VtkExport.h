#ifndef TARNWICK_APP_SOLVE_VTKEXPORT_H
#define TARNWICK_APP_SOLVE_VTKEXPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "app/solve/SolidExport.h"

// The solid and its mode shapes as a legacy VTK unstructured grid (ASCII): the
// nodes, the tetrahedra and one point vector array per mode. Linear
// tetrahedra are VTK's cell type 10 on the corner nodes; ten-node ones its
// quadratic tetrahedron (type 24), the edge nodes numbered after the corners
// and listed in VTK's node order.

namespace Solve {

// Writes the grid; `title` (one line, at most 255 characters are kept) is the
// file's header line. Every shape has 3 values per node (corner and edge
// nodes); names are used as given and must be single words.
void WriteVtkSolid(std::ostream& out, const std::string& title, const Solid::SolidMesh& mesh,
                   const std::vector<Solid::ModeShape>& shapes);

// WriteVtkSolid staged for the file path; false with error when it cannot be written.
bool StageVtk(CStagedFiles& files, const std::string& path, const std::string& title, const Solid::SolidMesh& mesh,
              const std::vector<Solid::ModeShape>& shapes, std::string& error);

// WriteVtkSolid into the file path, whole or not at all; false with error when
// it cannot be written.
bool ExportVtk(const std::string& path, const std::string& title, const Solid::SolidMesh& mesh,
               const std::vector<Solid::ModeShape>& shapes, std::string& error);

}  // namespace Solve

#endif
