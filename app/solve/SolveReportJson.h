#ifndef TARNWICK_APP_SOLVE_SOLVEREPORTJSON_H
#define TARNWICK_APP_SOLVE_SOLVEREPORTJSON_H

#include <ostream>

#include <nlohmann/json_fwd.hpp>

#include "app/solve/SolveReport.h"

// The --json report built as a JSON value, so that names and numbers are
// escaped and formatted by the JSON library rather than by hand.

namespace Solve {

// The report's object, members in the order WriteReportJson documents:
// units, a4, mesh, modes (index, frequency, note, cents, ratio, type),
// solver. A number that is not finite, the note and cents of a mode without
// pitch, and the type of a mode without one, are null.
nlohmann::ordered_json ReportJsonValue(const SolveReport& report);

// That object on one line and a line end, numbers with 17 significant digits:
// the same bytes as WriteReportJson.
void WriteReportJsonLine(std::ostream& out, const SolveReport& report);

}  // namespace Solve

#endif
