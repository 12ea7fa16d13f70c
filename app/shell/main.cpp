#include <cstdio>
#include <iostream>

#include "app/shell/Shell.h"
#include "fem/field/FieldExceptions.h"

int main(int argc, char** argv) {
  // Progress lines go out as they are written, also into a pipe or file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return Fem::Field::RunReportingFieldExceptions("tarnwick", [&] { RunShell(argc, argv); return 0; }, std::cerr);
}
