#ifndef TARNWICK_APP_SOLVE_CALIBRATIONBLANK_H
#define TARNWICK_APP_SOLVE_CALIBRATIONBLANK_H

#include <string>

#include "tuning/SolveUnits.h"

// A uniform test blank as a maker measured it, the input of
// tarnwick-solve --calibrate BLANK: one JSON object
//   {"unit": "mm", "length": 400, "width": 50, "thickness": 20,
//    "mass": 0.4, "preset": "hardwood", "sawing": "quarter",
//    "bending_1": 531.2, "torsion_1": 852.3, "bending_2": 1381.8}
// lengths in the unit ("mm" or "m"), the mass in kilograms, the frequencies
// in hertz as a tuner reads them. "bending_1" (the lowest bending mode, the
// bar's fundamental) is required; "torsion_1" and "bending_2" are optional.
// "preset" names the wood whose ratios the constants the frequencies do not
// determine keep (default "hardwood"), "sawing" how the blank was cut
// (default the preset's, quarter-sawn).

namespace Solve {

struct CalibrationBlank {
  Tuning::LengthUnit unit = Tuning::LengthUnit::kMillimetre;
  double length = 0.0;  // along the grain
  double width = 0.0;
  double thickness = 0.0;
  double mass = 0.0;  // kilograms
  std::string preset = "hardwood";
  Tuning::Sawing sawing = Tuning::Sawing::kQuarter;
  double bending_1 = 0.0;  // hertz; 0: not measured (bending_1 always is)
  double torsion_1 = 0.0;
  double bending_2 = 0.0;
};

// Reads file_name. False, blank untouched, with error "FILE: ..." naming the
// member that is missing or wrong (a length that is not positive, a width
// above the length, an unknown or isotropic preset, a frequency that is not
// positive, bending_2 not above bending_1).
bool ReadCalibrationBlank(const std::string& file_name, CalibrationBlank& blank, std::string& error);

// The blank's density in kg/m^3: mass over its volume.
double BlankDensity(const CalibrationBlank& blank);

}  // namespace Solve

#endif
