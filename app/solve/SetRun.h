#ifndef TARNWICK_APP_SOLVE_SETRUN_H
#define TARNWICK_APP_SOLVE_SETRUN_H

#include <ostream>
#include <string>
#include <vector>

#include "app/solve/SolveOptions.h"
#include "app/solve/SolveTool.h"
#include "design/BarSet.h"

// tarnwick-solve --set SET.csv: every bar of an instrument solved as one bar
// would be, on several threads, and one table of them all.

namespace Solve {

// What the table shows of one row.
struct SetTableRow {
  const Design::SetRow* row = nullptr;  // the set file's row (owned by the caller)
  Design::SetBarResult result;
  std::string target;  // the note the bar is tuned to (the row's, the command line's or the file's); empty: none
};

// The table as CSV: a header line
//   name,file,units,a4,target,target_frequency,target_cents,frequency_1,note_1,cents_1,...,error
// with `modes` mode columns, then one line per row: a solved bar's numbers in the
// shortest form that reads back to the same doubles, units "hz" or "model"; a
// bar that failed gives only its name, file and error. Fields holding a comma,
// a quote or blanks at their ends are quoted.
void WriteSetCsv(std::ostream& out, const std::vector<SetTableRow>& rows, int modes);

// The table as one JSON object on one line:
//   {"bars": [{"line": L, "name": N, "file": F, "solved": true, "units": "hz", "a4": A,
//    "target": {"note": "C5", "frequency": F, "cents": C} or null,
//    "modes": [{"index": 1, "frequency": F, "note": "C5", "cents": C}, ...],
//    "error": null or "one line"}, ...]}
// numbers in their shortest form.
void WriteSetJson(std::ostream& out, const std::vector<SetTableRow>& rows);

// Runs the set of options.set_file: each bar is read and solved as a single run
// of the tool with the same options would do it (its file's fields where the
// command line gives none), the row's thickness and target before both, on
// options.jobs threads (0: one per core), each solve on one thread, with the
// time limit per bar. The table goes to out (CSV, or JSON with options.json);
// with show_progress, err shows the bars done, the time elapsed and the time
// left while they run. Exit EXIT_BAD_INPUT for a set file that cannot be read,
// EXIT_SOLVE_FAILED (after the whole table) when a bar failed or the table could
// not be written, each with one line on err.
ExitStatus RunSetTool(const SolveOptions& options, std::ostream& out, std::ostream& err, bool show_progress);

}  // namespace Solve

#endif
