/*
 * Turns design text into a BarDesign and back, with ReadMembers as the one set of rules for both
 * directions. Reading first runs a nesting check over the raw text, then builds the JSON tree and
 * reads its known members into a fresh design, which replaces the caller's only on success.
 * Writing copies the kept document, sets the known members in the copy, passes it through
 * ReadMembers again and only then lays it out as text. Because the document travels with the
 * design, unknown members survive a load and a save.
 */
#include "design/DesignFile.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "design/FileText.h"
#include "design/JsonText.h"
#include "design/MaterialJson.h"
#include "tuning/NoteFrequency.h"
#include "tuning/OutlineReader.h"
#include "tuning/PartialTargets.h"

namespace Design {

namespace {

using Json = nlohmann::ordered_json;

// Objects and arrays count alike: 64 nested levels are read, the 65th opening bracket is refused.
constexpr std::size_t kMaxDepth = 64;

// Parses nothing, only follows the nesting, so that a file of ten million '['
// is refused before the library builds (and recursively copies) it.
class DepthCheck : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    error_position = position;
    return false;
  }

  std::size_t error_position = 0;  // bytes read when the syntax broke; 0: no syntax error
  bool too_deep = false;

 private:
  // Returning false stops the parse at this bracket and makes sax_parse return false too, so
  // ParseDesignText has to look at too_deep before it reports a syntax error.
  bool Enter() {
    too_deep = ++depth_ > kMaxDepth;
    return !too_deep;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

// "SOURCE:LINE:COLUMN" of the byte at offset (counted from 1).
std::string Position(const char* data, std::size_t size, std::size_t offset, const std::string& source) {
  // An offset of 0 gives 1:1; in a text whose first line is "{" and second " x", offset 3 (the x)
  // gives 2:2. Columns count bytes, so a two-byte UTF-8 letter moves the column by two.
  int line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < size; ++i) {
    if (data[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return source + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// Finite numbers only: the library reads 1e999 as infinity.
bool IsFiniteNumber(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

bool IsPositiveNumber(const Json& value) { return IsFiniteNumber(value) && value.get<double>() > 0.0; }

// These spellings must stay the ones ReadMembers accepts for "unit", or a written design would not
// read back.
const char* UnitName(Tuning::LengthUnit unit) {
  switch (unit) {
    case Tuning::LengthUnit::kMillimetre: return "mm";
    case Tuning::LengthUnit::kMetre: return "m";
    case Tuning::LengthUnit::kModel: break;
  }
  return "none";
}

// The known members of object read into design; false with error "SOURCE: ...".
bool ReadMembers(const Json& object, const std::string& source, BarDesign& design, std::string& error) {
  const auto refuse = [&](const std::string& what) {
    error = source + ": " + what;
    return false;
  };
  const auto find = [&](const char* member) -> const Json* {
    const auto it = object.find(member);
    return it == object.end() ? nullptr : &*it;
  };

  // 1. The format decides how everything else is read.
  const Json* format = find("format");
  if (format == nullptr)
    return refuse("\"format\" is missing (this program writes " + std::to_string(kDesignFormat) + ")");
  // A format written as 1.0 is a floating-point value to the library and is refused here.
  if (!format->is_number_integer() || format->get<long long>() < 1)
    return refuse("\"format\" must be a whole number, " + std::to_string(kDesignFormat) + " for this program");
  if (format->get<long long>() > kDesignFormat)
    return refuse("\"format\" " + std::to_string(format->get<long long>()) + " is newer than this program reads (" +
                  std::to_string(kDesignFormat) + ")");

  // 2. The outline.
  const Json* outline = find("outline");
  if (outline == nullptr) return refuse("\"outline\" is missing");
  if (!outline->is_array()) return refuse("\"outline\" must be a list of points [x, y]");
  // Both size limits come before the loop, so an oversized list is refused without copying a
  // single point.
  if (outline->size() > Tuning::kOutlineMaxPoints)
    return refuse("\"outline\" has more than " + std::to_string(Tuning::kOutlineMaxPoints) + " points");
  if (outline->size() < 3)
    return refuse("\"outline\" has " + std::to_string(outline->size()) + " points, at least 3 are needed");
  std::vector<Com::CVector2D> points;
  points.reserve(outline->size());
  for (std::size_t i = 0; i < outline->size(); ++i) {
    const Json& point = (*outline)[i];
    // The array and size tests have to stand before point[0] and point[1]: indexing a const array
    // past its end is undefined in the library.
    if (!point.is_array() || point.size() != 2 || !IsFiniteNumber(point[0]) || !IsFiniteNumber(point[1]))
      return refuse("\"outline\" point " + std::to_string(i + 1) + " must be [x, y], two finite numbers");
    points.emplace_back(point[0].get<double>(), point[1].get<double>());
  }

  // 3. The solid and its material.
  BarDesign read;
  // From here on everything goes into read, so a refusal further down leaves design as it was.
  read.outline.swap(points);
  if (const Json* thickness = find("thickness")) {
    if (!IsPositiveNumber(*thickness)) return refuse("\"thickness\" must be a positive number");
    read.thickness = thickness->get<double>();
  }
  if (const Json* unit = find("unit")) {
    // A value that is not a string is treated as empty text and so ends in the refusal below.
    // "none" needs no assignment, since kModel is what a fresh BarDesign starts with.
    const std::string text = unit->is_string() ? unit->get<std::string>() : std::string();
    if (text == "mm") {
      read.units.length_unit = Tuning::LengthUnit::kMillimetre;
    } else if (text == "m") {
      read.units.length_unit = Tuning::LengthUnit::kMetre;
    } else if (text != "none") {
      return refuse("\"unit\" must be \"mm\", \"m\" or \"none\"");
    }
  }
  const Json* material = find("material");
  // Depends on the unit just read, so "unit" has to be handled before "material", wherever the two
  // stand in the file.
  const bool physical = Tuning::IsPhysical(read.units);
  if (material == nullptr && physical)
    return refuse(std::string("\"material\" is missing (needed with \"unit\" \"") + UnitName(read.units.length_unit) +
                  "\")");
  if (material != nullptr && !physical) return refuse("\"material\" needs a \"unit\" of \"mm\" or \"m\"");
  if (material != nullptr) {
    std::string why;
    if (!ReadMaterialJson(*material, read.units.material, read.material_preset, why))
      return refuse("\"material\"" + why);
  }

  // 4. The solve and the tuning.
  if (const Json* order = find("order")) {
    if (!order->is_number_integer() || (order->get<long long>() != 1 && order->get<long long>() != 2))
      return refuse("\"order\" must be 1 (linear tetrahedra) or 2 (10-node tetrahedra)");
    read.order = static_cast<int>(order->get<long long>());
  }
  if (const Json* a4 = find("a4")) {
    if (!IsPositiveNumber(*a4)) return refuse("\"a4\" must be a positive number (hertz)");
    read.a4 = a4->get<double>();
  }
  if (const Json* name = find("name")) {
    if (!name->is_string()) return refuse("\"name\" must be a string");
    read.name = name->get<std::string>();
  }
  if (const Json* target = find("target")) {
    int semitones = 0;
    // The name is only checked: semitones is dropped and the text kept as it was typed, so saving
    // writes it back the same.
    if (!target->is_string() || !Tuning::ParseNoteName(target->get<std::string>(), semitones))
      return refuse("\"target\" must be a note name such as \"F#5\"");
    read.target = target->get<std::string>();
  }

  // 5. The side profile.
  if (const Json* mode = find("mode")) {
    const std::string text = mode->is_string() ? mode->get<std::string>() : std::string();
    if (text != "plan" && text != "profile") return refuse("\"mode\" must be \"plan\" or \"profile\"");
    read.is_profile = text == "profile";
  }
  if (const Json* width = find("width")) {
    if (!IsPositiveNumber(*width)) return refuse("\"width\" must be a positive number");
    read.width = width->get<double>();
  }
  if (const Json* targets = find("targets")) {
    std::vector<double> ratios;
    // An entry that is not a finite number goes in as NAN instead of being skipped, so the list
    // keeps its length and the check gets to see the bad entry.
    if (targets->is_array())
      for (const Json& ratio : *targets) ratios.push_back(IsFiniteNumber(ratio) ? ratio.get<double>() : NAN);
    std::string why;
    // Anything but a list reads as no ratios, which the check refuses with the rule.
    if (!Tuning::CheckTargetRatios(ratios, why)) return refuse("\"targets\": " + why);
    read.targets = std::move(ratios);
  }
  // The document is the one thing kept from the caller's design. ParseDesignText sets it before
  // the call, and the move below would otherwise replace it with null.
  read.document = design.document;
  design = std::move(read);
  return true;
}

// The design's members set in object.
void SetMembers(const BarDesign& design, Json& object) {
  // Assigning to a member that exists keeps its place in an ordered_json and a new one goes to the
  // end. A loaded file therefore keeps its own order, while a new design gets the order of these
  // lines.
  object["format"] = kDesignFormat;
  const auto set_or_erase = [&](const char* member, const std::string& value) {
    if (value.empty())
      object.erase(member);
    else
      object[member] = value;
  };
  set_or_erase("name", design.name);
  set_or_erase("target", design.target);
  object["unit"] = UnitName(design.units.length_unit);
  object["thickness"] = design.thickness;
  // A material left over in the document has to go when the unit is "none", because ReadMembers
  // refuses the two together and the design could no longer be saved.
  if (!Tuning::IsPhysical(design.units)) {
    object.erase("material");
  } else {
    object["material"] = MaterialJsonValue(design.units.material, design.material_preset);
  }
  object["order"] = design.order;
  object["a4"] = design.a4;
  // A plan design keeps the members of older files: none of these unless it had them.
  if (design.is_profile || object.contains("mode")) object["mode"] = design.is_profile ? "profile" : "plan";
  if (design.is_profile || object.contains("width")) object["width"] = design.width;
  if (design.targets.empty())
    object.erase("targets");
  else
    object["targets"] = design.targets;
  Json outline = Json::array();
  for (const Com::CVector2D& point : design.outline) outline.push_back(Json::array({point.x, point.y}));
  object["outline"] = std::move(outline);
}

// One member per line; the outline one point per line.
std::string PrettyText(const Json& object) {
  std::string text = "{\n";
  std::size_t member_index = 0;
  for (const auto& member : object.items()) {
    // The key goes through the same writer as the values, so the name of an unknown member is
    // quoted like any other string.
    text += "  " + JsonLineText(Json(member.key()), JsonNumbers::kShortest) + ": ";
    if (member.key() == "outline" && member.value().is_array() && !member.value().empty()) {
      text += "[\n";
      for (std::size_t i = 0; i < member.value().size(); ++i) {
        text += "    " + JsonLineText(member.value()[i], JsonNumbers::kShortest);
        text += i + 1 < member.value().size() ? ",\n" : "\n";
      }
      text += "  ]";
    } else {
      text += JsonLineText(member.value(), JsonNumbers::kShortest);
    }
    // With three members the index reaches 3 at the last one, 3 < 3 fails, and no comma follows
    // it.
    text += ++member_index < object.size() ? ",\n" : "\n";
  }
  return text + "}\n";
}

}  // namespace

bool ParseDesignText(const char* data, std::size_t size, const std::string& source, BarDesign& design,
                     std::string& error) {
  DepthCheck check;
  // The last argument makes the parse strict: anything but white space after the closing brace is
  // a syntax error.
  const bool well_formed = Json::sax_parse(data, data + size, &check, nlohmann::json::input_format_t::json, true);
  if (check.too_deep) {
    error = source + ": nested more than " + std::to_string(kMaxDepth) + " deep";
    return false;
  }
  if (!well_formed) {
    // error_position counts the offending byte as read, so a count of 1 means the byte at offset
    // 0.
    const std::size_t offset = check.error_position > 0 ? check.error_position - 1 : 0;
    error = Position(data, size, offset, source) + ": not valid JSON";
    return false;
  }
  // The same bytes have just passed the syntax check. With exceptions switched off, a failure here
  // would give a discarded value, which is not an object and is refused below.
  auto document = std::make_shared<Json>(Json::parse(data, data + size, nullptr, false));
  if (!document->is_object()) {
    error = source + ": a design is one JSON object {\"format\": 1, \"outline\": ...}";
    return false;
  }
  BarDesign read;
  read.document = document;
  if (!ReadMembers(*document, source, read, error)) return false;
  design = std::move(read);
  return true;
}

bool ReadDesignFile(const std::string& file_name, BarDesign& design, std::string& error) {
  std::string text;
  if (!ReadFileText(file_name, kDesignMaxBytes, text, error)) return false;
  return ParseDesignText(text.data(), text.size(), file_name, design, error);
}

bool DesignText(const BarDesign& design, const std::string& source, std::string& text, std::string& error) {
  // The object is copied because other copies of the design may share the same document.
  Json object = design.document ? *design.document : Json::object();
  SetMembers(design, object);
  // What is written must read back: the reader is the one check of a design.
  BarDesign check;
  // text is set only after this passes. A thickness of NaN, for example, fails IsPositiveNumber
  // here and gives an error instead of a file that cannot be opened again.
  if (!ReadMembers(object, source, check, error)) return false;
  text = PrettyText(object);
  return true;
}

bool WriteDesignFile(const std::string& file_name, const BarDesign& design, std::string& error) {
  std::string text;
  // The whole text exists before the file is touched, so a refused design leaves the file on disk
  // as it was.
  if (!DesignText(design, file_name, text, error)) return false;
  return ReplaceFileText(file_name, text, true, error);
}

}  // namespace Design
