#ifndef TARNWICK_APP_SHELL_SHELLOPTIONS_H
#define TARNWICK_APP_SHELL_SHELLOPTIONS_H

#include <string>
#include <vector>

// The window's own command-line options; everything else goes to the toolkit.
//   --a4 HZ     pitch reference of the readout's note names (default: the
//               design's, else 440)
//   --log FILE  the printed progress lines go to FILE instead of standard output
//   --solver S  preconditioner of the linear elements' solves: cholesky (the
//               default: the exact sparse factor) or ilu (the block ILU(2))
//   DESIGN      the bar to open: a design file, an SVG or DXF drawing, or an
//               outline text file (at most one)
// Each option takes its value as the next argument or after '=' (--a4=442). A
// word after a toolkit option is that option's value (-display :1), except
// after the toolkit's flags without one (-direct, -indirect, -iconic,
// -gldebug, -sync).

struct ShellOptions {
  double a4_hz = 440.0;
  bool is_a4_given = false;               // --a4 was given: it overrides the design's
  std::string design_file;                // empty: the initial bar
  std::string log_file;                   // empty: standard output
  bool is_ilu = false;                    // --solver ilu
  std::vector<std::string> toolkit_args;  // the program name first, then what is not ours
};

// Parses argv[0..argc). False, with error saying what is wrong (a missing
// value, an A4 that is not a frequency between 100 and 1000 Hz, an empty log
// file name, a solver other than cholesky or ilu, a second design); options
// are then undefined.
bool ParseShellOptions(int argc, const char* const* argv, ShellOptions& options, std::string& error);

#endif
