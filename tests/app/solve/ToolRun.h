#ifndef TARNWICK_TESTS_APP_SOLVE_TOOLRUN_H
#define TARNWICK_TESTS_APP_SOLVE_TOOLRUN_H

#include <string>
#include <vector>

// What the tool's tests share: a run of tarnwick-solve in-process and the
// files it reads and writes in the test's temporary directory.

namespace TestSupport {

// One run of the tool: its exit status and what it wrote to each stream.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs tarnwick-solve on args (the arguments after the program name).
ToolRun RunTool(const std::vector<std::string>& args);

// A file `name` in the test's temporary directory holding `text`; its path.
std::string WriteTempFile(const std::string& name, const std::string& text);

// The names in dir (not "." and ".."), sorted; none when it cannot be read.
std::vector<std::string> Files(const std::string& dir);

}  // namespace TestSupport

#endif
