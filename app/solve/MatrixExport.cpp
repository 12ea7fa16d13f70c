#include "app/solve/MatrixExport.h"

#include <algorithm>
#include <cstdio>

namespace Solve {

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

void WriteMatrixMarketSymmetric(std::ostream& out, long n, std::vector<Solid::MatrixEntry> entries) {
  entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Solid::MatrixEntry& e) { return e.row < e.col; }),
                entries.end());
  std::sort(entries.begin(), entries.end(), [](const Solid::MatrixEntry& a, const Solid::MatrixEntry& b) {
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  });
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

bool ExportMatrices(const std::string& dir, const Solid::SolidMesh& mesh, const Solid::SolidMatrices& matrices, std::string& error) {
  std::vector<Solid::MatrixEntry> mass;
  for (long i = 0; i < static_cast<long>(matrices.mass_diagonal.size()); ++i)
    mass.push_back({i, i, matrices.mass_diagonal[i]});
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  return WriteTextFile(
             base + "K.mtx", [&](std::ostream& out) { WriteMatrixMarketSymmetric(out, matrices.size, matrices.stiffness); },
             error) &&
         WriteTextFile(base + "M.mtx", [&](std::ostream& out) { WriteMatrixMarketSymmetric(out, matrices.size, mass); },
                       error) &&
         WriteTextFile(base + "nodes.txt", [&](std::ostream& out) { WriteNodeList(out, mesh); }, error) &&
         WriteTextFile(base + "tets.txt", [&](std::ostream& out) { WriteTetList(out, mesh); }, error);
}

}  // namespace Solve
