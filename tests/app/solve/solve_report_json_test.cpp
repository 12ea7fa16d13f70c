/*
 * Checks the JSON report of a solve, and the target line of its table. A second writer, kept here,
 * prints the same report by hand, and the library's output must match it byte for byte over a set
 * of reports with extreme, missing and non-finite values. The same reports are then written with
 * shortest numbers, where only the parsed values have to agree. Two further tests spell out one
 * report in full and follow what a target adds to it.
 */
#include "app/solve/SolveReportJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "design/JsonText.h"
#include "tuning/NoteName.h"

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  // The longest double in %.17g takes 24 characters, so 64 bytes leave room to spare.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// JSON has no NaN or infinity, so these become null. Seventeen significant digits are enough for
// any finite double to read back as the same value.
std::string JsonNumber(double value) { return std::isfinite(value) ? Format("%.17g", value) : "null"; }

// The report as the tool wrote it by hand before the JSON library: the bytes
// scripts have read so far, which the library's writer keeps.
void WriteHandWrittenReportJson(std::ostream& out, const Solve::SolveReport& report) {
  out << "{\"units\": \"" << (report.physical_units ? "hz" : "model") << "\", \"a4\": " << JsonNumber(report.a4)
      << ", \"mesh\": {\"points\": " << report.points << ", \"tetrahedra\": " << report.tetrahedra
      << ", \"unknowns\": " << report.unknowns << ", \"order\": " << report.element_order
      << ", \"edge_nodes\": " << report.edge_nodes << "}, \"modes\": [";
  for (std::size_t i = 0; i < report.frequencies.size(); ++i) {
    const double f = report.frequencies[i];
    const Tuning::Note note = Tuning::NearestNote(f, report.a4);
    if (i > 0) out << ", ";
    // The list of types may be shorter than that of the frequencies. A mode past its end is
    // treated like one with an empty type, and both print null.
    const std::string type = i < report.types.size() ? report.types[i] : "";
    // The ratio divides by mode 1, which exists whenever this loop runs. If mode 1 is NaN, all
    // ratios become null, even for modes with a good frequency. A mode without a note name loses
    // its cents as well.
    out << "{\"index\": " << i + 1 << ", \"frequency\": " << JsonNumber(f)
        << ", \"note\": " << (note.name.empty() ? "null" : "\"" + note.name + "\"")
        << ", \"cents\": " << (note.name.empty() ? "null" : JsonNumber(note.cents))
        << ", \"ratio\": " << JsonNumber(report.frequencies[i] / report.frequencies[0])
        << ", \"type\": " << (type.empty() ? "null" : "\"" + type + "\"")
        << ", \"error_cents\": " << (i < report.error_cents.size() ? JsonNumber(report.error_cents[i]) : "null") << "}";
  }
  out << "], \"solver\": {\"name\": \"" << report.solver_name << "\", \"steps\": " << report.steps
      << ", \"seconds\": " << JsonNumber(report.seconds) << "}}\n";
}

std::vector<Solve::SolveReport> Reports() {
  Solve::SolveReport model;
  model.points = 1234;
  model.tetrahedra = 4321;
  model.unknowns = 3702;
  model.frequencies = {660.82714419901106, 1776.3104019826467, 1912.5};
  model.solver_name = "cholesky";
  model.steps = 37;
  model.seconds = 0.123456789;

  Solve::SolveReport physical = model;
  physical.physical_units = true;
  physical.a4 = 442.0;
  physical.element_order = 2;
  physical.edge_nodes = 9876;
  // Very large and very small values bring out exponents, and -0.0 has to keep its sign in the
  // text.
  physical.frequencies = {294.31999999999999, 811.84000000000003, 1e300, 1e-300, -0.0};
  physical.solver_name = "ilu";
  physical.types = {"bending 1", "bending 2", "", "in-plane bending 1"};  // the third and fifth have none
  physical.error_cents = {0.25, 2.5, NAN};                                // the third without estimate, after it none

  // Modes without pitch and numbers that are not finite print as null.
  Solve::SolveReport broken = model;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN stands first so that the ratio of 440.0 is null too, although its frequency prints
  // normally.
  broken.frequencies = {nan, 440.0, std::numeric_limits<double>::infinity(), 0.0};
  broken.seconds = nan;

  // Without frequencies the list of modes must come out as an empty array, with no ratio formed.
  Solve::SolveReport empty;
  empty.solver_name = "cholesky";
  return {model, physical, broken, empty};
}

