// The window's bar as a file: what it opens, where it saves and exports, and
// the hertz it shows.
#include "app/shell/DesignSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/ShellOptions.h"
#include "design/BarSource.h"
#include "design/FileText.h"

namespace {

std::string Stem(const char* what) { return testing::TempDir() + "design_session_" + what + std::to_string(getpid()); }

void Write(const std::string& file, const std::string& text) {
  std::string error;
  ASSERT_TRUE(Design::ReplaceFileText(file, text, false, error)) << error;
}

const std::vector<Com::CVector2D> kMoved = {{-15, -100}, {15, -100}, {15, -50}, {32.5, 0}, {15, 50},
                                            {15, 100},   {-15, 100}, {-15, 50}, {-15, 0},  {-15, -50}};

// A design file is saved back to itself, its other members (known and
// unknown) kept, the last version as *.bak; its drawings go beside it.
TEST(DesignSession, ADesignIsSavedBackAndExportedBesideItself) {
  const std::string file = Stem("open") + ".tarnwick.json";
  Write(file,
        "{\"format\": 1, \"unit\": \"mm\", \"material\": \"aluminium\", \"thickness\": 20, \"a4\": 442,"
        " \"workshop\": {\"bench\": 3}, \"outline\": [[0, 0], [30, 0], [30, 200], [0, 200]]}\n");
  DesignSession session;
  std::vector<std::string> notes;
  std::string error, message;
  ASSERT_TRUE(OpenDesignSource(file, session, notes, error)) << error;
  EXPECT_EQ(session.save_file, file);
  EXPECT_EQ(session.design.a4, 442.0);
  ASSERT_EQ(notes.size(), 1u);  // the thickness the window does not analyse
  EXPECT_NE(notes[0].find("thickness 20"), std::string::npos) << notes[0];

  ASSERT_TRUE(SaveDesign(session, kMoved, message)) << message;
  EXPECT_EQ(message, "saved 10 points to " + file);
  Design::BarDesign read;
  ASSERT_TRUE(Design::ReadDesignFile(file, read, error)) << error;
  ASSERT_EQ(read.outline.size(), kMoved.size());
  for (std::size_t i = 0; i < kMoved.size(); ++i) {
    EXPECT_EQ(read.outline[i].x, kMoved[i].x);
    EXPECT_EQ(read.outline[i].y, kMoved[i].y);
  }
  EXPECT_EQ(read.thickness, 20.0);
  EXPECT_EQ(read.material_preset, "aluminium");
  std::string text;
  ASSERT_TRUE(Design::ReadFileText(file, Design::kDesignMaxBytes, text, error)) << error;
  EXPECT_NE(text.find("\"bench\""), std::string::npos);
  ASSERT_TRUE(Design::ReadFileText(file + ".bak", Design::kDesignMaxBytes, text, error)) << error;
  EXPECT_NE(text.find("[30, 200]"), std::string::npos) << text;

  ASSERT_TRUE(ExportDrawings(session, kMoved, message)) << message;
  const std::string svg = Design::DrawingBeside(file, ".svg"), dxf = Design::DrawingBeside(file, ".dxf");
  EXPECT_EQ(message, "wrote " + svg + " and " + dxf);
  for (const std::string& drawing : {svg, dxf}) {
    SCOPED_TRACE(drawing);
    Design::BarDesign back;
    std::vector<Tuning::OutlinePoint> points;
    ASSERT_TRUE(Design::ReadBarSource(drawing, back, points, error)) << error;
    EXPECT_EQ(back.units.length_unit, Tuning::LengthUnit::kMillimetre);
    ASSERT_EQ(back.outline.size(), kMoved.size());
    for (std::size_t i = 0; i < kMoved.size(); ++i) EXPECT_NEAR(back.outline[i].x, kMoved[i].x, 1e-9);
    unlink(drawing.c_str());
  }
  for (const std::string& f : {file, file + ".bak"}) unlink(f.c_str());
}

// A profile design opened, the window switched to the plan mode and saved:
// the plan outline goes to the new plan file in the working folder and the
// profile file is left as it was; saved back in the profile mode it goes to
// the profile file again.
TEST(DesignSession, ShapesOfTheOtherModeNeverReplaceTheOpenedDesign) {
  const std::string folder = Stem("modes");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  const std::string file = "arch.tarnwick.json";
  const std::string profile_text =
      "{\"format\": 1, \"mode\": \"profile\", \"width\": 50,"
      " \"outline\": [[-200, 0], [200, 0], [200, 20], [-200, 20]]}\n";
  Write(file, profile_text);
  DesignSession session;
  std::vector<std::string> notes;
  std::string error, message, text;
  ASSERT_TRUE(OpenDesignSource(file, session, notes, error)) << error;
  ASSERT_TRUE(session.design.is_profile);

  session.design.is_profile = false;  // the window shows its plan outline
  ASSERT_TRUE(SaveDesign(session, kMoved, message)) << message;
  EXPECT_EQ(message, std::string("saved 10 points to ") + kNewDesignFile);
  ASSERT_TRUE(Design::ReadFileText(file, Design::kDesignMaxBytes, text, error)) << error;
  EXPECT_EQ(text, profile_text);
  EXPECT_NE(access((file + ".bak").c_str(), F_OK), 0);

  session.design.is_profile = true;
  const std::vector<Com::CVector2D> arch = {{-200, 0}, {0, 5}, {200, 0}, {200, 20}, {-200, 20}};
  ASSERT_TRUE(SaveDesign(session, arch, message)) << message;
  EXPECT_EQ(message, "saved 5 points to " + file);
  Design::BarDesign read;
  ASSERT_TRUE(Design::ReadDesignFile(file, read, error)) << error;
  EXPECT_TRUE(read.is_profile);
  EXPECT_EQ(read.outline.size(), arch.size());

  for (const std::string& f : {file, file + ".bak", std::string(kNewDesignFile)}) unlink(f.c_str());
  ASSERT_EQ(chdir(previous), 0);
  rmdir(folder.c_str());
}

// Other sources and failures: a drawing's unit without a material is dropped
// (the saved file must solve to what the window showed); a bad file leaves the
// session as it was; a save that cannot be written says so.
TEST(DesignSession, DrawingsOutlinesAndFailures) {
  const std::string svg = Stem("drawing") + ".svg";
  Write(svg,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30mm\" height=\"200mm\" viewBox=\"0 0 30 200\">"
        "<polygon points=\"0,0 30,0 30,200 0,200\"/></svg>\n");
  DesignSession session;
  std::vector<std::string> notes;
  std::string error, message;
  ASSERT_TRUE(OpenDesignSource(svg, session, notes, error)) << error;
  EXPECT_EQ(session.save_file, kNewDesignFile);
  EXPECT_EQ(session.design.units.length_unit, Tuning::LengthUnit::kModel);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("no material"), std::string::npos) << notes[0];
  unlink(svg.c_str());

