/*
 * Reads the command line of tarnwick-tune and supplies its usage text and the names of its
 * companion files. ParseTuneOptions walks the arguments once, filling a local copy that replaces
 * the caller's options only when everything has passed. It uses ParseRatios and TargetFrequency to
 * check the two values with a syntax of their own. Failures return false with a message that names
 * the option or argument at fault.
 */
#include "app/tune/TuneOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tuning/NoteFrequency.h"
#include "tuning/NumberText.h"
#include "tuning/PartialTargets.h"

namespace Tune {

namespace {

// The length test comes first: without it the unsigned subtraction would wrap for a text shorter
// than the suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Cuts the text at its colons: "1:4:10" gives 1, 4 and 10. The parts are collected apart and
// copied to ratios only after CheckTargetRatios accepts the whole list, so a failure leaves the
// caller's values alone.
bool ParseRatios(const std::string& text, std::vector<double>& ratios, std::string& error) {
  std::vector<double> read;
  std::size_t at = 0;
  for (;;) {
    const std::size_t colon = text.find(':', at);
    const std::string part = text.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    double value = 0.0;
    if (!Tuning::ParsePositive(part, value)) {
      error = "--ratios " + text + ": expected ratios such as 1:4:10";
      return false;
    }
    read.push_back(value);
    if (colon == std::string::npos) break;
    // After a final colon this equals the text's length, which substr still accepts. The next part
    // is then empty and goes through the same number check.
    at = colon + 1;
  }
  std::string reason;
  if (!Tuning::CheckTargetRatios(read, reason)) {
    error = "--ratios " + text + ": " + reason;
    return false;
  }
  ratios = read;
  return true;
}

// The text is tried as a note first and as a plain number second, so "Bb4" depends on a4 while
// "233.1" is taken as hertz and ignores it.
bool TargetFrequency(const std::string& text, double a4, double& hertz, std::string& error) {
  int semitones = 0;
  if (Tuning::ParseNoteName(text, semitones)) {
    hertz = Tuning::NoteFrequency(semitones, a4);
    return true;
  }
  if (Tuning::ParsePositive(text, hertz)) return true;
  error = "--target " + text + ": expected a note (C#3, Bb4) or a frequency in hertz";
  return false;
}

bool ParseTuneOptions(const std::vector<std::string>& args, TuneOptions& options, std::string& error) {
  TuneOptions read;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      read.help = true;
      continue;
    }
    if (arg == "--version") {
      read.version = true;
      continue;
    }
    if (arg == "--fine") {
      read.fine = true;
      continue;
    }
    if (arg == "--check-fine") {
      read.check_fine = true;
      continue;
    }
    if (arg == "--cold-starts") {
      read.warm_starts = false;
      continue;
    }
    if (arg == "--symmetric" || arg == "--no-symmetric") {
      read.symmetric = arg == "--symmetric";
      continue;
    }
    // A lone "-" is too short to count as an option and falls through to the design file.
    if (arg.size() > 1 && arg[0] == '-') {
      // A name added here needs its own branch below, because the last branches treat whatever is
      // left as --out.
      const bool takes_value = arg == "--target" || arg == "--ratios" || arg == "--min-thickness" ||
                               arg == "--max-depth" || arg == "--a4" || arg == "--max-seconds" || arg == "--out";
      if (!takes_value) {
        error = "unknown option " + arg + " (see --help)";
        return false;
      }
      if (i + 1 >= args.size()) {
        error = arg + ": missing value";
        return false;
      }
      // Steps past the value so that the loop does not read it as an argument. A leading dash is
      // not looked at: "--out --fine" names a file "--fine" and does not switch on the fine mesh.
      const std::string& value = args[++i];
      const auto positive = [&](double& target) {
        if (Tuning::ParsePositive(value, target)) return true;
        error = arg + " " + value + ": expected a positive number";
        return false;
      };
      // Only stored here; the text is checked after the loop, so when the option is repeated just
      // the last value has to be valid.
      if (arg == "--target") {
        read.target = value;
        read.target_given = true;
      } else if (arg == "--ratios") {
        if (!ParseRatios(value, read.ratios, error)) return false;
      } else if (arg == "--min-thickness") {
        if (!positive(read.min_thickness)) return false;
      } else if (arg == "--max-depth") {
        if (!positive(read.max_depth)) return false;
      } else if (arg == "--a4") {
        if (!positive(read.a4)) return false;
        read.a4_given = true;
      } else if (arg == "--max-seconds") {
        if (!positive(read.max_seconds)) return false;
      } else if (value.empty()) {
        error = "--out: empty file name";
        return false;
      } else {
        read.out_file = value;
      }
      continue;
    }
    if (!read.design_file.empty()) {
      error = "one design at a time: " + read.design_file + " and " + arg;
      return false;
    }
    read.design_file = arg;
  }
  // Help and version need no target, so asking for either lifts this requirement.
  if (!read.help && !read.version && !read.target_given) {
    error = "--target NOTE|HZ is required (see --help)";
    return false;
  }
  if (read.fine && read.check_fine) {
    error = "--fine and --check-fine: give one (--fine's error bars compare it with the profile mesh)";
    return false;
  }
  if (read.target_given && !read.help && !read.version) {
    // The result is dropped: this call only tests the text, so that a bad target fails while the
    // arguments are read. The options keep the target as text.
    double hertz = 0.0;
    if (!TargetFrequency(read.target, read.a4, hertz, error)) return false;
  }
  options = read;
  return true;
}

