#ifndef TARNWICK_DESIGN_MATERIALJSON_H
#define TARNWICK_DESIGN_MATERIALJSON_H

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tuning/SolveUnits.h"

// A material as JSON, in the design file's "material" member and in a
// material file of its own (tarnwick-solve --material FILE.json):
//   "aluminium", "rosewood", "rosewood:flat"         a preset (with a sawing)
//   {"E": Pa, "nu": ratio, "rho": kg/m^3}              isotropic numbers
//   {"preset": "rosewood", "sawing": "flat"}           a wood preset sawn so
//   {"orthotropic": {"E_L": Pa, "E_R": Pa, "E_T": Pa, "G_LR": Pa, "G_LT": Pa,
//                    "G_RT": Pa, "nu_LR": r, "nu_LT": r, "nu_RT": r},
//    "rho": kg/m^3, "sawing": "quarter" | "flat", "calibrated_from": "FILE"}
// "sawing" is optional (quarter-sawn), so is "calibrated_from" (where a
// calibration fitted the constants). A material file holds one of these, or
// an object with it as "material" (a design file or a calibration's output).

namespace Design {

// Reads value into material; preset gets the preset text it named (empty for
// numbers). False, both untouched, with error saying what is wrong (without
// a source: it reads on after the word "material", starting with ": " or a
// space).
bool ReadMaterialJson(const nlohmann::ordered_json& value, Tuning::Material& material, std::string& preset,
                      std::string& error);

// The JSON of material: the preset text when given, else the numbers (the
// orthotropic object for a wood).
nlohmann::ordered_json MaterialJsonValue(const Tuning::Material& material, const std::string& preset);

// Reads the material file file_name. False with error "FILE: ...".
bool ReadMaterialFile(const std::string& file_name, Tuning::Material& material, std::string& error);

}  // namespace Design

#endif
