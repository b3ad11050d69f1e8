// antcorrplot: the drawing step of `antcorrcfg plot` and `antcorrcfg diff --plot`. It is given
// what to draw (the antenna's name and its entry's two frequency rows; with --compare the rows
// as installed and as the file gives them; with --polar the azimuth rows of its kept
// calibration) and saves the picture as a PNG. It never shows a
// window, so it draws offscreen unless QT_QPA_PLATFORM names another platform; a machine
// without a display runs it alike.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QMessageLogContext>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plot/ComparisonArguments.h"
#include "plot/ComparisonChart.h"
#include "plot/PcvChart.h"
#include "plot/PlotArguments.h"
#include "plot/PolarChart.h"
#include "plot/PolarPattern.h"

namespace {

// Qt's notes about the session it runs in (no runtime folder, no size hints offscreen) say
// nothing about the picture; what else Qt reports goes to standard error as usual.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:"))) return;
  std::fprintf(stderr, "antcorrplot: %s\n",
               qUtf8Printable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
  plot::PcvPlotData data;
  std::string png;
  std::string l1;
  std::string l2;
  int width = plot::kDefaultWidth;
  int height = plot::kDefaultHeight;
  CLI::App app{"Draws an antenna's phase-centre variation into a PNG file.", "antcorrplot"};
  app.add_option("--png", png, "the PNG file to write")->required();
  app.add_option("--antenna", data.strAntenna, "the antenna's name (UTF-8)")->required();
  app.add_option("--entry", data.strEntry, "the name of the antenna's PCV entry");
  app.add_option("--l1", l1, "the entry's 22 L1 numbers, comma-separated");
  app.add_option("--l2", l2, "the entry's 22 L2 numbers, comma-separated");
  app.add_option("--width", width, "picture width in pixels");
  app.add_option("--height", height, "picture height in pixels");
  plot::ComparisonOptions compareOptions;
  plot::AddComparisonOptions(app, compareOptions);
  bool polar = false;
  std::vector<std::string> polarRows;
  app.add_flag("--polar", polar, "draw the azimuth-dependent pattern of --polar-row as discs");
  app.add_option("--polar-row", polarRows,
                 "one azimuth row: CODE,ZEN1,DZEN,AZIMUTH, then one value per zenith (repeated)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  plot::PolarPlotData polarData;
  polarData.antenna = data.strAntenna;
  for (const std::string& row : polarRows) {
    if (!plot::ParsePolarRow(row, &polarData.frequencies)) {
      std::fprintf(stderr, "antcorrplot: --polar-row is no azimuth row: %.60s\n", row.c_str());
      return 2;
    }
  }
  std::optional<plot::PcvComparison> comparison;
  if (compareOptions.compare) {
    platform::Result<plot::PcvComparison> c =
        plot::ComparisonFromOptions(compareOptions, data.strAntenna);
    if (!c) {
      std::fprintf(stderr, "antcorrplot: %s\n", c.message().c_str());
      return 2;
    }
    comparison = std::move(c).value();
  } else if (!l1.empty() || !l2.empty()) {
    if (!plot::ParseFrequencyRow(l1, data.l1) || !plot::ParseFrequencyRow(l2, data.l2)) {
      std::fprintf(stderr, "antcorrplot: --l1 and --l2 must each hold 22 numbers\n");
      return 2;
    }
    data.bHasEntry = true;
  }

  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  if (platformName == nullptr || *platformName == 0) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietHandler);
  QApplication qapp(argc, argv);
  const QSize size(width, height);
  const platform::Result<> r = polar        ? plot::SavePolarPng(polarData, png, size)
                               : comparison ? plot::SaveComparisonPng(*comparison, png, size)
                                            : plot::SavePcvPng(data, png, size);
  if (!r.ok()) {
    std::fprintf(stderr, "antcorrplot: %s\n", r.message().c_str());
    return 1;
  }
  return 0;
}
