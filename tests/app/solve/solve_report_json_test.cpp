#include "app/solve/SolveReportJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "design/JsonText.h"

namespace {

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
  physical.frequencies = {294.31999999999999, 811.84000000000003, 1e300, 1e-300, -0.0};
  physical.solver_name = "ilu";
  physical.types = {"bending 1", "bending 2", "", "in-plane bending 1"};  // the third and fifth have none

  // Modes without pitch and numbers that are not finite print as null.
  Solve::SolveReport broken = model;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  broken.frequencies = {nan, 440.0, std::numeric_limits<double>::infinity(), 0.0};
  broken.seconds = nan;

  Solve::SolveReport empty;
  empty.solver_name = "cholesky";
  return {model, physical, broken, empty};
}

TEST(SolveReportJson, GivesTheBytesOfTheHandWrittenReport) {
  for (const Solve::SolveReport& report : Reports()) {
    std::ostringstream by_hand, by_library;
    Solve::WriteReportJson(by_hand, report);
    Solve::WriteReportJsonLine(by_library, report);
    EXPECT_EQ(by_library.str(), by_hand.str());
  }
}

// The library's own shortest numbers differ in their digits, not in their values.
TEST(SolveReportJson, ShortestNumbersReadBackToTheSameValues) {
  for (const Solve::SolveReport& report : Reports()) {
    std::ostringstream by_hand;
    Solve::WriteReportJson(by_hand, report);
    const nlohmann::ordered_json value = Solve::ReportJsonValue(report);
    const std::string shortest = Design::JsonLineText(value, Design::JsonNumbers::kShortest);
    EXPECT_EQ(nlohmann::ordered_json::parse(shortest), nlohmann::ordered_json::parse(by_hand.str())) << shortest;
    EXPECT_EQ(nlohmann::ordered_json::parse(value.dump()), nlohmann::ordered_json::parse(by_hand.str()));
  }
}

}  // namespace
