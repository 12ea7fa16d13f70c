// expected_pitch: prints the frequency (Hz, truncated as the shell sounds it)
// and the key the program should show after start-up, "HZ KEY", by building
// the same analysis the shell drives. The desktop tests compare what the
// window shows and the speaker plays against it.
#include <cmath>
#include <cstdio>

#include "app/Semitone.h"
#include "app/ShellGlobals.h"

int main() {
  ShellAnalysis analysis;
  analysis.BuildInitialModel();
  const double frequency = analysis.frequency;
  std::printf("%.0f %d\n", std::isfinite(frequency) ? std::trunc(frequency) : 0.0, SemitoneIndex(frequency));
  return 0;
}
