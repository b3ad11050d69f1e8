// The picture of a comparison: one antenna's L1 and L2 variations against elevation as
// installed (wide and pale) and as a file gives them (narrow, on top), the offsets of both in
// the caption. The import question of the window shows it and `antcorrcfg diff --plot` saves it
// as a PNG.
#pragma once

#include <QSize>
#include <string>

#include "platform/Result.h"
#include "plot/PcvComparison.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace plot {

// The series' names, as the legend shows them.
inline constexpr char kInstalledL1[] = "L1 現在";
inline constexpr char kInstalledL2[] = "L2 現在";
inline constexpr char kFileL1[] = "L1 ファイル";
inline constexpr char kFileL2[] = "L2 ファイル";
// The caption's words for a side without an entry.
inline constexpr char kNoInstalledEntry[] = "現在: 位相特性データなし";
inline constexpr char kNoFileEntry[] = "ファイル: 位相特性データなし";

// The caption: the antenna's name (and the entries' names where they differ from it), then per
// frequency its north, east and up offsets, installed -> file, in millimetres.
std::string ComparisonCaption(const PcvComparison& c);

// A new chart (the caller owns it): per side present its L1 and L2 series, one point per
// finite variation, on axes 0-90 degrees and the range of all variations. Needs a
// QApplication.
QChart* MakeComparisonChart(const PcvComparison& c);

// The chart drawn at size pixels (1 to 10000 each), encoded as PNG.
platform::Result<std::string> ComparisonPng(const PcvComparison& c, QSize size);

// The same written into a PNG file at path (whole or not at all).
platform::Result<> SaveComparisonPng(const PcvComparison& c, const std::string& path, QSize size);

}  // namespace plot