TEST(SolveReportJson, HasTheDocumentedShapeAndRoundTripNumbers) {
  Solve::SolveReport report;
  report.points = 231;
  report.tetrahedra = 720;
  report.unknowns = 693;
  report.solver_name = "ilu";
  report.steps = 42;
  report.physical_units = true;
  report.a4 = 442.0;
  report.frequencies = {442.0, 0.1 + 0.2};
  report.types = {"torsion 1"};  // mode 2 has none
  report.error_cents = {0.125};  // nor an error bar
  report.seconds = std::numeric_limits<double>::infinity();
  std::ostringstream out;
  Solve::WriteReportJson(out, report);
  // The sum 0.1 + 0.2 must keep its last digit, 0.30000000000000004. It lies about 12629.84 cents
  // below A4 at 442; the nearest semitone is 126 steps down, ten and a half octaves, which is D#-6
  // with -29.84 cents left over. Order 1 and zero edge nodes are the report's defaults.
  EXPECT_EQ(out.str(),
            "{\"units\": \"hz\", \"a4\": 442, \"mesh\": {\"points\": 231, \"tetrahedra\": 720, \"unknowns\": 693, "
            "\"order\": 1, "
            "\"edge_nodes\": 0}, "
            "\"modes\": [{\"index\": 1, \"frequency\": 442, \"note\": \"A4\", \"cents\": 0, \"ratio\": 1, "
            "\"type\": \"torsion 1\", \"error_cents\": 0.125}, "
            "{\"index\": 2, \"frequency\": 0.30000000000000004, \"note\": \"D#-6\", \"cents\": -29.841784269164862, "
            "\"ratio\": 0.00067873303167420823, \"type\": null, \"error_cents\": null}], "
            "\"solver\": {\"name\": \"ilu\", \"steps\": 42, \"seconds\": null}}\n");
}

// A target puts the target's frequency and mode 1's deviation after "a4", in
// the table and the JSON; the rest of the report stays as it was.
TEST(SolveReportJson, TargetShowsModeOnesDeviation) {
  Solve::SolveReport report;
  report.points = 10;
  report.tetrahedra = 12;
  report.unknowns = 30;
  report.solver_name = "cholesky";
  report.a4 = 442.0;
  report.frequencies = {530.0, 1400.0};
  std::ostringstream plain;
  // Written before the target is set, this is the text that the report must equal again once its
  // target is taken out.
  Solve::WriteReportJson(plain, report);
  report.target = "C5";
  std::ostringstream json;
  Solve::WriteReportJson(json, report);
  const nlohmann::ordered_json value = nlohmann::ordered_json::parse(json.str());
  // C5 lies three semitones above A4: 442 * 2^(3/12) = 525.6295. Mode 1 at 530 is then 1200 *
  // log2(530 / 525.6295) = 14.3 cents sharp, as the table says below.
  const double c5 = 442.0 * std::pow(2.0, 3.0 / 12.0);
  EXPECT_EQ(value["target"]["note"], "C5");
  EXPECT_NEAR(value["target"]["frequency"].get<double>(), c5, 1e-12 * c5);
  EXPECT_NEAR(value["target"]["cents"].get<double>(), 1200.0 * std::log2(530.0 / c5), 1e-9);
  nlohmann::ordered_json without = value;
  without.erase("target");
  EXPECT_EQ(without.dump(), nlohmann::ordered_json::parse(plain.str()).dump());
  // The ordered JSON type keeps keys as they were written, so position 2 follows "units" and "a4".
  // The library's default type sorts its keys and could not show this.
  EXPECT_EQ(std::next(value.begin(), 2).key(), "target");

  std::ostringstream table;
  Solve::WriteReportTable(table, report);
  EXPECT_NE(table.str().find("\ntarget: C5 at 525.6295, mode 1 +14.3 cents\nsolver: "), std::string::npos)
      << table.str();
}

TEST(SolveReportJson, GivesTheBytesOfTheHandWrittenReport) {
  for (const Solve::SolveReport& report : Reports()) {
    std::ostringstream by_hand, by_library;
    WriteHandWrittenReportJson(by_hand, report);
    Solve::WriteReportJson(by_library, report);
    // Text is compared and not parsed values, so key order, spaces and digits all count.
    EXPECT_EQ(by_library.str(), by_hand.str());
  }
}

// The library's own shortest numbers differ in their digits, not in their values.
TEST(SolveReportJson, ShortestNumbersReadBackToTheSameValues) {
  for (const Solve::SolveReport& report : Reports()) {
    std::ostringstream by_hand;
    WriteHandWrittenReportJson(by_hand, report);
    const nlohmann::ordered_json value = Solve::ReportJsonValue(report);
    const std::string shortest = Design::JsonLineText(value, Design::JsonNumbers::kShortest);
    // Both sides are parsed first because the spelling may differ: 442 and 442.0 are unequal as
    // text but equal as JSON numbers.
    EXPECT_EQ(nlohmann::ordered_json::parse(shortest), nlohmann::ordered_json::parse(by_hand.str())) << shortest;
    EXPECT_EQ(nlohmann::ordered_json::parse(value.dump()), nlohmann::ordered_json::parse(by_hand.str()));
  }
}

}  // namespace
