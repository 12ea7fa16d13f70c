#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/Version.h"
#include "app/shell/DesignWindow.h"
#include "app/shell/Shell.h"
#include "app/shell/ShellOptions.h"
#include "fem/field/FieldExceptions.h"
#include "linsys/CholmodLibrary.h"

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
  ShellOptions options;
  std::string error;
  if (!ParseShellOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
    return 2;
  }
  // The exact factor (the accuracy and profile modes, and the linear elements
  // by default) needs the sparse Cholesky library, loaded on first use: once
  // here, so that a missing one is a clear message rather than a window
  // without a pitch.
  std::string reason;
  if (!LsSol::LoadCholmodLibrary(&reason)) {
    std::fprintf(stderr, "tarnwick: cannot load the sparse Cholesky library: %s\n", reason.c_str());
    return 1;
  }
  // The printed lines go to the log file instead, when one is given.
  if (!options.log_file.empty() && std::freopen(options.log_file.c_str(), "w", stdout) == nullptr) {
    std::fprintf(stderr, "tarnwick: cannot write the log file %s\n", options.log_file.c_str());
    return 1;
  }
  // Progress lines go out as they are written, also into a pipe or file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  PrepareStartDesign(options);
  std::vector<char*> toolkit_argv;
  for (std::string& arg : options.toolkit_args) toolkit_argv.push_back(&arg[0]);
  toolkit_argv.push_back(nullptr);
  int toolkit_argc = static_cast<int>(options.toolkit_args.size());
  return Fem::Field::RunReportingFieldExceptions(
      "tarnwick",
      [&] {
        RunShell(toolkit_argc, toolkit_argv.data());
        return 0;
      },
      std::cerr);
}
