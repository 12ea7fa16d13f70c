// tarnwick-tune: cuts a side profile's underside to a target note and partial ratios (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "app/tune/TuneTool.h"
#include "fem/field/FieldExceptions.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return Fem::Field::RunReportingFieldExceptions(
      "tarnwick-tune", [&] { return static_cast<int>(Tune::RunTuneTool(args, std::cout, std::cerr)); }, std::cerr);
}
