#include "host/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace host {

double CmpMaru(double value, int digits, int /*mode*/) {
  if (!std::isfinite(value) || digits < 0 || digits > 15) return value;
  // The shortest fixed text that reads back as value: digits of the integer part, a dot, the
  // fraction. 310 digits cover every finite double.
  char text[400];
  const auto res = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed);
  if (res.ec != std::errc()) return value;
  *res.ptr = 0;
  const bool negative = text[0] == '-';
  const char* start = negative ? text + 1 : text;
  const char* dot = std::strchr(start, '.');
  const size_t fracLen = dot ? std::strlen(dot + 1) : 0;
  const size_t keep = static_cast<size_t>(digits);
  if (fracLen <= keep) return value;

  // kept = the integer digits and the first `digits` fraction digits, with one spare place in
  // front for a carry.
  char kept[420];
  size_t n = 0;
  kept[n++] = '0';
  for (const char* p = start; p != dot; ++p) kept[n++] = *p;
  const size_t intDigits = n;
  for (size_t i = 0; i < keep; ++i) kept[n++] = dot[1 + i];
  if (dot[1 + keep] >= '5') {
    for (size_t i = n; i-- > 0;) {
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        break;
      }
    }
  }
  char out[440];
  size_t m = 0;
  if (negative) out[m++] = '-';
  for (size_t i = 0; i < intDigits; ++i) out[m++] = kept[i];
  if (keep > 0) {
    out[m++] = '.';
    for (size_t i = intDigits; i < n; ++i) out[m++] = kept[i];
  }
  double result = 0;
  if (std::from_chars(out, out + m, result).ec != std::errc()) return value;
  return result == 0.0 ? 0.0 : result;  // no negative zero in exported text
}

}  // namespace host
