#ifndef TARNWICK_APP_SHELL_SHELLOPTIONS_H
#define TARNWICK_APP_SHELL_SHELLOPTIONS_H

#include <string>
#include <vector>

// The window's own command-line options; everything else goes to the toolkit.
//   --a4 HZ     pitch reference of the readout's note names (default 440)
//   --log FILE  the printed progress lines go to FILE instead of standard output
// Each takes its value as the next argument or after '=' (--a4=442).

struct ShellOptions {
  double a4_hz = 440.0;
  std::string log_file;                   // empty: standard output
  std::vector<std::string> toolkit_args;  // the program name first, then what is not ours
};

// Parses argv[0..argc). False, with error saying what is wrong (a missing
// value, an A4 that is not a frequency between 100 and 1000 Hz, an empty log
// file name); options are then undefined.
bool ParseShellOptions(int argc, const char* const* argv, ShellOptions& options, std::string& error);

#endif
