/*
 * Checks the text that the matrix and VTK writers produce, and the gathering of a block matrix
 * into the single entries such a matrix file is made from. The writers run on string streams,
 * where the output can be compared whole, and on files under the test's temporary directory, where
 * failures to write count as well. One small tetrahedron with a height of 0.1 serves as the mesh,
 * so the expected numbers show the 17 digits that bring a double back unchanged. The gathering is
 * tested in memory alone, by multiplying the entries with a vector and comparing with the block
 * matrix's own product.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/solid/MatrixGather.h"
#include "app/solve/MatrixExport.h"
#include "app/solve/VtkExport.h"
#include "matvec/DiaMat_Blk.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/app/solve/ToolRun.h"
#include "tests/support/ElasticityGrid.h"

namespace {

using TestSupport::Files;
using TestSupport::RunTool;
using TestSupport::ToolRun;

// One tetrahedron on the unit corner: four nodes, twelve unknowns.
Solid::SolidMesh UnitTet() {
  Solid::SolidMesh mesh;
  mesh.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0.1};
  mesh.tets = {0, 1, 2, 3};
  return mesh;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty text, so a missing export shows up as a failed
  // comparison.
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

TEST(MatrixExport, SymmetricLowerTriangleOneBasedColumnByColumn) {
  // Both triangles given, out of order, one position twice: the upper entries are
  // dropped and the repeated one summed.
  const std::vector<Solid::MatrixEntry> entries = {{2, 0, -1.5}, {0, 2, -1.5}, {0, 0, 4.0},    {1, 1, 0.1},
                                                   {2, 2, 3.0},  {2, 2, 1.0},  {1, 0, 1e-300}, {0, 1, 1e-300}};
  std::ostringstream out;
  // Eight entries become five lines: (0,2) and (0,1) lie above the diagonal and go, and 3 + 1 at
  // (2,2) merge into the 4 of the last line.
  Solve::WriteMatrixMarketSymmetric(out, 3, entries);
  EXPECT_EQ(out.str(),
            "%%MatrixMarket matrix coordinate real symmetric\n"
            "3 3 5\n"
            "1 1 4\n"
            "2 1 1e-300\n"
            "3 1 -1.5\n"
            "2 2 0.10000000000000001\n"
            "3 3 4\n");
}

TEST(MatrixExport, WritesTheFourFilesOrNamesTheOneItCannot) {
  const std::string dir = testing::TempDir();
  Solid::SolidMatrices matrices;
  matrices.size = 12;
  matrices.stiffness = {{0, 0, 2.0}, {5, 3, -1.0}};
  matrices.mass_diagonal.assign(12, 1.0 / 24.0);
  std::string error;
  ASSERT_TRUE(Solve::ExportMatrices(dir, UnitTet(), matrices, error)) << error;
  EXPECT_EQ(ReadFile(dir + "K.mtx"), "%%MatrixMarket matrix coordinate real symmetric\n12 12 2\n1 1 2\n6 4 -1\n");
  const std::string mass = ReadFile(dir + "M.mtx");
  // The first 82 characters are the banner (48), the size line (9) and the first entry (25). The
  // 28 at the end are the last entry with the line break before it.
  EXPECT_EQ(mass.substr(0, 82),
            "%%MatrixMarket matrix coordinate real symmetric\n12 12 12\n1 1 0.041666666666666664\n");
  EXPECT_EQ(mass.substr(mass.size() - 28), "\n12 12 0.041666666666666664\n");
  EXPECT_EQ(ReadFile(dir + "nodes.txt"), "0 0 0\n1 0 0\n0 1 0\n0 0 0.10000000000000001\n");
  EXPECT_EQ(ReadFile(dir + "tets.txt"), "0 1 2 3\n");

  // No slash ends this path, yet the message has one before K.mtx, so the exporter has to put it
  // in itself.
  EXPECT_FALSE(Solve::ExportMatrices(dir + "no/such/dir", UnitTet(), matrices, error));
  EXPECT_EQ(error, "cannot write " + dir + "no/such/dir/K.mtx: No such file or directory");
}

// The second file cannot be written (a directory has its name): the first is
// not left behind, an older first file keeps its content, and no temporary
// stays.
TEST(MatrixExport, AFailedFileLeavesNothingNew) {
  const std::string dir = testing::TempDir() + "export_half/";
  mkdir(dir.c_str(), 0777);
  // M.mtx may be left as a directory or as a file: one of the two calls removes it, and the other
  // then fails without harm.
  for (const std::string& name : Files(dir)) {  // from an earlier run
    std::remove((dir + name).c_str());
    rmdir((dir + name).c_str());
  }
  mkdir((dir + "M.mtx").c_str(), 0777);
  Solid::SolidMatrices matrices;
  matrices.size = 12;
  matrices.mass_diagonal.assign(12, 1.0);
  std::string error;
  EXPECT_FALSE(Solve::ExportMatrices(dir, UnitTet(), matrices, error));
  EXPECT_EQ(error, "cannot write " + dir + "M.mtx: Is a directory");
  EXPECT_EQ(Files(dir), std::vector<std::string>{"M.mtx"});

  // The temporary stream closes at the end of this statement, so the old content is in the file
  // before the export starts.
  std::ofstream(dir + "tets.txt") << "older\n";
  EXPECT_FALSE(Solve::ExportMatrices(dir, UnitTet(), matrices, error));
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"M.mtx", "tets.txt"}));
  EXPECT_EQ(ReadFile(dir + "tets.txt"), "older\n");

  // With the directory out of the way the same call succeeds, and now the older tets.txt is
  // replaced.
  rmdir((dir + "M.mtx").c_str());
  ASSERT_TRUE(Solve::ExportMatrices(dir, UnitTet(), matrices, error)) << error;
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"K.mtx", "M.mtx", "nodes.txt", "tets.txt"}));
  EXPECT_EQ(ReadFile(dir + "tets.txt"), "0 1 2 3\n");
}

TEST(VtkExport, LegacyUnstructuredGridWithOneVectorArrayPerMode) {
  const std::vector<Solid::ModeShape> shapes = {{"mode_1", std::vector<double>(12, 0.5), {}},
                                                {"mode_2", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}}};
  std::ostringstream out;
  // The line break in the title has to become a space: the legacy format gives the title one line,
  // and a second would stand where ASCII is expected.
  Solve::WriteVtkSolid(out, "two\nlines", UnitTet(), shapes);
  EXPECT_EQ(out.str(),
            "# vtk DataFile Version 3.0\n"
            "two lines\n"
            "ASCII\n"
            "DATASET UNSTRUCTURED_GRID\n"
            "POINTS 4 double\n"
            "0 0 0\n1 0 0\n0 1 0\n0 0 0.10000000000000001\n"
            "CELLS 1 5\n"
            "4 0 1 2 3\n"
            "CELL_TYPES 1\n"
            "10\n"
            "POINT_DATA 4\n"
            "VECTORS mode_1 double\n"
            "0.5 0.5 0.5\n0.5 0.5 0.5\n0.5 0.5 0.5\n0.5 0.5 0.5\n"
            "VECTORS mode_2 double\n"
            "1 2 3\n4 5 6\n7 8 9\n10 11 12\n");
  std::string error;
  EXPECT_FALSE(Solve::ExportVtk(testing::TempDir() + "no/such.vtk", "t", UnitTet(), shapes, error));
  EXPECT_EQ(error, "cannot write " + testing::TempDir() + "no/such.vtk: No such file or directory");
}

TEST(VtkExport, TenNodeTetrahedraListTheirEdgeNodesInVtkOrder) {
  // The edge nodes numbered against the edges' order (01 02 03 12 13 23 get
  // 5 4 3 2 1 0), so a node put on the wrong edge shows in the cell's list.
  Solid::SolidMesh mesh = UnitTet();
  mesh.tet_edges = {5, 4, 3, 2, 1, 0};
  // Each edge node is the midpoint of its edge: node 5 on edge 01 is (0.5, 0, 0), node 0 on edge
  // 23 is (0, 0.5, 0.05).
  mesh.edge_coords = {0, 0.5, 0.05, 0.5, 0, 0.05, 0.5, 0.5, 0, 0, 0, 0.05, 0, 0.5, 0, 0.5, 0, 0};
  std::vector<double> corners(12), edges(18);
  for (std::size_t i = 0; i < corners.size(); ++i) corners[i] = static_cast<double>(i);
  // Values from 100 up belong to edge nodes, so corner and edge data cannot be mistaken for each
  // other. Edge node 5 starts at 100 + 3 * 5 = 115, which the last line of the output must show.
  for (std::size_t i = 0; i < edges.size(); ++i) edges[i] = 100.0 + static_cast<double>(i);
  std::ostringstream out;
  Solve::WriteVtkSolid(out, "quadratic", mesh, {{"mode_1", corners, edges}});
  const std::string text = out.str();
  // VTK's edges 01 12 02 03 13 23 are the nodes 4 + (5 2 4 3 1 0).
  EXPECT_NE(text.find("POINTS 10 double\n0 0 0\n1 0 0\n0 1 0\n0 0 0.10000000000000001\n0 0.5 0.050000000000000003\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nCELLS 1 11\n10 0 1 2 3 9 6 8 7 5 4\nCELL_TYPES 1\n24\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nPOINT_DATA 10\nVECTORS mode_1 double\n0 1 2\n3 4 5\n6 7 8\n9 10 11\n100 101 102\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.substr(text.size() - 13), "\n115 116 117\n");
}

TEST(MatrixGather, EntriesReproduceTheBlockMatrixProduct) {
  // The blocks of the elasticity grid are dense, so a lost or misplaced entry
  // shows in the product.
  const MatVec::CMatDia_BlkCrs k = TestSupport::MakeElasticityGridMatrix(3);
  const int n = k.NBlkRow() * 3;
  MatVec::CDiaMat_Blk mass(k.NBlkRow(), 3);
  mass.SetZero();
  for (int b = 0; b < k.NBlkRow(); ++b) {
    // The 0.5 beside the diagonal must not reach the gathered mass. Only the diagonal counts:
    // block 2, component 1 gives 2 + 2 = 4 at index 3 * 2 + 1 = 7.
    const double block[9] = {1.0 + b, 0.5, 0.5, 0.5, 2.0 + b, 0.5, 0.5, 0.5, 3.0 + b};
    mass.AddBlock(b, 9, block);
  }
  const Solid::SolidMatrices matrices = Solid::GatherSolidMatrices(k, mass);
  ASSERT_EQ(matrices.size, n);

  MatVec::CVector_Blk x(k.NBlkRow(), 3), y(k.NBlkRow(), 3);
  for (int i = 0; i < n; ++i) x[i] = std::sin(0.3 * i + 1.0);
  y.SetZero();
  k.MultiplyAdd(1.0, x, 0.0, y);
  std::vector<double> from_entries(n, 0.0);
  // The entries are used as they stand, without mirroring, so the gathered stiffness has to hold
  // both triangles; it is the symmetric writer that drops the upper one.
  for (const Solid::MatrixEntry& e : matrices.stiffness) from_entries[e.row] += e.value * x[e.col];
  // The two products may add their terms in a different order, so rounding is allowed for,
  // relative to y and with a floor of 1e-12 where y is near zero.
  for (int i = 0; i < n; ++i) EXPECT_NEAR(from_entries[i], y[i], 1e-12 * (1.0 + std::fabs(y[i]))) << i;

  ASSERT_EQ(matrices.mass_diagonal.size(), static_cast<std::size_t>(n));
  for (int b = 0; b < k.NBlkRow(); ++b)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(matrices.mass_diagonal[3 * b + c], c + 1.0 + b) << b << " " << c;
}