// The longer ending is tested first, since a name with it also ends in ".json":
// "bar.tarnwick.json" with ".svg" gives "bar.svg", not "bar.tarnwick.svg". A name with neither
// ending is kept whole, so "bar" gives "bar.svg". The numbers 14 and 5 are the lengths of the two
// endings.
std::string CompanionFile(const std::string& out_file, const std::string& suffix) {
  std::string base = out_file;
  if (EndsWith(base, ".tarnwick.json"))
    base.resize(base.size() - 14);
  else if (EndsWith(base, ".json"))
    base.resize(base.size() - 5);
  return base + suffix;
}

// One string literal, valid for the whole run and not to be freed. The defaults it quotes are
// plain text, so a change to a default elsewhere has to be repeated here.
const char* TuneUsage() {
  return "usage: tarnwick-tune [DESIGN] --target NOTE|HZ [options]\n"
         "Cuts the underside of a side profile (a design of \"mode\" \"profile\", or the\n"
         "initial 400 x 20 profile of width 50) until its first partial sounds the\n"
         "target and the next ones the target ratios: the heights of the bottom\n"
         "vertices are fitted by damped Gauss-Newton on the partials' sensitivities.\n"
         "  --target NOTE|HZ     the first partial: a note (C#3, Bb4) or hertz\n"
         "  --ratios 1:4:10      target ratios of the partials (default the design's,\n"
         "                       else 1:4:10); tolerances 0.5 cent for f1, 3 cents\n"
         "                       for each ratio\n"
         "  --min-thickness T    the bar left at least T thick (default a tenth of\n"
         "                       its height at the middle)\n"
         "  --max-depth D        no cut deeper than D (default: no limit)\n"
         "  --symmetric          move each bottom vertex with its mirror (default)\n"
         "  --no-symmetric       move every bottom vertex on its own\n"
         "  --a4 HZ              pitch of A4 for note targets (default the design's, 440)\n"
         "  --max-seconds S      give up after S seconds with the best so far (300)\n"
         "  --out FILE           the tuned design (default tuned.tarnwick.json), with\n"
         "                       FILE's .svg, .dxf and .csv (depth along the bar) beside it\n"
         "  --fine               once reached on the profile mesh, go on fitting on a\n"
         "                       mesh of half the element and layer lengths (slower)\n"
         "  --check-fine         solve the result again on a mesh of half the element\n"
         "                       and layer lengths and report it beside the error bars\n"
         "  --cold-starts        solve every point from a pseudo-random start, not from\n"
         "                       the last point's modes (slower; the same result to\n"
         "                       the solves' tolerance)\n"
         "Progress goes to standard error, the report to standard output.\n"
         "Exit 0: tuned within the tolerances; 1: not reachable within the bounds (the\n"
         "best profile written) or a solve or file failed; 2: bad arguments or design.\n";
}

}  // namespace Tune
