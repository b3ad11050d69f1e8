// plot: the picture of one antenna's phase-centre variation saved as a PNG. The drawing needs
// Qt, which the command line does not link: the drawing step antcorrplot beside the program
// is given the numbers and draws them offscreen, so no display is needed.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "model/FixedText.h"
#include "model/PcvEntry.h"
#include "platform/Cp932.h"
#include "platform/Process.h"
#include "plot/PlotArguments.h"

namespace cli {

namespace {

struct PlotOptions {
  std::string strName;
  std::string strPng;
  int nWidth = plot::kDefaultWidth;
  int nHeight = plot::kDefaultHeight;
};

void RunPlot(CliContext& ctx, const PlotOptions& o) {
  if (!ctx.OpenWorkspace()) return;
  const auto converted = platform::Utf8ToCp932(o.strName);
  if (!converted) {
    ctx.Fail("plot: the name holds a character that antenna names cannot hold");
    return;
  }
  const std::vector<size_t> found = NamedAntennas(ctx.state, *converted);
  if (found.empty()) {
    ctx.Fail("plot: no antenna named \"" + o.strName + "\"");
    return;
  }
  const auto& antennas = ctx.state.antennas;
  if (found.size() > 1) {
    std::string names;
    for (size_t i : found) {
      names += (names.empty() ? "\"" : ", \"") +
               platform::Cp932ToUtf8(model::FieldText(antennas[i].rinexName)) + "\"";
    }
    ctx.Fail("plot: \"" + o.strName + "\" names " + std::to_string(found.size()) +
             " antennas: " + names + "; give one of these names");
    return;
  }
  const model::AntennaRecord& antenna = antennas[found.front()];
  const std::string antennaName = platform::Cp932ToUtf8(model::FieldText(antenna.rinexName));
  const int entryIndex = model::FindPcvEntry(ctx.state, antenna);
  if (entryIndex < 0) {
    ctx.Fail("plot: antenna \"" + antennaName +
             "\" has no PCV entry (no imported phase-characteristic data is linked to it); "
             "nothing drawn");
    return;
  }
  const model::JsimPcvRecord& entry = ctx.state.jsimRecords[static_cast<size_t>(entryIndex)];

  // The packed record's numbers copied out before they are read.
  double l1[22];
  double l2[22];
  std::memcpy(l1, entry.l1, sizeof l1);
  std::memcpy(l2, entry.l2, sizeof l2);
  const std::string program = platform::ExecutableDir() + "/antcorrplot";
  const platform::Result<platform::ProgramEnd> r = platform::SpawnAndWait(
      {program, "--png", o.strPng, "--antenna", antennaName, "--entry",
       platform::Cp932ToUtf8(model::FieldText(entry.jsimName)), "--l1",
       plot::FormatFrequencyRow(l1), "--l2", plot::FormatFrequencyRow(l2), "--width",
       std::to_string(o.nWidth), "--height", std::to_string(o.nHeight)});
  if (!r) {
    ctx.Fail("plot: cannot start the drawing step " + program + ": " + r.message());
    return;
  }
  if (!r->waitError.empty() || r->signal != 0) {
    ctx.Fail("plot: the drawing step " + program +
             (r->signal != 0 ? " ended by signal " + std::to_string(r->signal)
                             : " could not be waited for: " + r->waitError) +
             "; " + o.strPng + " not written");
    return;
  }
  if (r->exitCode != 0) {
    ctx.exit = kExitFailed;  // the drawing step has said why
    return;
  }
  std::printf("%s: the PCV of %s, %dx%d pixels\n", o.strPng.c_str(), antennaName.c_str(), o.nWidth,
              o.nHeight);
}

}  // namespace

void AddPlotCommand(CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<PlotOptions>();
  auto* plot = app.add_subcommand(
      "plot", "draw one antenna's L1 and L2 phase-centre variation against elevation as a PNG");
  plot->add_option("NAME", o->strName,
                   "the antenna, named as for show (RINEX name, name with radome, or model)")
      ->required();
  plot->add_option("--png", o->strPng, "the PNG file to write")->required();
  plot->add_option("--width", o->nWidth, "picture width in pixels (default 800)")
      ->check(CLI::Range(1, 10000));
  plot->add_option("--height", o->nHeight, "picture height in pixels (default 600)")
      ->check(CLI::Range(1, 10000));
  plot->callback([&ctx, o] { RunPlot(ctx, *o); });
}

}  // namespace cli
