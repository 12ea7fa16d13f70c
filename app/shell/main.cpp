#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/Version.h"
#include "app/shell/Shell.h"
#include "fem/field/FieldExceptions.h"

// --version answers before the shell's globals are made: the analysis object
// prints its construction line when it is made, before main, and that line has
// no place in the answer. glibc passes the program's arguments to start-up
// functions, and priority 101 runs this one before every static constructor.
__attribute__((constructor(101))) static void AnswerVersionBeforeGlobals(int argc, char** argv, char**) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tarnwick %s\n", kTarnwickVersion);
    std::exit(0);
  }
}

int main(int argc, char** argv) {
  // Progress lines go out as they are written, also into a pipe or file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return Fem::Field::RunReportingFieldExceptions("tarnwick", [&] { RunShell(argc, argv); return 0; }, std::cerr);
}
