#ifndef TARNWICK_APP_SOLVE_SOLVETOOL_H
#define TARNWICK_APP_SOLVE_SOLVETOOL_H

#include <ostream>
#include <string>
#include <vector>

// tarnwick-solve as a function: the command line in, the report on `out`, one
// message line on `err` when something is wrong, the exit status back. The
// numeric libraries' progress lines (written to std::cout) are kept out of the
// report: std::cout is silenced while the pipeline runs.

namespace Solve {

enum ExitStatus : int {
  EXIT_OK = 0,
  EXIT_SOLVE_FAILED = 1,  // empty mesh, no convergence, out of time, an output that cannot be written
  EXIT_BAD_INPUT = 2,     // the command line or the outline
  // 3: an internal error stopped it (Fem::Field::kFieldExceptionExitStatus,
  // reported by solve_main's edge).
};

// Runs the tool on the arguments after the program name. Writes nothing to out
// unless the solve succeeded, and exactly one line to err when the status is not
// EXIT_OK; the status is EXIT_OK only when the whole report reached out (it is
// flushed and checked) and every export was written. On success err gets one
// line "tarnwick-solve: note: ..." per point merged out of the bar's file.
// With --set the table goes to out once every bar was tried (also when some
// failed: EXIT_SOLVE_FAILED), and, when err_is_terminal, a progress line that
// rewrites itself goes to err while the bars are solved.
ExitStatus RunSolveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                        bool err_is_terminal = false);

}  // namespace Solve

#endif
