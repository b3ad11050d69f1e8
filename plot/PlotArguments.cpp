/*
 * Writes a frequency row as comma-separated text and parses it back.
 */
#include "plot/PlotArguments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace plot {

std::string FormatFrequencyRow(const double (&row)[22]) {
  std::string text;
  for (int k = 0; k < 22; ++k) {
    char buf[40];
    // 17 significant digits keep distinct finite doubles distinct.
    std::snprintf(buf, sizeof buf, "%.17g", row[k]);
    if (k > 0) text += ',';
    text += buf;
  }
  return text;
}

bool ParseFrequencyRow(std::string_view text, double (&row)[22]) {
  size_t at = 0;
  for (int k = 0; k < 22; ++k) {
    const size_t end = std::min(text.find(',', at), text.size());
    // Rejects empty fields; a comma must follow fields 0 to 20 but not 21, so 23 numbers fail.
    if (end == at || (k < 21) != (end < text.size())) return false;
    const std::string field(text.substr(at, end - at));
    char* stop = nullptr;
    row[k] = std::strtod(field.c_str(), &stop);
    // Leftover characters, as in "1.5x", fail the row.
    if (stop != field.c_str() + field.size()) return false;
    at = end + 1;
  }
  return true;
}

}  // namespace plot
