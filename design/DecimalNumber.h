#ifndef TARNWICK_DESIGN_DECIMALNUMBER_H
#define TARNWICK_DESIGN_DECIMALNUMBER_H

// Decimal numbers as drawings write them: [+-] digits [. digits] [e [+-] digits],
// the integer or the fraction part may be empty but not both. Unlike strtod it
// takes no "inf", "nan" or hexadecimal, and does not depend on the locale's
// decimal point.

namespace Design {

enum class NumberScan { kFinite, kNotFinite, kNotNumber };

// Reads the longest number starting at begin (before end): its value and where it
// stops. kNotNumber (stop = begin) when none starts there; kNotFinite when its
// magnitude is too large for a double. Values too small read as the nearest
// double (possibly 0).
NumberScan ScanDecimal(const char* begin, const char* end, const char*& stop, double& value);

// The whole of [begin, end) as one finite number.
bool ReadDecimal(const char* begin, const char* end, double& value);

}  // namespace Design

#endif
