#include "app/solve/SolveReportJson.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "design/JsonText.h"
#include "tuning/NoteName.h"

namespace Solve {

namespace {

using Json = nlohmann::ordered_json;

Json Number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

}  // namespace

Json ReportJsonValue(const SolveReport& report) {
  Json mesh = Json::object();
  mesh["points"] = report.points;
  mesh["tetrahedra"] = report.tetrahedra;
  mesh["unknowns"] = report.unknowns;
  mesh["order"] = report.element_order;
  mesh["edge_nodes"] = report.edge_nodes;
  Json modes = Json::array();
  for (std::size_t i = 0; i < report.frequencies.size(); ++i) {
    const double frequency = report.frequencies[i];
    const Tuning::Note note = Tuning::NearestNote(frequency, report.a4);
    Json mode = Json::object();
    mode["index"] = i + 1;
    mode["frequency"] = Number(frequency);
    mode["note"] = note.name.empty() ? Json(nullptr) : Json(note.name);
    mode["cents"] = note.name.empty() ? Json(nullptr) : Number(note.cents);
    mode["ratio"] = Number(frequency / report.frequencies[0]);
    const bool has_type = i < report.types.size() && !report.types[i].empty();
    mode["type"] = has_type ? Json(report.types[i]) : Json(nullptr);
    modes.push_back(std::move(mode));
  }
  Json solver = Json::object();
  solver["name"] = report.solver_name;
  solver["steps"] = report.steps;
  solver["seconds"] = Number(report.seconds);
  Json object = Json::object();
  object["units"] = report.physical_units ? "hz" : "model";
  object["a4"] = Number(report.a4);
  if (!report.material.empty()) object["material"] = report.material;
  double target_frequency = 0.0, cents = 0.0;
  if (!report.frequencies.empty() &&
      TargetDeviation(report.target, report.a4, report.frequencies[0], target_frequency, cents)) {
    Json target = Json::object();
    target["note"] = report.target;
    target["frequency"] = Number(target_frequency);
    target["cents"] = Number(cents);
    object["target"] = std::move(target);
  }
  object["mesh"] = std::move(mesh);
  object["modes"] = std::move(modes);
  object["solver"] = std::move(solver);
  return object;
}

void WriteReportJson(std::ostream& out, const SolveReport& report) {
  out << Design::JsonLineText(ReportJsonValue(report), Design::JsonNumbers::kSeventeenDigits) << "\n";
}

}  // namespace Solve
