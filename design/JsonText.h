#ifndef TARNWICK_DESIGN_JSONTEXT_H
#define TARNWICK_DESIGN_JSONTEXT_H

#include <string>

#include <nlohmann/json_fwd.hpp>

// JSON values as the program's files and reports print them: one line, with
// ", " and ": " between items, members in their stored order. The value model,
// string escaping and shortest numbers are the JSON library's; only the layout
// and the choice of digits are set here.

namespace Design {

enum class JsonNumbers {
  kShortest,         // the shortest digits that read back to the same double (0.1)
  kSeventeenDigits,  // printf's %.17g (0.10000000000000001), as scripts have read so far
};

// The text of value on one line. Non-finite numbers print as null. Both number
// styles read back to the same doubles.
std::string JsonLineText(const nlohmann::ordered_json& value, JsonNumbers numbers);

}  // namespace Design

#endif
