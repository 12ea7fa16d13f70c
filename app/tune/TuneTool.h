#ifndef TARNWICK_APP_TUNE_TUNETOOL_H
#define TARNWICK_APP_TUNE_TUNETOOL_H

#include <ostream>
#include <string>
#include <vector>

// tarnwick-tune: cuts a side profile's underside until its partials sound a
// target note and ratios (TuneOptions.h for the command line). The report
// goes to out, progress and the one-line failures to err.

namespace Tune {

enum ETuneExit {
  EXIT_TUNED = 0,
  EXIT_NOT_TUNED = 1,     // not reachable within the bounds (best written), out of time, a solve or file failed
  EXIT_BAD_ARGUMENTS = 2  // the command line or the design
};

ETuneExit RunTuneTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Tune

#endif
