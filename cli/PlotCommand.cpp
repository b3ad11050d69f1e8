// plot: the picture of one antenna's phase-centre variation saved as a PNG: the curves over
// elevation, or with --polar the azimuth-dependent pattern of the calibration kept whole for
// its entry. The drawing needs
// Qt, which the command line does not link: the drawing step antcorrplot beside the program
// is given the numbers and draws them offscreen, so no display is needed.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "model/AntennaStore.h"
#include "model/CalibrationStore.h"
#include "model/FixedText.h"
#include "model/PcvEntry.h"
#include "platform/Cp932.h"
#include "platform/Process.h"
#include "platform/Translate.h"
#include "plot/PlotArguments.h"
#include "plot/PolarPattern.h"

namespace cli {

namespace {

// The values CLI11 fills while parsing; width and height keep the plot library's defaults when
// their options are not given.
struct PlotOptions {
  std::string strName;
  std::string strPng;
  int nWidth = plot::kDefaultWidth;
  int nHeight = plot::kDefaultHeight;
  bool bPolar = false;
};

// The frequencies of the entry's kept calibration that have azimuth rows (PatternOf); none when the
// entry keeps no calibration or only NOAZI rows. Fails when the store's kept calibrations cannot be
// read.
platform::Result<std::vector<plot::PolarFrequency>> KeptPattern(CliContext& ctx,
                                                                const model::JsimPcvRecord& entry) {
  // Read from the workspace's store and not from ctx.state, so this can fail although the
  // workspace opened.
  platform::Result<std::vector<model::KeptCalibration>> kept =
      model::ReadKeptCalibrations(model::WorkingStorePath(ctx.state.ws));
  if (!kept) return platform::Fail(kept.message());
  const model::KeptCalibration* k = model::EntryCalibration(kept.value(), entry);
  // An empty list is a success, which lets the caller tell "nothing kept" from "could not be read"
  // and word its message accordingly.
  if (k == nullptr) return std::vector<plot::PolarFrequency>();
  return plot::PatternOf(*k);
}

// Everything that can be refused is checked before the drawing step is started, so a refused
// request starts no process. Each failure reports through ctx and returns at once.
void RunPlot(CliContext& ctx, const PlotOptions& o) {
  if (!ctx.OpenWorkspace()) return;
  // The name arrives as UTF-8 while the antenna fields are held in CP932, so it is converted
  // before the comparison; a character with no CP932 form cannot match any antenna.
  const auto converted = platform::Utf8ToCp932(o.strName);
  if (!converted) {
    ctx.Fail(platform::Tr("plot: the name holds a character that antenna names cannot hold"));
    return;
  }
  const std::vector<size_t> found = NamedAntennas(ctx.state, *converted);
  if (found.empty()) {
    ctx.Fail(platform::Tr("plot: no antenna named \"%1\"", o.strName));
    return;
  }
  const auto& antennas = ctx.state.antennas;
  // One picture shows one antenna, so an ambiguous name is refused and not resolved by taking the
  // first match. The message lists the RINEX names found, quoted and separated by commas: two
  // matches A and B give "A", "B".
  if (found.size() > 1) {
    std::string names;
    for (size_t i : found) {
      names += (names.empty() ? "\"" : ", \"") +
               platform::Cp932ToUtf8(model::FieldText(antennas[i].rinexName)) + "\"";
    }
    ctx.Fail(platform::Tr("plot: \"%1\" names %2 antennas: %3; give one of these names", o.strName,
                          std::to_string(found.size()), names));
    return;
  }
  const model::AntennaRecord& antenna = antennas[found.front()];
  const std::string antennaName = platform::Cp932ToUtf8(model::FieldText(antenna.rinexName));
  // A negative index means no entry is linked; it has to be ruled out before the cast to size_t
  // below, which would turn it into a huge index.
  const int entryIndex = model::FindPcvEntry(ctx.state, antenna);
  if (entryIndex < 0) {
    ctx.Fail(
        platform::Tr("plot: antenna \"%1\" has no PCV entry (no imported "
                     "phase-characteristic data is linked to it); nothing drawn",
                     antennaName));
    return;
  }
  const model::JsimPcvRecord& entry = ctx.state.jsimRecords[static_cast<size_t>(entryIndex)];

  // The packed record's numbers copied out before they are read.
  double l1[22];
  double l2[22];
  // The size is taken from the local array, so the record's l1 and l2 must each hold at least 22
  // doubles; changing the length on one side means changing it on the other.
  std::memcpy(l1, entry.l1, sizeof l1);
  std::memcpy(l2, entry.l2, sizeof l2);
  const std::string program = platform::ExecutableDir() + "/antcorrplot";
  // The first element is the executable itself, then come options with their values as separate
  // elements. Texts taken from the records are turned back from CP932 into UTF-8, while the PNG
  // path is passed as the user gave it.
  std::vector<std::string> args = {program,
                                   "--png",
                                   o.strPng,
                                   "--antenna",
                                   antennaName,
                                   "--entry",
                                   platform::Cp932ToUtf8(model::FieldText(entry.jsimName)),
                                   "--l1",
                                   plot::FormatFrequencyRow(l1),
                                   "--l2",
                                   plot::FormatFrequencyRow(l2),
                                   "--width",
                                   std::to_string(o.nWidth),
                                   "--height",
                                   std::to_string(o.nHeight)};
  // The L1 and L2 rows above are passed in either case; the polar arguments are added to them. The
  // pattern is read before the start, so a missing or unreadable one ends the command without a
  // picture.
  if (o.bPolar) {
    const platform::Result<std::vector<plot::PolarFrequency>> pattern = KeptPattern(ctx, entry);
    if (!pattern) {
      ctx.Fail(platform::Tr("plot: %1", pattern.message()));
      return;
    }
    if (pattern->empty()) {
      ctx.Fail(
          platform::Tr("plot: antenna \"%1\" has no azimuth-dependent pattern (its entry "
                       "keeps no ANTEX calibration with azimuth rows; import-antex keeps "
                       "them); nothing drawn",
                       antennaName));
      return;
    }
    args.push_back("--polar");
    // Every azimuth row becomes its own --polar-row pair: two frequencies with 73 rows each add
    // 146 pairs, that is 292 elements after --polar.
    for (const plot::PolarFrequency& f : *pattern) {
      for (size_t row = 0; row < f.rows.size(); ++row) {
        args.push_back("--polar-row");
        args.push_back(plot::FormatPolarRow(f, row));
      }
    }
  }
  const platform::Result<platform::ProgramEnd> r = platform::SpawnAndWait(args);
  if (!r) {
    ctx.Fail(
        platform::Tr("%1: cannot start the drawing step %2: %3", "plot", program, r.message()));
    return;
  }
  // Judged in the same order as in RunDrawingStep: a signal or a failed wait first, since the exit
  // code counts only after a normal end. When both are set, the signal is the one named.
  if (!r->waitError.empty() || r->signal != 0) {
    ctx.Fail(r->signal != 0
                 ? platform::Tr("%1: the drawing step %2 ended by signal %3; %4 not written",
                                "plot", program, std::to_string(r->signal), o.strPng)
                 : platform::Tr("%1: the drawing step %2 could not be waited for: %3; %4 not "
                                "written",
                                "plot", program, r->waitError, o.strPng));
    return;
  }
  // Sets the exit code without calling Fail, so no second message follows the one the drawing step
  // gave.
  if (r->exitCode != 0) {
    ctx.exit = kExitFailed;  // the drawing step has said why
    return;
  }
  // A width of 1200 and a height of 900 give "1200x900".
  const std::string size = std::to_string(o.nWidth) + "x" + std::to_string(o.nHeight);
  const std::string drawn =
      o.bPolar ? platform::Tr("the azimuth-dependent PCV of %1, %2 pixels", antennaName, size)
               : platform::Tr("the PCV of %1, %2 pixels", antennaName, size);
  // Reached only after exit code 0, so this line on standard output means the drawing step
  // reported success.
  std::printf("%s: %s\n", o.strPng.c_str(), drawn.c_str());
}

}  // namespace

void AddPlotCommand(CLI::App& app, CliContext& ctx) {
  // Shared with the callback, which reads the options after this function has returned; the
  // options below write straight into its fields.
  auto o = std::make_shared<PlotOptions>();
  auto* plot = app.add_subcommand(
      "plot", "draw one antenna's L1 and L2 phase-centre variation against elevation as a PNG");
  plot->add_option("NAME", o->strName,
                   "the antenna, named as for show (RINEX name, name with radome, or model)")
      ->required();
  plot->add_option("--png", o->strPng, "the PNG file to write")->required();
  // Both bounds are included, so 0 and 10001 are refused while parsing and RunPlot never sees
  // them.
  plot->add_option("--width", o->nWidth, "picture width in pixels (default 800)")
      ->check(CLI::Range(1, 10000));
  plot->add_option("--height", o->nHeight, "picture height in pixels (default 600)")
      ->check(CLI::Range(1, 10000));
  plot->add_flag("--polar", o->bPolar,
                 "draw the azimuth-dependent pattern kept with the antenna's ANTEX calibration "
                 "as polar discs (exit 1 when none is kept)");
  plot->callback([&ctx, o] { RunPlot(ctx, *o); });
}

}  // namespace cli
