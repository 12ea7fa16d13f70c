/*
 * Writes a solid's stiffness, mass and mesh as text for other solvers. The writers only produce
 * text on a stream; StageMatrices binds each one to a file name and hands it to a CStagedFiles,
 * and ExportMatrices adds the commit that makes the files appear under their names. A caller with
 * further files to write can stage these among them and commit once.
 */
#include "app/solve/MatrixExport.h"

#include <algorithm>
#include <cstdio>

namespace Solve {

namespace {

std::string Number(double value) {
  // The longest %.17g text is 24 characters (sign, 17 digits, point, e, exponent sign, three
  // exponent digits), so 32 leaves room for the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

void WriteMatrixMarketSymmetric(std::ostream& out, long n, std::vector<Solid::MatrixEntry> entries) {
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const Solid::MatrixEntry& e) { return e.row < e.col; }),
                entries.end());
  // Sorting puts repeated positions side by side, which the merge below relies on: it compares an
  // entry only with the last one kept.
  std::sort(entries.begin(), entries.end(), [](const Solid::MatrixEntry& a, const Solid::MatrixEntry& b) {
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  });
  // Merged before anything is written, because the size line states the entry count. Zero-based
  // entries (1,0,2.0), (0,1,2.0) and (1,0,0.5) leave a single line, "2 1 2.5".
  std::vector<Solid::MatrixEntry> merged;
  for (const Solid::MatrixEntry& e : entries) {
    if (!merged.empty() && merged.back().row == e.row && merged.back().col == e.col)
      merged.back().value += e.value;
    else
      merged.push_back(e);
  }
  out << "%%MatrixMarket matrix coordinate real symmetric\n";
  out << n << " " << n << " " << merged.size() << "\n";
  for (const Solid::MatrixEntry& e : merged) out << e.row + 1 << " " << e.col + 1 << " " << Number(e.value) << "\n";
}

void WriteNodeList(std::ostream& out, const Solid::SolidMesh& mesh) {
  for (long i = 0; i < mesh.NodeCount(); ++i)
    out << Number(mesh.coords[3 * i]) << " " << Number(mesh.coords[3 * i + 1]) << " " << Number(mesh.coords[3 * i + 2])
        << "\n";
}

void WriteTetList(std::ostream& out, const Solid::SolidMesh& mesh) {
  for (long t = 0; t < mesh.TetCount(); ++t)
    out << mesh.tets[4 * t] << " " << mesh.tets[4 * t + 1] << " " << mesh.tets[4 * t + 2] << " " << mesh.tets[4 * t + 3]
        << "\n";
}

const std::vector<std::string>& MatrixExportFileNames() {
  static const std::vector<std::string> names = {"K.mtx", "M.mtx", "nodes.txt", "tets.txt"};
  return names;
}

bool StageMatrices(CStagedFiles& files, const std::string& dir, const Solid::SolidMesh& mesh,
                   const Solid::SolidMatrices& matrices, std::string& error) {
  // Each diagonal value becomes one entry, zeros included, so the mass goes through the same
  // writer as the stiffness.
  std::vector<Solid::MatrixEntry> mass;
  for (long i = 0; i < static_cast<long>(matrices.mass_diagonal.size()); ++i)
    mass.push_back({i, i, matrices.mass_diagonal[i]});
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  const std::vector<std::string>& names = MatrixExportFileNames();
  return files.Add(
             base + names[0],
             [&](std::ostream& out) { WriteMatrixMarketSymmetric(out, matrices.size, matrices.stiffness); }, error) &&
         files.Add(
             base + names[1], [&](std::ostream& out) { WriteMatrixMarketSymmetric(out, matrices.size, mass); },
             error) &&
         files.Add(
             base + names[2], [&](std::ostream& out) { WriteNodeList(out, mesh); }, error) &&
         files.Add(
             base + names[3], [&](std::ostream& out) { WriteTetList(out, mesh); }, error);
}

bool ExportMatrices(const std::string& dir, const Solid::SolidMesh& mesh, const Solid::SolidMatrices& matrices,
                    std::string& error) {
  CStagedFiles files;
  return StageMatrices(files, dir, mesh, matrices, error) && files.Commit(error);
}

}  // namespace Solve
