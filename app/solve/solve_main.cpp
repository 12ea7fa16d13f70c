// tarnwick-solve: the bar's lowest modes from the command line (see --help).
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/Version.h"
#include "app/solve/SolveTool.h"
#include "fem/field/FieldExceptions.h"

int main(int argc, char** argv) {
  // With standard output closed, the first file the tool opens would get its
  // descriptor and the report would land in an export.
  if (fcntl(1, F_GETFD) == -1) {
    std::cerr << "tarnwick-solve: standard output is closed: nowhere to write the report\n";
    return Solve::EXIT_SOLVE_FAILED;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "tarnwick-solve " << kTarnwickVersion << "\n";
    return 0;
  }
  const bool err_is_terminal = isatty(STDERR_FILENO) == 1;
  return Fem::Field::RunReportingFieldExceptions(
      "tarnwick-solve",
      [&] { return static_cast<int>(Solve::RunSolveTool(args, std::cout, std::cerr, err_is_terminal)); }, std::cerr);
}
