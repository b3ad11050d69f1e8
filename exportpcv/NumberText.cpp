#include "exportpcv/NumberText.h"

#include <charconv>

namespace exportpcv {

void AppendFixed(std::string* out, double value, int width, int precision) {
  // 309 integer digits for the largest double, the fraction, the sign and the dot.
  char text[400];
  // to_chars with a precision gives exactly what printf gives in the C locale ("inf", "nan"
  // included).
  const auto res =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
  const size_t len = res.ec == std::errc() ? static_cast<size_t>(res.ptr - text) : 0;
  if (len < static_cast<size_t>(width)) out->append(static_cast<size_t>(width) - len, ' ');
  out->append(text, len);
}

}  // namespace exportpcv
