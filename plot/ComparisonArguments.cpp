/*
 * Carries a comparison across a command line and back. ComparisonArguments spells it out as
 * options, leaving out a side that has no entry; in the receiving program AddComparisonOptions
 * binds the same options, and after parsing ComparisonFromOptions rebuilds the comparison. The
 * option names are written out separately for each direction, so a name changed in one must change
 * in the other.
 */
#include "plot/ComparisonArguments.h"

#include "plot/PlotArguments.h"

namespace plot {

namespace {

void AddSide(std::vector<std::string>& args, const char* prefix, const ComparedSide& side) {
  if (!side.present) return;
  const std::string p = prefix;
  args.insert(args.end(), {p + "-entry", side.entry, p + "-l1", FormatFrequencyRow(side.l1),
                           p + "-l2", FormatFrequencyRow(side.l2)});
}

platform::Result<> ReadSide(const char* name, const std::string& entry, const std::string& l1,
                            const std::string& l2, ComparedSide& side) {
  // The rows alone decide whether a side exists: an entry name without rows is dropped silently,
  // while one row without the other goes on to the parser and fails.
  if (l1.empty() && l2.empty()) return {};
  if (!ParseFrequencyRow(l1, side.l1) || !ParseFrequencyRow(l2, side.l2)) {
    return platform::Fail(std::string("--") + name + "-l1 and --" + name +
                          "-l2 must each hold 22 numbers");
  }
  // Set only after both rows have parsed, so present means that l1 and l2 are both filled.
  side.present = true;
  side.entry = entry;
  return {};
}

}  // namespace

std::vector<std::string> ComparisonArguments(const PcvComparison& c, const std::string& png,
                                             int width, int height) {
  std::vector<std::string> args = {"--compare",           "--png",    png,
                                   "--antenna",           c.antenna,  "--width",
                                   std::to_string(width), "--height", std::to_string(height)};
  AddSide(args, "--installed", c.installed);
  AddSide(args, "--file", c.file);
  return args;
}

// CLI11 keeps references to the fields of o and fills them while parsing, so o must outlive the
// parse.
void AddComparisonOptions(CLI::App& app, ComparisonOptions& o) {
  app.add_flag("--compare", o.compare,
               "draw the antenna's curves as installed and as a file gives them in one picture");
  app.add_option("--installed-entry", o.installedEntry, "the installed entry's name");
  app.add_option("--installed-l1", o.installedL1, "the installed entry's 22 L1 numbers");
  app.add_option("--installed-l2", o.installedL2, "the installed entry's 22 L2 numbers");
  app.add_option("--file-entry", o.fileEntry, "the name of the file's entry");
  app.add_option("--file-l1", o.fileL1, "the file's entry's 22 L1 numbers");
  app.add_option("--file-l2", o.fileL2, "the file's entry's 22 L2 numbers");
}

platform::Result<PcvComparison> ComparisonFromOptions(const ComparisonOptions& o,
                                                      const std::string& antenna) {
  PcvComparison c;
  c.antenna = antenna;
  if (platform::Result<> r =
          ReadSide("installed", o.installedEntry, o.installedL1, o.installedL2, c.installed);
      !r) {
    return platform::Fail(r.message());
  }
  if (platform::Result<> r = ReadSide("file", o.fileEntry, o.fileL1, o.fileL2, c.file); !r) {
    return platform::Fail(r.message());
  }
  return c;
}

}  // namespace plot
