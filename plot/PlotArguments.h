// How the command line hands an entry's numbers to its drawing step: each frequency row as 22
// comma-separated numbers, written so that they read back as the same doubles.
#pragma once

#include <string>
#include <string_view>

namespace plot {

inline constexpr int kDefaultWidth = 800;
inline constexpr int kDefaultHeight = 600;

// The 22 numbers of row, comma-separated, each read back exactly ("nan", "inf" as such).
std::string FormatFrequencyRow(const double (&row)[22]);
// Reads 22 comma-separated numbers into row; false (row unspecified) for any other text.
bool ParseFrequencyRow(std::string_view text, double (&row)[22]);

}  // namespace plot
