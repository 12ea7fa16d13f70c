/*
 * Checks the grammar of a number by hand and leaves only the conversion to strtod, so the same
 * text is accepted in every locale. ReadDecimal is ScanDecimal plus the demand that the scan ends
 * exactly at end: "12mm" scans as 12 but is refused as a whole. Neither writes value unless the
 * number is finite.
 */
#include "design/DecimalNumber.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Design {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipDigits(const char* p, const char* end) {
  while (p != end && IsDigit(*p)) ++p;
  return p;
}

}  // namespace

NumberScan ScanDecimal(const char* begin, const char* end, const char*& stop, double& value) {
  stop = begin;
  const char* p = begin;
  if (p != end && (*p == '+' || *p == '-')) ++p;
  const char* integer_end = SkipDigits(p, end);
  bool has_digits = integer_end != p;
  p = integer_end;
  if (p != end && *p == '.') {
    const char* fraction_end = SkipDigits(p + 1, end);
    has_digits = has_digits || fraction_end != p + 1;
    p = fraction_end;
  }
  if (!has_digits) return NumberScan::kNotNumber;
  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != end && (*q == '+' || *q == '-')) ++q;
    const char* exponent_end = SkipDigits(q, end);
    if (exponent_end != q) p = exponent_end;  // "1e" is the number 1 followed by 'e'
  }
  // strtod on a C-locale copy: the text is checked, so only the value is left to it.
  std::string text(begin, p);
  const char* point = std::localeconv()->decimal_point;
  // strtod expects the locale's own decimal point: under a comma locale "1.5" has to become "1,5",
  // or it would read as 1.
  if (point[0] != '.' && point[0] != '\0') {
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, point);
  }
  const double read = std::strtod(text.c_str(), nullptr);
  // A number too large for a double still moves stop past its text; only kNotNumber leaves it at
  // begin.
  stop = p;
  if (!std::isfinite(read)) return NumberScan::kNotFinite;
  value = read;
  return NumberScan::kFinite;
}

bool ReadDecimal(const char* begin, const char* end, double& value) {
  const char* stop = begin;
  double read = 0.0;
  if (ScanDecimal(begin, end, stop, read) != NumberScan::kFinite || stop != end) return false;
  value = read;
  return true;
}

}  // namespace Design
