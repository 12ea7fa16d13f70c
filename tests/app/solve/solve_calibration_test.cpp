/*
 * Tests calibration from a test blank by a round trip through the tool. A wood with chosen
 * constants is written into a design file and solved for its modes; those frequencies then go into
 * a blank file as if measured, and the fit must return the constants it started from. The other
 * tests check how a calibrated wood is named in reports and how bad blanks are refused. Both
 * directions must use the same element and layer lengths, or the difference between meshes would
 * show up as an error in the fit.
 */
#include "app/solve/BlankCalibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "design/MaterialJson.h"
#include "tests/app/solve/ToolRun.h"

// The calibration from a test blank, end to end through the tool: frequencies
// of a known wood (solved from a design file) are fitted back to it.

namespace {

using Json = nlohmann::ordered_json;
using TestSupport::RunTool;
using TestSupport::WriteTempFile;

// A coarse mesh for speed: the round trip needs the same mesh both ways only.
const std::vector<std::string> kMesh = {"--element-length", "12", "--layer-length", "20"};
// Used for the runs on a design file. Calibration runs use kMesh, as the blank file itself gives
// the thickness.
const std::vector<std::string> kSolidMesh = {"--element-length", "12", "--layer-length", "20", "--thickness", "20"};

constexpr double kLength = 400.0, kWidth = 50.0, kThickness = 20.0;  // mm

// args is a copy, so the shared mesh lists stay unchanged.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The lowest bending and torsion modes of the blank made of wood, by kind.
std::map<std::string, double> BlankModes(const Tuning::Material& wood, const std::string& name) {
  Json design = Json::object();
  design["format"] = 1;
  design["unit"] = "mm";
  design["thickness"] = kThickness;
  design["order"] = 2;
  design["material"] = Design::MaterialJsonValue(wood, "");
  design["outline"] = Json::array({Json::array({0.0, 0.0}), Json::array({kLength, 0.0}), Json::array({kLength, kWidth}),
                                   Json::array({0.0, kWidth})});
  const std::string file = WriteTempFile(name + ".tarnwick.json", design.dump());
  const TestSupport::ToolRun run = RunTool(With({"--json", "--modes", "6", file}, kSolidMesh));
  EXPECT_EQ(run.status, 0) << run.err;
  std::map<std::string, double> modes;
  const Json report = Json::parse(run.out);
  // Modes without a kind are skipped. emplace keeps the first entry of a kind, so a later mode of
  // the same name does not replace it.
  for (const Json& mode : report["modes"])
    if (mode["type"].is_string()) modes.emplace(mode["type"].get<std::string>(), mode["frequency"].get<double>());
  return modes;
}

Tuning::Material Hardwood(double e_l, double g_lr_factor, double g_lt_factor, Tuning::Sawing sawing) {
  Tuning::Material wood;
  EXPECT_TRUE(Tuning::MaterialPreset("hardwood", wood));
  // The order matters: the shear factors below apply to the already scaled moduli. A factor of 1.0
  // leaves a shear modulus as the scaling gave it, while 1.2 moves it away from the preset's
  // proportions, so a fit has to find it.
  wood.wood = Tuning::ScaledModuli(wood.wood, e_l / wood.wood.e_l);
  wood.wood.g_lr *= g_lr_factor;
  wood.wood.g_lt *= g_lt_factor;
  // Keeps the single Young's modulus in step with the scaled wood.
  wood.young = wood.wood.e_l;
  wood.sawing = sawing;
  wood.density = 950.0;
  return wood;
}

TEST(Calibration, FrequenciesOfAKnownWoodFitBackToIt) {
  struct Case {
    const char* what;
    Tuning::Material wood;
    std::vector<std::string> measured;  // beside bending 1
    std::vector<std::string> fitted;
  };
  // What is measured decides what can be fitted: bending 1 alone gives E_L, and torsion 1 with
  // bending 2 adds the two shear moduli. The first case therefore leaves both shear factors at
  // 1.0.
  const Case cases[] = {
      {"bending 1 alone", Hardwood(21e9, 1.0, 1.0, Tuning::Sawing::kQuarter), {}, {"E_L"}},
      {"bending 1, 2 and torsion 1, quarter-sawn",
       Hardwood(21e9, 1.2, 0.85, Tuning::Sawing::kQuarter),
       {"torsion 1", "bending 2"},
       {"E_L", "G_LR", "G_LT"}},
      {"bending 1, 2 and torsion 1, flat-sawn",
       Hardwood(16e9, 0.8, 1.25, Tuning::Sawing::kFlat),
       {"torsion 1", "bending 2"},
       {"E_L", "G_LR", "G_LT"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, double> modes = BlankModes(c.wood, "known_" + std::to_string(++index));
    // Stops here if a mode is absent, since at() below would throw.
    ASSERT_TRUE(modes.count("bending 1") && modes.count("torsion 1") && modes.count("bending 2"));
    Json blank = Json::object();
    blank["unit"] = "mm";
    blank["length"] = kLength;
    blank["width"] = kWidth;
    blank["thickness"] = kThickness;
    // Density times volume, with 1e-9 turning cubic millimetres into cubic metres: 950 * 400 * 50
    // * 20 * 1e-9 = 0.38 kg.
    blank["mass"] = c.wood.density * kLength * kWidth * kThickness * 1e-9;
    blank["sawing"] = Tuning::SawingName(c.wood.sawing);
    blank["bending_1"] = modes.at("bending 1");
    for (const std::string& kind : c.measured) blank[kind == "torsion 1" ? "torsion_1" : "bending_2"] = modes.at(kind);
    const std::string blank_file = WriteTempFile("blank_" + std::to_string(index) + ".json", blank.dump());
    const TestSupport::ToolRun run = RunTool(With({"--calibrate", blank_file, "--json"}, kMesh));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json report = Json::parse(run.out);
    Tuning::Material fitted;
    std::string preset, error;
    ASSERT_TRUE(Design::ReadMaterialJson(report["material"], fitted, preset, error)) << error;
    // The material remembers the blank's path just as it was passed on the command line.
    EXPECT_EQ(fitted.calibrated_from, blank_file);
    EXPECT_EQ(report["calibration"]["fitted"].get<std::vector<std::string>>(), c.fitted);
    EXPECT_NEAR(fitted.density, c.wood.density, 1e-9 * c.wood.density);
    // Each entry holds the fitted value first and the known one second.
    const std::pair<const char*, std::pair<double, double>> constants[] = {{"E_L", {fitted.wood.e_l, c.wood.wood.e_l}},
                                                                           {"G_LR",
                                                                            {fitted.wood.g_lr, c.wood.wood.g_lr}},
                                                                           {"G_LT",
                                                                            {fitted.wood.g_lt, c.wood.wood.g_lt}}};
    for (const auto& constant : constants) {
      const bool is_fitted = std::find(c.fitted.begin(), c.fitted.end(), constant.first) != c.fitted.end();
      // Constants outside the fitted list are not compared; the fitted ones must agree to one part
      // in a thousand.
      if (is_fitted) {
        EXPECT_NEAR(constant.second.first / constant.second.second, 1.0, 1e-3) << constant.first;
      }
    }
    // The fitted wood must also reproduce the frequencies it was given, to within a hundredth of a
    // cent.
    for (const Json& mode : report["calibration"]["modes"])
      EXPECT_LT(std::fabs(mode["cents"].get<double>()), 0.01) << mode["mode"];
  }
}

// A bar of a calibrated wood says so in its report.
TEST(Calibration, ReportNamesTheCalibratedMaterial) {
  Tuning::Material wood = Hardwood(18e9, 1.0, 1.0, Tuning::Sawing::kQuarter);
  wood.calibrated_from = "blank_a.json";
  Json design = Json::object();
  design["format"] = 1;
  design["unit"] = "mm";
  design["thickness"] = kThickness;
  design["material"] = Design::MaterialJsonValue(wood, "");
  design["outline"] = Json::array({Json::array({0.0, 0.0}), Json::array({kLength, 0.0}), Json::array({kLength, kWidth}),
                                   Json::array({0.0, kWidth})});
  const std::string file = WriteTempFile("calibrated.tarnwick.json", design.dump());
  // Only the material's name is checked, so one mode on a coarser mesh is enough.
  const TestSupport::ToolRun run =
      RunTool({"--modes", "1", "--element-length", "25", "--layer-length", "20", "--thickness", "20", file});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("material: orthotropic (quarter-sawn), calibrated from blank_a.json\n"), std::string::npos)
      << run.out;
  const TestSupport::ToolRun json =
      RunTool({"--json", "--modes", "1", "--element-length", "25", "--layer-length", "20", "--thickness", "20", file});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(Json::parse(json.out)["material"], "orthotropic (quarter-sawn), calibrated from blank_a.json");
}

TEST(Calibration, BadBlankExitsTwoWithOneLine) {
  // Lacks bending_1, so the first case fails on that alone and the next three add it with one
  // further fault. The last case writes its own text, with a length of 40 below the width of 50.
  const std::string good = R"("unit": "mm", "length": 400, "width": 50, "thickness": 20, "mass": 0.4)";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"{" + good + "}", "\"bending_1\" must be a positive number"},
      {"{" + good + ", \"bending_1\": 500, \"preset\": \"steel\"}", "\"preset\" must name a wood"},
      {"{" + good + ", \"bending_1\": 500, \"bending_2\": 400}", "\"bending_2\" must be above \"bending_1\""},
      {"{" + good + ", \"bending_1\": 500, \"sawing\": \"rift\"}", "\"sawing\" must be \"quarter\" or \"flat\""},
      {R"({"unit": "mm", "length": 40, "width": 50, "thickness": 20, "mass": 0.4, "bending_1": 500})",
       "\"length\" must be the largest size"},
  };
  for (const auto& c : cases) {
    const std::string file = WriteTempFile("bad_blank.json", c.text);
    const TestSupport::ToolRun run = RunTool({"--calibrate", file});
    EXPECT_EQ(run.status, 2) << c.text;
    // rfind from position 0 matches only at the start, so the message may carry on after the
    // expected words.
    EXPECT_EQ(run.err.rfind("tarnwick-solve: " + file + ": " + c.message, 0), 0u) << run.err;
    // The first newline must also be the last character, which makes it exactly one line. Empty
    // output would slip through here, as both sides wrap to the same value, but the check above
    // catches it.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  // Neither file is written by this test; the combination of arguments is what must be refused.
  const TestSupport::ToolRun with_bar = RunTool({"--calibrate", "blank.json", "bar.txt"});
  EXPECT_EQ(with_bar.status, 2);
  EXPECT_NE(with_bar.err.find("--calibrate takes no a bar file"), std::string::npos) << with_bar.err;
}

}  // namespace
