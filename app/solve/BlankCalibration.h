#ifndef TARNWICK_APP_SOLVE_BLANKCALIBRATION_H
#define TARNWICK_APP_SOLVE_BLANKCALIBRATION_H

#include <chrono>
#include <string>
#include <vector>

#include "app/solve/CalibrationBlank.h"
#include "app/solve/SolveOptions.h"
#include "tuning/SolveUnits.h"

// The wood of a test blank fitted to its measured frequencies. At fixed
// ratios between the constants every frequency is proportional to
// sqrt(E_L / rho), so the ratios are fitted first to the measured frequency
// ratios (bending 2 / bending 1, torsion 1 / bending 1) by Newton's method on
// whole solves of the blank, and E_L then follows exactly from bending 1:
//   bending 2 alone    the shear modulus in the plane of the length and the
//                      thickness (G_LR quarter-sawn, G_LT flat-sawn)
//   torsion 1 alone    both shear moduli of the length, their ratio kept
//   both               each of the two
// Everything else keeps the preset's ratio to E_L; the density is the blank's.

namespace Solve {

// One measured mode beside the fitted material's.
struct CalibratedMode {
  std::string name;  // "bending 1", "torsion 1", "bending 2"
  double measured = 0.0;
  double computed = 0.0;  // hertz, of the fitted material
  double cents = 0.0;     // computed above measured
};

struct CalibrationResult {
  Tuning::Material material;              // the fitted wood, calibrated_from the blank's file
  double density = 0.0;                   // kg/m^3, from the mass
  std::vector<CalibratedMode> modes;      // the measured ones, bending 1 first
  std::vector<std::string> fitted;        // "E_L", "G_LR", ...
  std::vector<std::string> undetermined;  // the constants kept at the preset's ratios
  std::string note;                       // how the undetermined ones were kept
  int solves = 0;                         // whole solves of the blank
  long unknowns = 0;                      // of each
  double seconds = 0.0;
  bool out_of_time = false;
};

// Fits the blank (read from blank_file) with the options' element order 2
// mesh settings (element length, layer length: not given, the order's default
// and half the thickness), stopping at deadline. False with error: a solve
// failed, a measured kind of mode is not among the blank's six lowest, or the
// fit did not settle within 12 steps (its residuals then say how far).
bool CalibrateBlank(const CalibrationBlank& blank, const std::string& blank_file, const SolveOptions& options,
                    std::chrono::steady_clock::time_point deadline, CalibrationResult& result, std::string& error);

}  // namespace Solve

#endif
