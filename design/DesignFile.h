#ifndef TARNWICK_DESIGN_DESIGNFILE_H
#define TARNWICK_DESIGN_DESIGNFILE_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "com/Vector2D.h"
#include "tuning/SolveUnits.h"

// A bar as the window saves it and the tool solves it: the design file
// NAME.tarnwick.json, one JSON object
//   {"format": 1, "name": "C5 bar", "target": "C5", "unit": "mm",
//    "thickness": 20, "material": "aluminium", "order": 2, "a4": 442,
//    "outline": [[x, y], ...]}
// or, for a bar shaped from the side (its undercut), with
//    "mode": "profile", "width": 50, "targets": [1, 4, 10]
// where the outline is the side profile (x along the length, y the height)
// extruded across "width", and "targets" the design's own ratios of its
// partials (the fundamental's 1, then one or two overtones). "mode" "plan" (the
// default) is the outline seen from above, extruded by "thickness".
// "format" and "outline" are required; the others fall back to the program's
// defaults (no name or target, the model's units and material, thickness 4,
// order 1, A4 = 440). "material" is a preset name, {"E": Pa, "nu": ratio,
// "rho": kg/m^3} or a wood (MaterialJson.h: {"orthotropic": {...}, "rho": ...,
// "sawing": ...}); it is required with a unit of "mm" or "m" and refused with
// "none" (the model's own units and material), as the tool's options are.
// Members this program does not know are kept and written back unchanged, so
// files of later versions survive being saved by this one.
//
// Every refusal is one line "FILE: what is wrong" naming the member.

namespace Design {

constexpr int kDesignFormat = 1;
// Largest design file read; far beyond any outline the solver takes.
constexpr std::size_t kDesignMaxBytes = 16u << 20;

struct BarDesign {
  std::vector<Com::CVector2D> outline;  // the closed outline in order, either orientation, in units.length_unit
  double thickness = 4.0;               // of the extruded solid, in the same unit
  // Length unit and material; the model's own (as the window shows) by default.
  Tuning::Units units = {Tuning::LengthUnit::kModel,
                         {Tuning::kModelYoung, Tuning::kModelPoisson, Tuning::kModelDensity}};
  std::string material_preset;  // the preset units.material came from ("rosewood:flat"); empty: own numbers
  int order = 1;                // 1: linear tetrahedra; 2: 10-node tetrahedra
  double a4 = 440.0;            // pitch reference of the note names, hertz
  std::string name;             // empty: none
  std::string target;           // the note the bar is tuned to ("F#5"); empty: none
  // The outline is the side profile, extruded across `width`; false: the
  // outline seen from above, extruded by `thickness`.
  bool is_profile = false;
  double width = 50.0;          // of a profile, in units.length_unit
  std::vector<double> targets;  // the design's own partial ratios ({1, 4, 10}); empty: none
  // The whole object the design was read from, unknown members included; null
  // for a design made in the program. Shared by copies and never changed.
  std::shared_ptr<const nlohmann::ordered_json> document;
};

// READING
// Parses size bytes of design text; source names it in messages. False, design
// untouched, with error set, for text that is not JSON (with its line and
// column), nested deeper than 64, or a member that is missing or wrong.
bool ParseDesignText(const char* data, std::size_t size, const std::string& source, BarDesign& design,
                     std::string& error);
// Reads and parses file_name (at most kDesignMaxBytes).
bool ReadDesignFile(const std::string& file_name, BarDesign& design, std::string& error);

// WRITING
// The text of design: its document with the known members set from the design
// (a member with no value, such as an empty name, removed), or a new object
// with them in the order above; one member per line and one outline point per
// line, numbers in the shortest form that reads back to the same double. False,
// with error "SOURCE: ..." as ParseDesignText would give, when the design could
// not be read back (too few points, a non-finite number, an unknown preset).
bool DesignText(const BarDesign& design, const std::string& source, std::string& text, std::string& error);
// Writes the text of design to file_name atomically, keeping the previous
// version as file_name + ".bak".
bool WriteDesignFile(const std::string& file_name, const BarDesign& design, std::string& error);

}  // namespace Design

#endif