  const std::string text = Stem("outline") + ".txt";
  Write(text, "0 0\n30 0\n30 200\n0 200\n");
  DesignSession from_text;
  notes.clear();
  ASSERT_TRUE(OpenDesignSource(text, from_text, notes, error)) << error;
  EXPECT_EQ(from_text.save_file, kNewDesignFile);
  EXPECT_TRUE(notes.empty());
  unlink(text.c_str());

  const std::string bad = Stem("bad") + ".tarnwick.json";
  Write(bad, "{\"format\": 1, \"outline\": [[0, 0], [1, 0]]}\n");
  for (const std::string& file : {bad, Stem("missing") + ".tarnwick.json"}) {
    SCOPED_TRACE(file);
    DesignSession kept;
    kept.save_file = "kept.tarnwick.json";
    EXPECT_FALSE(OpenDesignSource(file, kept, notes, error));
    EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(kept.save_file, "kept.tarnwick.json");
  }
  unlink(bad.c_str());

  DesignSession nowhere;
  nowhere.save_file = Stem("no_folder") + "/bar.tarnwick.json";
  EXPECT_FALSE(SaveDesign(nowhere, kMoved, message));
  EXPECT_EQ(message.rfind("not saved: " + nowhere.save_file, 0), 0u) << message;
  EXPECT_TRUE(nowhere.design.outline.empty());
  EXPECT_FALSE(ExportDrawings(nowhere, kMoved, message));
  EXPECT_EQ(message.rfind("not exported: ", 0), 0u) << message;
}

