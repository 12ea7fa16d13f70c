#ifndef TARNWICK_APP_SOLVE_VTKEXPORT_H
#define TARNWICK_APP_SOLVE_VTKEXPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "app/solve/SolidExport.h"

// The solid and its mode shapes as a legacy VTK unstructured grid (ASCII): the
// nodes, the tetrahedra (cell type 10) and one point vector array per mode.

namespace Solve {

// Writes the grid; `title` (one line, at most 255 characters are kept) is the
// file's header line. Every shape has 3 values per node; names are used as
// given and must be single words.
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
