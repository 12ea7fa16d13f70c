/*
 * Runs the solve tool inside the test process with string streams in place of its output, and
 * handles the temporary files its tests use.
 */
#include "tests/app/solve/ToolRun.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/solve/SolveTool.h"

namespace TestSupport {

ToolRun RunTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = Solve::RunSolveTool(args, out, err);
  return {status, out.str(), err.str()};
}

std::string WriteTempFile(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  std::FILE* file = std::fopen(path.c_str(), "w");
  // A fatal assertion needs a function returning void, so this records the failure and the next
  // line leaves before the null file is used.
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return path;
  std::fputs(text.c_str(), file);
  std::fclose(file);
  return path;
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
    closedir(d);
  }
  // readdir gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace TestSupport
