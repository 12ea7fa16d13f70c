/*
 * Turns a finished SolveReport into one JSON object and writes it as a single line.
 * ReportJsonValue builds the mesh, mode and solver parts first, then adds them to the outer
 * object. That object is an ordered_json, which keeps keys in the order they are assigned, so
 * moving an assignment changes the output. ProfileJsonValue supplies the extra block of a side
 * profile, and Number guards the computed doubles. Nothing here changes the report.
 */
#include "app/solve/SolveReportJson.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "design/JsonText.h"
#include "tuning/NoteName.h"

namespace Solve {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so such a value becomes an explicit null: 12.5 stays 12.5, NaN
// gives null.
Json Number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// The partials are objects, so that further figures of each (an error bar)
// join them without changing the rest.
Json ProfileJsonValue(const SolveReport& report) {
  Json partials = Json::array();
  for (const Solid::CPartial& partial : report.partials.partials) {
    // An empty note name marks a frequency without a pitch. The cents then have no note to refer
    // to, so both keys become null together.
    const Tuning::Note note = Tuning::NearestNote(partial.frequency, report.a4);
    Json item = Json::object();
    item["partial"] = partial.order;
    item["mode"] = partial.mode;
    item["frequency"] = Number(partial.frequency);
    item["note"] = note.name.empty() ? Json(nullptr) : Json(note.name);
    item["cents"] = note.name.empty() ? Json(nullptr) : Number(note.cents);
    item["ratio"] = Number(partial.ratio);
    // A target ratio of 0 or less means the partial has no target, and its deviation is then null
    // too, whatever partial.cents holds.
    item["target_ratio"] = partial.target_ratio > 0.0 ? Json(partial.target_ratio) : Json(nullptr);
    item["deviation_cents"] = partial.target_ratio > 0.0 ? Number(partial.cents) : Json(nullptr);
    item["nodal_lines"] = partial.nodal_lines;
    partials.push_back(std::move(item));
  }
  Json side_modes = Json::array();
  for (const Solid::CSideMode& side : report.partials.side_modes) {
    Json item = Json::object();
    item["mode"] = side.mode;
    item["type"] = side.label;
    item["frequency"] = Number(side.frequency);
    // Partial orders count from 1 here, so 0 is free to mean that no partial is near; the offset
    // is null in that case.
    item["near_partial"] = side.near_partial != 0 ? Json(side.near_partial) : Json(nullptr);
    item["offset"] = side.near_partial != 0 ? Number(side.offset) : Json(nullptr);
    side_modes.push_back(std::move(item));
  }
  Json profile = Json::object();
  profile["width"] = Number(report.width);
  profile["preset"] = report.preset;
  profile["targets"] = report.target_ratios;
  profile["partials"] = std::move(partials);
  profile["side_modes"] = std::move(side_modes);
  profile["flagged"] = report.partials.HasFlag();
  return profile;
}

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
    // Mode 1 is the reference: 440 and 1100 give ratios 1 and 2.5. The loop body runs only when
    // frequencies has an element, so index 0 exists. A first frequency of 0 divides to NaN or
    // infinity, which Number writes as null.
    mode["ratio"] = Number(frequency / report.frequencies[0]);
    const bool has_type = i < report.types.size() && !report.types[i].empty();
    mode["type"] = has_type ? Json(report.types[i]) : Json(nullptr);
    // A list shorter than the modes and a NaN entry both end as null, so the key is there for
    // every mode.
    mode["error_cents"] = i < report.error_cents.size() ? Number(report.error_cents[i]) : Json(nullptr);
    // Unlike the keys above, this one is left out altogether when the mode has no row of
    // sensitivities.
    if (i < report.sensitivity_cents.size()) {
      Json cents = Json::array();
      for (double c : report.sensitivity_cents[i]) cents.push_back(Number(c));
      mode["removal_cents"] = std::move(cents);
    }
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
  // The emptiness test must come first, because the call reads frequencies[0].
  if (!report.frequencies.empty() &&
      TargetDeviation(report.target, report.a4, report.frequencies[0], target_frequency, cents)) {
    Json target = Json::object();
    target["note"] = report.target;
    target["frequency"] = Number(target_frequency);
    target["cents"] = Number(cents);
    object["target"] = std::move(target);
  }
  if (report.is_profile) object["profile"] = ProfileJsonValue(report);
  object["mesh"] = std::move(mesh);
  object["modes"] = std::move(modes);
  object["solver"] = std::move(solver);
  if (!report.sensitivity_cents.empty()) {
    Json vertices = Json::array();
    // Normals are read at the vertex's index without a check, so sensitivity_normals must be at
    // least as long as sensitivity_vertices.
    for (std::size_t v = 0; v < report.sensitivity_vertices.size(); ++v) {
      Json vertex = Json::object();
      vertex["x"] = Number(report.sensitivity_vertices[v][0]);
      vertex["y"] = Number(report.sensitivity_vertices[v][1]);
      vertex["normal"] = {Number(report.sensitivity_normals[v][0]), Number(report.sensitivity_normals[v][1])};
      vertices.push_back(std::move(vertex));
    }
    Json sensitivity = Json::object();
    sensitivity["removed"] = kSensitivityStep;
    sensitivity["direction"] = "inward normal";
    sensitivity["vertices"] = std::move(vertices);
    sensitivity["seconds"] = Number(report.sensitivity_seconds);
    object["sensitivity"] = std::move(sensitivity);
  }
  return object;
}

void WriteReportJson(std::ostream& out, const SolveReport& report) {
  out << Design::JsonLineText(ReportJsonValue(report), Design::JsonNumbers::kSeventeenDigits) << "\n";
}

}  // namespace Solve
