// expected_pitch [--accuracy] [--at-rest] [X0 Y0 X1 Y1 ...]: the pitch the program
// should show and sound for an outline, computed by the program's own analysis
// without a window, with linear elements or (--accuracy) in the accuracy mode.
// The outline is the polygon of the given points (counter-clockwise), or the
// initial bar without them. Prints "HZ KEY FREQUENCY": the settled frequency
// truncated to whole hertz as the shell sounds it, the key the keyboard lights,
// and the frequency itself (4 decimals; with --at-rest, idle passes go on until
// the analysis rests as the window's does, and all 17 digits of that pitch are
// printed). Exit status 1 when the outline is refused or has no pitch.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "tests/analysis/AnalysisDriver.h"
#include "tests/support/SilenceStdout.h"
#include "tuning/Semitone.h"

int main(int argc, char** argv) {
  int first = 1;
  const bool accuracy = argc > 1 && std::strcmp(argv[1], "--accuracy") == 0;
  if (accuracy) ++first;
  const bool at_rest = argc > first && std::strcmp(argv[first], "--at-rest") == 0;
  if (at_rest) ++first;
  if ((argc - first) % 2 != 0) {
    std::fprintf(stderr, "usage: expected_pitch [--accuracy] [--at-rest] [X0 Y0 X1 Y1 ...]\n");
    return 2;
  }
  std::vector<Com::CVector2D> outline;
  for (int i = first; i + 1 < argc; i += 2) outline.emplace_back(std::atof(argv[i]), std::atof(argv[i + 1]));

  double frequency = 0.0;
  {
    TestSupport::CSilenceStdout quiet;  // the analysis' progress lines
    CAnalysisResponsive_SolidEigen3DExt analysis;
    analysis.BuildInitialModel();
    if (accuracy) analysis.SetAccuracyMode(true);
    if (!outline.empty() && !AnalysisDriver::SetOutline(analysis, outline)) {
      std::fprintf(stderr, "expected_pitch: the outline is not a valid polygon\n");
      return 1;
    }
    AnalysisDriver::SettleFrequency(analysis);
    for (int pass = 0; at_rest && pass < 1000 && !analysis.IsAtRest(); ++pass) AnalysisDriver::IdlePass(analysis);
    frequency = analysis.Frequency();
  }
  if (!std::isfinite(frequency)) return 1;
  std::printf(at_rest ? "%.0f %d %.17g\n" : "%.0f %d %.4f\n", std::trunc(frequency), Tuning::SemitoneIndex(frequency),
              frequency);
  return 0;
}
