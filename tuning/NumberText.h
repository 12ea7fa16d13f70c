#ifndef TARNWICK_TUNING_NUMBERTEXT_H
#define TARNWICK_TUNING_NUMBERTEXT_H

#include <string>

// Numbers given as text on the programs' command lines.

namespace Tuning {

// value = text read whole as a finite number above zero ("2.5", "1e-3"); false,
// value untouched, for anything else (empty, trailing characters, 0, a
// negative, an overflow, "inf", "nan").
bool ParsePositive(const std::string& text, double& value);

}  // namespace Tuning

#endif
