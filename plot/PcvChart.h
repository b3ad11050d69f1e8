// The picture of an antenna's phase-centre variation: L1 and L2 against elevation 0-90
// degrees, the three offsets of each frequency in the caption. The information dialog shows
// it and the command line's drawing step saves it as a PNG; both build it here.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <string>
#include <vector>

#include "model/Records.h"
#include "platform/Result.h"

QT_BEGIN_NAMESPACE
class QChart;
class QLineSeries;
QT_END_NAMESPACE

namespace plot {

// Elevations of an entry's variations: 0, 5, ..., 90 degrees.
inline constexpr int kPcvSteps = 19;
inline constexpr double kElevationStep = 5.0;
// Index of the first variation in an entry's frequency row (north, east, up come first).
inline constexpr int kFirstVariation = 3;

// What is drawn: the antenna's name (UTF-8), and its entry's name and two frequency rows when
// it has an entry.
struct PcvPlotData {
  std::string strAntenna;
  bool bHasEntry = false;
  std::string strEntry;
  double l1[22] = {};
  double l2[22] = {};
};

// The plot data of antenna with entry (nullptr when it has none); names are read within their
// fields.
PcvPlotData PlotDataOf(const model::AntennaRecord& antenna, const model::JsimPcvRecord* entry);

// The caption: the antenna (and entry) name, then per frequency its north, east and up offsets
// in millimetres; without an entry, the name and a line saying it has none.
std::string PcvCaption(const PcvPlotData& data);
// The text shown in place of the curves for an antenna without an entry.
inline constexpr char kNoEntryText[] = "このアンテナには位相特性(PCV)データがありません。";

// A new chart (the caller owns it): series "L1" and "L2" with one point per finite variation
// (elevation, millimetres) on axes 0-90 degrees and the variations' range; without an entry no
// series, the caption saying so. Needs a QApplication.
QChart* MakePcvChart(const PcvPlotData& data);

// Draws the chart at size pixels into a PNG file at path (written whole or not at all).
platform::Result<> SavePcvPng(const PcvPlotData& data, const std::string& path, QSize size);

// The chart's texts in a face that holds the Japanese glyphs itself: drawn by a fallback face,
// rotated texts (the vertical axis title) come out with their characters overlapping.
QFont JapaneseFont(QFont font);
// Adds the axes of every curve picture to chart and attaches series to them: elevation 0-90
// degrees, and the variation's range lo..hi (mm) with some room.
void AddElevationAxes(QChart* chart, const std::vector<QLineSeries*>& series, double lo, double hi);

// The steps every picture of the plots shares. A size of 1 to 10000 pixels each way, else why
// not; the PNG bytes of an image; the PNG bytes of a chart drawn at size (the call owns chart).
platform::Result<> CheckPictureSize(QSize size);
platform::Result<std::string> PngOf(const QImage& image);
platform::Result<std::string> ChartPng(QChart* chart, QSize size);

}  // namespace plot
