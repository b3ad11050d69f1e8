/*
 * Picks the azimuth rows out of a kept calibration and carries them as text arguments, one row
 * each. PatternOf supplies what FormatPolarRow writes, and ParsePolarRow rebuilds the frequencies
 * from it. Each argument repeats the code and grid, so the rows of one frequency must arrive next
 * to each other to be joined again.
 */
#include "plot/PolarPattern.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plot {

namespace {

// Seventeen significant digits bring a finite double back exactly, which the grid comparison by ==
// in ParsePolarRow depends on.
std::string Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

bool ReadNumber(std::string_view field, double* v) {
  const std::string text(field);
  if (text.empty()) return false;
  char* stop = nullptr;
  *v = std::strtod(text.c_str(), &stop);
  // The whole field must be consumed, so "5x" fails, and the "inf" and "nan" that strtod accepts
  // are refused here.
  return stop == text.c_str() + text.size() && std::isfinite(*v);
}

}  // namespace

std::vector<PolarFrequency> PatternOf(const model::KeptCalibration& k) {
  std::vector<PolarFrequency> pattern;
  // The first pass takes G01 and G02, the second the rest; within each pass the calibration's
  // order stays.
  for (const bool gps : {true, false}) {
    for (const model::KeptFrequency& f : k.frequencies) {
      if (f.rows.empty() || (f.code == "G01" || f.code == "G02") != gps) continue;
      pattern.push_back({f.code, k.zen1, k.dzen, f.azimuths, f.rows});
    }
  }
  return pattern;
}

std::string FormatPolarRow(const PolarFrequency& f, size_t r) {
  std::string text = f.code;
  for (const double v : {f.zen1, f.dzen, f.azimuths.at(r)}) text.append(",").append(Number(v));
  for (const double v : f.rows.at(r)) text.append(",").append(Number(v));
  return text;
}

bool ParsePolarRow(std::string_view text, std::vector<PolarFrequency>* frequencies) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (true) {
    const size_t end = text.find(',', at);
    fields.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  // Five fields are the least: code, zen1, dzen, azimuth and one value.
  if (fields.size() < 5 || fields[0].empty()) return false;
  double zen1 = 0;
  double dzen = 0;
  double azimuth = 0;
  if (!ReadNumber(fields[1], &zen1) || !ReadNumber(fields[2], &dzen) ||
      !ReadNumber(fields[3], &azimuth) || dzen <= 0) {
    return false;
  }
  std::vector<double> row(fields.size() - 4);
  for (size_t k = 0; k < row.size(); ++k) {
    if (!ReadNumber(fields[4 + k], &row[k])) return false;
  }
  const bool same = !frequencies->empty() && frequencies->back().code == fields[0] &&
                    frequencies->back().zen1 == zen1 && frequencies->back().dzen == dzen;
  // Refused before anything is pushed, so a bad row leaves the list untouched.
  if (same && frequencies->back().rows.front().size() != row.size()) return false;
  if (!same) frequencies->push_back({std::string(fields[0]), zen1, dzen, {}, {}});
  frequencies->back().azimuths.push_back(azimuth);
  frequencies->back().rows.push_back(std::move(row));
  return true;
}

}  // namespace plot
