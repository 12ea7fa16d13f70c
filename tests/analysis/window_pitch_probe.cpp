// window_pitch_probe [OUTLINE_FILE]: the window's analysis driven through a fixed
// sequence of builds, drags and idle passes, printing the frequency after every
// step with all its digits ("%.17g"). Two runs of it on two versions of the code
// show whether a change altered any number the window computes. The sequence,
// once with the program's linear elements and once in the accuracy mode:
//   initial  the initial bar after BuildInitialModel, then idle passes;
//   waisted  the outline of OUTLINE_FILE (by default the waisted bar), then
//            idle passes;
//   widen    the vertex at (15, 0) dragged by (+5, 0) in small pointer steps
//            (the mesh only moves), one idle pass each, then the release and
//            idle passes;
//   fold     the vertex at (15, 0) dragged in to (-9, 60) (the mesh flips edges:
//            new connectivity and pattern on the way), then the release and idle
//            passes;
//   shift    the whole outline shifted by (12, -30), then the release and idle
//            passes.
// Exit status 1 when the outline file cannot be read or the CAD refuses it.
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "tests/analysis/AnalysisDriver.h"
#include "tests/support/SilenceStdout.h"
#include "tuning/OutlineReader.h"

namespace {

constexpr int kSettlePasses = 10;

void Print(const char* what, int index, const CAnalysisResponsive_SolidEigen3DExt& analysis) {
  std::printf("%s %d %.17g\n", what, index, analysis.Frequency());
}

void IdlePasses(const char* what, int count, CAnalysisResponsive_SolidEigen3DExt& analysis) {
  for (int pass = 1; pass <= count; ++pass) {
    AnalysisDriver::IdlePass(analysis);
    Print(what, pass, analysis);
  }
}

// Drags CAD element (kind, id) with the pointer from `from` to `to` in nsteps
// steps with one idle pass after each, then releases it and runs idle passes.
void DragAndRelease(const char* what, CAnalysisResponsive_SolidEigen3DExt& analysis, Cad::CadElemKind kind, unsigned id,
                    const Com::CVector2D& from, const Com::CVector2D& to, int nsteps) {
  Com::CVector2D previous = from;
  for (int step = 1; step <= nsteps; ++step) {
    const double t = static_cast<double>(step) / nsteps;
    const Com::CVector2D current(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y));
    const bool is_moved = analysis.MovePicked(kind, id, previous, current, -1.0);
    const bool is_flipped = analysis.is_mesh_remeshed;
    AnalysisDriver::IdlePass(analysis);
    std::printf("%s-drag %d %.17g%s%s\n", what, step, analysis.Frequency(), is_moved ? "" : " refused",
                is_flipped ? " flipped" : "");
    previous = current;
  }
  analysis.RequestRemesh();
  IdlePasses((std::string(what) + "-release").c_str(), kSettlePasses + 5, analysis);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : TARNWICK_WAISTED_BAR_FILE;
  std::vector<Tuning::OutlinePoint> read;
  std::string error;
  if (!Tuning::ReadOutlineFile(file, read, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<Com::CVector2D> waisted;
  for (const Tuning::OutlinePoint& point : read) waisted.push_back(point.position);

  for (const bool accuracy : {false, true}) {
    std::printf("# %s\n", accuracy ? "accuracy mode" : "linear elements");
    std::fflush(stdout);
    TestSupport::CSilenceStdout quiet;  // the analysis' progress lines
    CAnalysisResponsive_SolidEigen3DExt analysis;
    analysis.BuildInitialModel();
    analysis.SetAccurateSettle(false);  // the drag mesh alone: its pitch, digit for digit
    if (accuracy) analysis.SetAccuracyMode(true);
    Print("initial", 0, analysis);
    IdlePasses("initial", kSettlePasses, analysis);

    if (!AnalysisDriver::SetOutline(analysis, waisted)) {
      std::fprintf(stderr, "window_pitch_probe: %s is not a valid polygon\n", file.c_str());
      return 1;
    }
    Print("waisted", 0, analysis);
    IdlePasses("waisted", kSettlePasses, analysis);

    analysis.BuildInitialModel();
    Print("widen", 0, analysis);
    DragAndRelease("widen", analysis, Cad::CAD_VERTEX, AnalysisDriver::VertexAt(analysis, Com::CVector2D(15, 0)),
                   Com::CVector2D(15, 0), Com::CVector2D(20, 0), 20);

    analysis.BuildInitialModel();
    Print("fold", 0, analysis);
    DragAndRelease("fold", analysis, Cad::CAD_VERTEX, AnalysisDriver::VertexAt(analysis, Com::CVector2D(15, 0)),
                   Com::CVector2D(15, 0), Com::CVector2D(-9, 60), 40);

    analysis.BuildInitialModel();
    Print("shift", 0, analysis);
    DragAndRelease("shift", analysis, Cad::CAD_LOOP, *analysis.loop_ids.begin(), Com::CVector2D(0, 0),
                   Com::CVector2D(12, -30), 10);
    std::fflush(stdout);
  }
  return 0;
}
