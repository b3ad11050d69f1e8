// How the command line hands a comparison to its drawing step: `antcorrplot --compare` with
// the antenna's name and, per side that has an entry, the entry's name and its two rows (as
// FormatFrequencyRow writes them).
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "plot/PcvComparison.h"

namespace plot {

// The arguments after the program's name that draw c into the PNG file png, width x height
// pixels.
std::vector<std::string> ComparisonArguments(const PcvComparison& c, const std::string& png,
                                             int width, int height);

// The comparison's own options of antcorrplot (the PNG, the antenna's name and the size are
// its ordinary ones).
struct ComparisonOptions {
  bool compare = false;
  std::string installedEntry;
  std::string installedL1;
  std::string installedL2;
  std::string fileEntry;
  std::string fileL1;
  std::string fileL2;
};
void AddComparisonOptions(CLI::App& app, ComparisonOptions& options);

// The comparison the options give for antenna: a side is present when its rows are given.
// Fails, saying which, when a side's rows are not both 22 numbers.
platform::Result<PcvComparison> ComparisonFromOptions(const ComparisonOptions& options,
                                                      const std::string& antenna);

}  // namespace plot
