#include "host/Rounding.h"

#include <charconv>
#include <cmath>
#include <string>

namespace host {

double CmpMaru(double value, int digits, int /*mode*/) {
  if (!std::isfinite(value) || digits < 0 || digits > 15) return value;
  char buf[512];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (res.ec != std::errc()) return value;
  std::string text(buf, res.ptr);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  const size_t dot = text.find('.');
  std::string intPart = dot == std::string::npos ? text : text.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  if (frac.size() <= static_cast<size_t>(digits)) return value;

  const bool roundUp = frac[static_cast<size_t>(digits)] >= '5';
  std::string kept = intPart + frac.substr(0, static_cast<size_t>(digits));
  if (roundUp) {
    size_t i = kept.size();
    while (i > 0) {
      --i;
      if (kept[i] == '9') {
        kept[i] = '0';
        if (i == 0) kept.insert(kept.begin(), '1');
      } else {
        ++kept[i];
        break;
      }
    }
  }
  const size_t intLen = kept.size() - static_cast<size_t>(digits);
  std::string out = (negative ? "-" : "") + kept.substr(0, intLen);
  if (digits > 0) out += "." + kept.substr(intLen);
  double result = 0;
  const auto parsed = std::from_chars(out.data(), out.data() + out.size(), result);
  if (parsed.ec != std::errc()) return value;
  return result == 0.0 ? 0.0 : result;  // no negative zero in exported text
}

}  // namespace host
