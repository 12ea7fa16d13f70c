#ifndef TARNWICK_APP_SOLVE_MATRIXEXPORT_H
#define TARNWICK_APP_SOLVE_MATRIXEXPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "app/solve/SolidExport.h"

// The matrices and the mesh as files that other solvers read: MatrixMarket
// coordinate real symmetric matrices (lower triangle, 1-based) and plain node and
// tetrahedron lists (0-based). Values round-trip (17 significant digits).

namespace Solve {

// The symmetric matrix of order n given by `entries` (entries above the diagonal
// are dropped, repeated positions summed), column by column, rows ascending.
void WriteMatrixMarketSymmetric(std::ostream& out, long n, std::vector<Solid::MatrixEntry> entries);

// "x y z" per node; "a b c d" per tetrahedron.
void WriteNodeList(std::ostream& out, const Solid::SolidMesh& mesh);
void WriteTetList(std::ostream& out, const Solid::SolidMesh& mesh);

// The four files the matrix export writes into a directory, in that order.
const std::vector<std::string>& MatrixExportFileNames();

// K.mtx (the stiffness), M.mtx (the diagonal mass), nodes.txt and tets.txt
// staged for the existing directory dir. False, with error naming the file, on
// the first that cannot be written (those staged stay with files, to be
// discarded).
bool StageMatrices(CStagedFiles& files, const std::string& dir, const Solid::SolidMesh& mesh,
                   const Solid::SolidMatrices& matrices, std::string& error);

// The four files, all or none, into dir. False, with error naming the file, on
// the first that cannot be written; then dir is as it was.
bool ExportMatrices(const std::string& dir, const Solid::SolidMesh& mesh, const Solid::SolidMatrices& matrices,
                    std::string& error);

}  // namespace Solve

#endif
