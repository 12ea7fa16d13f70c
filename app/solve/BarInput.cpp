/*
 * Turns solve options into a checked outline ready for meshing. LoadBar takes a built-in bar or
 * reads the named source, lets ApplyBarFields fill in what the caller left open, cleans the
 * outline, settles the element length and then checks shape and cost. Both functions work on a
 * copy of the options and write it back only on success, so a refused bar leaves the caller's
 * options as they were.
 */
#include "app/solve/BarInput.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "analysis/solid/ProfilePartials.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "cad/BarProfile.h"
#include "cad/InitialBar.h"
#include "tuning/OutlineCheck.h"
#include "tuning/OutlineClean.h"

namespace Solve {

namespace {

// Every unit but the metre prints as mm; the one caller has already ruled out kModel.
const char* UnitName(Tuning::LengthUnit unit) { return unit == Tuning::LengthUnit::kMetre ? "m" : "mm"; }

// Refuses a mesh too large to hold or to solve within the time limit.
bool CheckMeshSize(const std::vector<Tuning::OutlinePoint>& points, const SolveOptions& options,
                   const std::string& source, std::string& error) {
  const double tets =
      Tuning::EstimateTetrahedra(points, options.element_length, options.thickness, options.layer_length);
  // Written as a negated <= so that a NaN estimate is refused too; the time check below does the
  // same.
  if (!(tets <= Tuning::kMaxTetrahedra)) {
    std::ostringstream text;
    text << source << ": the mesh would have about " << tets << " tetrahedra (at most " << Tuning::kMaxTetrahedra
         << "): use a larger --element-length or --layer-length";
    error = text.str();
    return false;
  }
  // The estimate depends on the element order as well as the count, so a mesh within the count
  // limit can still be refused here.
  const double seconds = Tuning::EstimateSolveSeconds(tets, options.order);
  if (!(seconds <= options.max_seconds)) {
    std::ostringstream text;
    text << source << ": the mesh would have about " << std::lround(tets) << " tetrahedra, at least "
         << std::setprecision(3) << seconds << " s of solving (--max-seconds " << options.max_seconds
         << "): use a larger --element-length or --layer-length, or more --max-seconds";
    error = text.str();
    return false;
  }
  return true;
}

}  // namespace

bool ApplyBarFields(const Design::BarDesign& design, Design::BarSourceKind kind, const std::string& source,
                    SolveOptions& options, std::string& error) {
  SolveOptions merged = options;
  if (kind == Design::BarSourceKind::kDesign) {
    if (!merged.thickness_given) merged.thickness = design.thickness;
    if (!merged.order_given) merged.order = design.order;
    if (!merged.a4_given) merged.a4 = design.a4;
    // One flag guards both fields, so the design's material is not paired with units the caller
    // gave.
    if (!merged.units_given) {
      merged.units = design.units;
      merged.material_preset = design.material_preset;
    }
    if (merged.target.empty()) merged.target = design.target;
    // Only switches the mode on: a design that is not a profile leaves a requested profile mode in
    // place.
    if (design.is_profile) merged.profile = true;
    if (!merged.width_given) merged.width = design.width;
    merged.custom_targets = design.targets;
    if (!merged.preset_given && !design.targets.empty()) merged.preset = Tuning::PartialPreset::kCustom;
  } else if (design.units.length_unit != Tuning::LengthUnit::kModel) {
    // A drawing states its size but not what the bar is made of.
    if (!merged.units_given) {
      const char* unit = UnitName(design.units.length_unit);
      error = source + ": the drawing is in " + unit + ": give --unit " + unit +
              " and --material (the frequencies in hertz depend on the material)";
      return false;
    }
  }
  // Runs after the merge, for drawings as well as designs, so that it sees the final mix of given
  // and loaded values.
  if (!SettleSolveOptions(merged, error)) return false;
  options = merged;
  return true;
}

bool LoadBar(SolveOptions& options, LoadedBar& bar, std::string& error) {
  std::vector<Tuning::OutlinePoint> points;
  std::vector<std::string> notes;
  SolveOptions merged = options;
  const bool initial = merged.outline_file.empty();
  const std::string source = initial ? "initial bar" : Tuning::OutlineSourceName(merged.outline_file);
  Design::BarDesign design;
  if (initial) {
    const std::vector<Com::CVector2D> outline =
        merged.profile ? Cad::InitialProfileOutline() : Cad::InitialBarOutline();
    for (const Com::CVector2D& p : outline) points.push_back({p, 0});
  } else {
    if (!Design::ReadBarSource(merged.outline_file, design, points, error)) return false;
    if (!ApplyBarFields(design, Design::BarSourceKindOf(merged.outline_file), source, merged, error)) return false;
    // Done before the checks, so that they judge the same points that end up in bar.outline.
    Tuning::CleanOutline(points, source, notes, merged.merge_straight_sides);
  }
  // Has to follow the merge, since a design can itself turn on the profile mode or supply the
  // width.
  if (!CheckProfileOptions(merged, error)) return false;
  // The order may have come from the design, so this default cannot be chosen earlier;
  // CheckMeshSize needs it for its estimate.
  if (merged.order == 2 && !merged.element_length_given)
    merged.element_length =
        merged.profile ? Solid::ProfileSettings(merged.width).elem_length : OrderTwoSettings(merged).elem_length;
  if (!Tuning::CheckOutline(points, source, error) || !CheckMeshSize(points, merged, source, error)) return false;
  // No check is left from here on, so a refused source leaves bar untouched.
  bar.outline.clear();
  for (const Tuning::OutlinePoint& point : points) bar.outline.push_back(point.position);
  bar.name = design.name;
  bar.notes = std::move(notes);
  options = merged;
  return true;
}

}  // namespace Solve
