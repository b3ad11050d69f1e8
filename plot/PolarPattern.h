// An azimuth-dependent variation pattern as the polar picture draws it, and how the command
// line hands it to its drawing step: one argument per azimuth row, "CODE,ZEN1,DZEN,AZIMUTH,"
// followed by the row's values, so that no argument grows with the grid beyond one row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/KeptCalibration.h"

namespace plot {

// One frequency: its rows of variations (millimetres) at the zeniths ZEN1, ZEN1 + DZEN, ...,
// one row per azimuth (degrees from north, clockwise).
struct PolarFrequency {
  std::string code;  // "G01", "G02", ...
  double zen1 = 0;
  double dzen = 0;
  std::vector<double> azimuths;
  std::vector<std::vector<double>> rows;
};

// The frequencies of a kept calibration that hold azimuth rows, G01 and G02 first, then the
// others in the calibration's order; none for a calibration of NOAZI rows only.
std::vector<PolarFrequency> PatternOf(const model::KeptCalibration& k);

// The row r of frequency f as one argument, its numbers read back exactly.
std::string FormatPolarRow(const PolarFrequency& f, size_t r);

// Adds a row of FormatPolarRow to frequencies: to the last one when it is of the same code and
// grid, else as a new frequency. False (nothing added) for any other text: too few fields, a
// field that is no number, a zenith step of 0 or less, a row of another length than the
// frequency's others.
bool ParsePolarRow(std::string_view text, std::vector<PolarFrequency>* frequencies);

}  // namespace plot
