#ifndef TARNWICK_APP_SOLVE_CALIBRATIONRUN_H
#define TARNWICK_APP_SOLVE_CALIBRATIONRUN_H

#include <ostream>

#include "app/solve/BlankCalibration.h"
#include "app/solve/SolveOptions.h"
#include "app/solve/SolveTool.h"

// tarnwick-solve --calibrate BLANK: reads the blank (options.calibrate_file),
// fits its wood (CalibrateBlank) within options.max_seconds and prints the
// fitted material, the residual of each measured frequency in cents and the
// constants the data did not determine: as a table, or with options.json as
// one JSON object whose "material" member can be pasted into a design file.
// Exit status as the tool's: bad input (the blank file) 2, a fit or solve
// that failed or ran out of time 1, each with one line on err.

namespace Solve {

ExitStatus RunCalibrationTool(const SolveOptions& options, std::ostream& out, std::ostream& err);

// The report of a calibration, table and JSON.
void WriteCalibrationTable(std::ostream& out, const CalibrationBlank& blank, const std::string& blank_file,
                           const CalibrationResult& result);
void WriteCalibrationJson(std::ostream& out, const CalibrationBlank& blank, const std::string& blank_file,
                          const CalibrationResult& result);

}  // namespace Solve

#endif
