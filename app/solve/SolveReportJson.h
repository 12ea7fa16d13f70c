#ifndef TARNWICK_APP_SOLVE_SOLVEREPORTJSON_H
#define TARNWICK_APP_SOLVE_SOLVEREPORTJSON_H

#include <ostream>

#include <nlohmann/json_fwd.hpp>

#include "app/solve/SolveReport.h"

// The --json report built as a JSON value, so that names and numbers are
// escaped and formatted by the JSON library rather than by hand.

namespace Solve {

// The report's object:
//   {"units": "model"|"hz", "a4": A,
//    "target": {"note": "C5", "frequency": F, "cents": C},   (only with a target)
//    "mesh": {"points": N, "tetrahedra": N, "unknowns": N, "order": 1|2, "edge_nodes": N},
//    "modes": [{"index": 1, "frequency": F, "note": "G#5", "cents": C, "ratio": 1.0,
//               "type": "bending 1"}, ...],
//    "solver": {"name": S, "steps": N, "seconds": T},
//    "sensitivity": {"removed": 0.1, "direction": "inward normal",        (only with
//                    "vertices": [{"x": X, "y": Y, "normal": [NX, NY]}, ...],   sensitivities)
//                    "seconds": T}}
// With sensitivities each mode also has "removal_cents": [C, ...], one per
// vertex in the order of "vertices": the cents it moves when "removed" of
// material is taken off there (null where the mesh could not follow).
// and for a profile, before "mesh":
//    "profile": {"width": W, "preset": "marimba", "targets": [1, 4, 10],
//                "partials": [{"partial": 1, "mode": 1, "frequency": F, "note": N, "cents": C,
//                              "ratio": 1.0, "target_ratio": 1, "deviation_cents": D,
//                              "nodal_lines": 2}, ...],
//                "side_modes": [{"mode": 2, "type": "lateral 1", "frequency": F,
//                                "near_partial": 2 or null, "offset": 0.012 or null}, ...],
//                "flagged": true|false}
// The target's cents are mode 1's deviation from it. A number that is not
// finite, the note and cents of a mode without pitch, and the type of a mode
// without one, are null.
nlohmann::ordered_json ReportJsonValue(const SolveReport& report);

// That object on one line and a line end, numbers with 17 significant digits
// (they read back to the same doubles).
void WriteReportJson(std::ostream& out, const SolveReport& report);

}  // namespace Solve

#endif
