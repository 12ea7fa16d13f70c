#ifndef TARNWICK_APP_TUNE_TUNEOPTIONS_H
#define TARNWICK_APP_TUNE_TUNEOPTIONS_H

#include <string>
#include <vector>

// The command line of tarnwick-tune:
//   tarnwick-tune [DESIGN] --target NOTE|HZ [--ratios 1:4:10] [--min-thickness T]
//                 [--max-depth D] [--symmetric | --no-symmetric] [--a4 HZ]
//                 [--max-seconds S] [--out FILE] [--fine | --check-fine] [--cold-starts]

namespace Tune {

struct TuneOptions {
  std::string design_file;  // empty: the initial 400 x 20 profile, width 50
  std::string target;       // as given: a note name or a frequency in hertz
  bool target_given = false;
  std::vector<double> ratios;  // empty: the design's targets, else 1:4:10
  double min_thickness = 0.0;  // 0: a tenth of the bar's height at the middle
  double max_depth = 0.0;      // 0: no limit beyond min_thickness
  bool symmetric = true;
  double a4 = 440.0;
  bool a4_given = false;
  double max_seconds = 300.0;
  std::string out_file = "tuned.tarnwick.json";
  // Solve the tuned profile once more on a mesh of half the element and
  // layer lengths, independent of the fit's, and report it beside the bars.
  bool check_fine = false;
  // Once the targets are reached on the profile mesh, go on fitting on the
  // mesh of half the lengths (not with check_fine).
  bool fine = false;
  // Each point's mode iteration starts from the last point's modes; false
  // (--cold-starts): from the pseudo-random start, for comparisons.
  bool warm_starts = true;
  bool help = false;
  bool version = false;
};

// Reads args (after the program name). False with error, one line, for an
// unknown option, a missing or bad value, two designs, or no --target.
bool ParseTuneOptions(const std::vector<std::string>& args, TuneOptions& options, std::string& error);

// Reads "1:4:10" (two or three ratios, the first 1, rising). False otherwise.
bool ParseRatios(const std::string& text, std::vector<double>& ratios, std::string& error);

// The target in hertz: a note name at a4 ("C#3", "Bb4"), or a positive number.
// False with error for anything else.
bool TargetFrequency(const std::string& text, double a4, double& hertz, std::string& error);

// The text of --help.
const char* TuneUsage();

// The output's companions: FILE without ".tarnwick.json" (or ".json") plus suffix.
std::string CompanionFile(const std::string& out_file, const std::string& suffix);

}  // namespace Tune

#endif