// The readout's hertz follow the tool's rule: the model's frequency is its
// eigenvalue's, converted as tarnwick-solve converts it.
TEST(DesignSession, ShownHertzAreTheToolsForTheSameEigenvalue) {
  const double eigenvalue = 0.0021;
  const double model_hz = std::sqrt(eigenvalue) * Tuning::kModelFrequencyFactor;
  Tuning::Units model = {Tuning::LengthUnit::kModel, {Tuning::kModelYoung, Tuning::kModelPoisson, 1.0}};
  EXPECT_EQ(DisplayHz(model_hz, model), model_hz);
  Tuning::Units aluminium = {Tuning::LengthUnit::kMillimetre, {}};
  ASSERT_TRUE(Tuning::MaterialPreset("aluminium", aluminium.material));
  const double want = Tuning::FrequencyOfEigenvalue(eigenvalue, aluminium);
  EXPECT_NEAR(DisplayHz(model_hz, aluminium), want, 1e-13 * want);
  EXPECT_TRUE(std::isnan(DisplayHz(std::nan(""), aluminium)));
}

// A wooden design is assembled as the tool assembles it, the grain along the
// opened outline's long axis; other materials keep the Lame constants.
TEST(DesignSession, WoodIsAssembledOrthotropicAlongTheOutline) {
  const std::vector<Com::CVector2D> along_y = {{-15, -100}, {15, -100}, {15, 100}, {-15, 100}};
  Tuning::Units wood = {Tuning::LengthUnit::kMillimetre, {}};
  ASSERT_TRUE(Tuning::MaterialPreset("rosewood", wood.material));
  const std::vector<double> d = AssemblyElasticity(wood, along_y);
  ASSERT_EQ(d.size(), 36u);
  Tuning::Elasticity tool{};
  ASSERT_TRUE(Tuning::AssemblyElasticity(wood, 0.0, 1.0, tool));
  for (int i = 0; i < 36; ++i) EXPECT_EQ(d[i], tool[i]) << i;
  EXPECT_GT(d[1 * 6 + 1], 5.0 * d[0]);  // stiff along y, the grain
  Tuning::Units aluminium = {Tuning::LengthUnit::kMillimetre, {}};
  ASSERT_TRUE(Tuning::MaterialPreset("aluminium", aluminium.material));
  EXPECT_TRUE(AssemblyElasticity(aluminium, along_y).empty());
  EXPECT_TRUE(AssemblyElasticity(DesignSession().design.units, along_y).empty());
}

TEST(ShellOptions, TheDesignToOpen) {
  const struct {
    std::vector<const char*> argv;
    bool ok;
    const char* design;
    std::vector<std::string> toolkit;
  } kCases[] = {
      {{"tarnwick", "c5.tarnwick.json"}, true, "c5.tarnwick.json", {"tarnwick"}},
      {{"tarnwick", "-display", ":1", "bar.svg", "--a4", "442"}, true, "bar.svg", {"tarnwick", "-display", ":1"}},
      {{"tarnwick", "-sync", "bar.dxf"}, true, "bar.dxf", {"tarnwick", "-sync"}},
      {{"tarnwick", "a.tarnwick.json", "b.tarnwick.json"}, false, "", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argv.size());
    ShellOptions options;
    std::string error;
    ASSERT_EQ(c.ok, ParseShellOptions(static_cast<int>(c.argv.size()), c.argv.data(), options, error)) << error;
    if (!c.ok) continue;
    EXPECT_EQ(options.design_file, c.design);
    EXPECT_EQ(options.toolkit_args, c.toolkit);
  }
}

}  // namespace

namespace {

// --solver chooses the preconditioner of the linear elements: the factor by
// default and for "cholesky", the ILU(2) for "ilu"; anything else, or no
// value, is refused.
TEST(ShellOptions, TheSolverChoice) {
  const struct {
    std::vector<const char*> argv;
    bool ok;
    bool ilu;
  } kCases[] = {
      {{"tarnwick"}, true, false},
      {{"tarnwick", "--solver", "cholesky"}, true, false},
      {{"tarnwick", "--solver", "ilu", "bar.svg"}, true, true},
      {{"tarnwick", "--solver=ilu"}, true, true},
      {{"tarnwick", "--solver", "lu"}, false, false},
      {{"tarnwick", "--solver"}, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv.back() : "none");
    ShellOptions options;
    std::string error;
    ASSERT_EQ(c.ok, ParseShellOptions(static_cast<int>(c.argv.size()), c.argv.data(), options, error)) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("--solver"), std::string::npos);
      continue;
    }
    EXPECT_EQ(options.is_ilu, c.ilu);
  }
}

}  // namespace
