// tarnwick-solve: the bar's lowest modes from the command line (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "app/solve/SolveTool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return Solve::RunSolveTool(args, std::cout, std::cerr);
}
