// tarnwick-solve: the bar's lowest modes from the command line (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "app/Version.h"
#include "app/solve/SolveTool.h"
#include "fem/field/FieldExceptions.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "tarnwick-solve " << kTarnwickVersion << "\n";
    return 0;
  }
  return Fem::Field::RunReportingFieldExceptions(
      "tarnwick-solve", [&] { return static_cast<int>(Solve::RunSolveTool(args, std::cout, std::cerr)); }, std::cerr);
}
