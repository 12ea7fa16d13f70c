#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/DataPath.h"

namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "P3\n1 1\n255\n0 0 0\n";
}

// A scratch prefix laid out as an installation: PREFIX/<bindir>/tarnwick and
// PREFIX/<datadir>/tarnwick/, the folders the build installs to (named here as
// the build configured them, so the test checks the relative path between them).
class DataPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "data_path_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    prefix = pattern;
    program = prefix / TARNWICK_TEST_BINDIR / "tarnwick";
    installed_data = prefix / TARNWICK_TEST_DATADIR / "tarnwick";
    Touch(program);
    fs::create_directories(installed_data);
  }
  void TearDown() override { fs::remove_all(prefix); }

  fs::path prefix, program, installed_data;
};

}  // namespace

TEST_F(DataPathTest, BesideTheProgramFirstThenTheInstalledDataFolder) {
  const fs::path beside = program.parent_path() / "cancel.ppm";
  const fs::path installed = installed_data / "cancel.ppm";
  struct Case {
    const char* what;
    bool beside_file, beside_is_folder, installed_file;
    fs::path expected;
  };
  const Case cases[] = {
      {"nowhere", false, false, false, {}},
      {"installed only", false, false, true, installed},
      {"beside only (the build tree)", true, false, false, beside},
      {"both: the copy beside the program wins", true, false, true, beside},
      {"a folder of that name beside is no file", false, true, true, installed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(beside);
    fs::remove_all(installed);
    if (c.beside_file) Touch(beside);
    if (c.beside_is_folder) fs::create_directories(beside);
    if (c.installed_file) Touch(installed);
    EXPECT_EQ(FindDataFileFrom(program.string(), "cancel.ppm"), c.expected.string());
  }
}

// The working directory is never searched: a program started from a folder
// holding a file of that name must not pick it up.
TEST_F(DataPathTest, IgnoresTheWorkingDirectoryAndUnknownPaths) {
  const fs::path elsewhere = prefix / "elsewhere";
  Touch(elsewhere / "cancel.ppm");
  const fs::path before = fs::current_path();
  fs::current_path(elsewhere);
  const std::string found = FindDataFileFrom(program.string(), "cancel.ppm");
  const std::string found_relative = FindDataFileFrom("tarnwick", "cancel.ppm");
  fs::current_path(before);
  EXPECT_EQ(found, "");
  EXPECT_EQ(found_relative, "");
  EXPECT_EQ(FindDataFileFrom("", "cancel.ppm"), "");
}

TEST(DataPath, ExecutablePathIsThisProgram) {
  const fs::path self = ExecutablePath();
  EXPECT_TRUE(self.is_absolute()) << self;
  EXPECT_EQ(self.filename(), "app_tests");
  EXPECT_TRUE(fs::is_regular_file(self)) << self;
}
