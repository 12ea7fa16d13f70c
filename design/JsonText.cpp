/*
 * Prints a JSON value on one line by recursion: Append lays out objects and arrays itself and
 * leaves keys and most scalars to the library's dump. Every level appends to the one string that
 * JsonLineText starts empty.
 */
#include "design/JsonText.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace Design {

namespace {

void Append(const nlohmann::ordered_json& value, JsonNumbers numbers, std::string& text) {
  switch (value.type()) {
    case nlohmann::ordered_json::value_t::object: {
      text += '{';
      bool first = true;
      for (const auto& member : value.items()) {
        if (!first) text += ", ";
        first = false;
        // Wrapping the key as a JSON string lets dump quote and escape it; the replace handler
        // keeps invalid UTF-8 from throwing.
        text +=
            nlohmann::ordered_json(member.key()).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        text += ": ";
        Append(member.value(), numbers, text);
      }
      text += '}';
      return;
    }
    case nlohmann::ordered_json::value_t::array: {
      text += '[';
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) text += ", ";
        Append(value[i], numbers, text);
      }
      text += ']';
      return;
    }
    case nlohmann::ordered_json::value_t::number_float: {
      const double number = value.get<double>();
      // Infinity and NaN must go to dump, as printf would write inf or nan, which is not JSON.
      if (numbers == JsonNumbers::kSeventeenDigits && std::isfinite(number)) {
        char digits[32];
        // The longest result has 24 characters, as in -1.7976931348623157e+308. A whole value such
        // as 2.0 prints as 2 here, but as 2.0 through dump.
        std::snprintf(digits, sizeof digits, "%.17g", number);
        // A locale with a decimal comma must not change the file.
        for (char* c = digits; *c != '\0'; ++c)
          if (*c == ',') *c = '.';
        text += digits;
        return;
      }
      text += value.dump();  // shortest digits; null when not finite
      return;
    }
    default:
      // Strings (escaped as UTF-8 allows; invalid bytes replaced), integers,
      // booleans and null.
      text += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      return;
  }
}

}  // namespace

std::string JsonLineText(const nlohmann::ordered_json& value, JsonNumbers numbers) {
  std::string text;
  Append(value, numbers, text);
  return text;
}

}  // namespace Design
