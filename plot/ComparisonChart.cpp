#include "plot/ComparisonChart.h"

#include <QChart>
#include <QFont>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/FileIo.h"
#include "plot/PcvChart.h"

namespace plot {

namespace {

// Two decimals for the offsets a file holds; a stored value beyond them (1e300, NaN) short.
std::string Millimetres(double v) {
  char buf[32];
  if (std::isfinite(v) && std::fabs(v) < 1e9)
    std::snprintf(buf, sizeof buf, "%.2f", v);
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// One frequency's offsets, installed -> file; a side without an entry is left out.
std::string OffsetLine(const char* frequency, const double (&installed)[22], bool hasInstalled,
                       const double (&file)[22], bool hasFile) {
  static const char* const kAxes[] = {"北", "東", "上"};
  std::string line = frequency;
  for (int k = 0; k < 3; ++k) {
    line += k == 0 ? " " : " / ";
    line += kAxes[k];
    line += ' ';
    if (hasInstalled) line += Millimetres(installed[k]);
    if (hasInstalled && hasFile) line += " → ";
    if (hasFile) line += Millimetres(file[k]);
  }
  return line + " mm";
}

QLineSeries* SeriesOf(const char* name, const double (&row)[22], const QPen& pen, double* lo,
                      double* hi) {
  auto* series = new QLineSeries;
  series->setName(QString::fromUtf8(name));
  series->setPen(pen);
  for (int k = 0; k < kPcvSteps; ++k) {
    const double v = row[kFirstVariation + k];
    // A value the chart cannot place would spoil the axes of the whole picture.
    if (!std::isfinite(v) || std::fabs(v) > 1e12) continue;
    series->append(k * kElevationStep, v);
    *lo = std::min(*lo, v);
    *hi = std::max(*hi, v);
  }
  return series;
}

}  // namespace

std::string ComparisonCaption(const PcvComparison& c) {
  std::string caption = c.antenna;
  std::vector<std::string> entries;
  for (const ComparedSide* side : {&c.installed, &c.file}) {
    if (side->present && side->entry != c.antenna &&
        std::find(entries.begin(), entries.end(), side->entry) == entries.end())
      entries.push_back(side->entry);
  }
  // Appended: GCC 12 at -O3 warns falsely of "x" + std::string.
  for (size_t i = 0; i < entries.size(); ++i) {
    caption += i == 0 ? " (" : ", ";
    caption += entries[i];
  }
  if (!entries.empty()) caption += ')';
  if (!c.installed.present) {
    caption += '\n';
    caption += kNoInstalledEntry;
  }
  if (!c.file.present) {
    caption += '\n';
    caption += kNoFileEntry;
  }
  if (!c.installed.present && !c.file.present) return caption;
  caption += '\n';
  caption += OffsetLine("L1", c.installed.l1, c.installed.present, c.file.l1, c.file.present);
  caption += '\n';
  caption += OffsetLine("L2", c.installed.l2, c.installed.present, c.file.l2, c.file.present);
  return caption;
}

QChart* MakeComparisonChart(const PcvComparison& c) {
  auto* chart = new QChart;
  // The title is rich text: the caption's lines become line breaks, its names stay text.
  chart->setTitle(
      QString::fromStdString(ComparisonCaption(c)).toHtmlEscaped().replace('\n', "<br>"));
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTitleFont(JapaneseFont(chart->titleFont()));
  chart->legend()->setFont(JapaneseFont(chart->legend()->font()));
  // The installed curves wide and pale beneath, the file's narrow on top: where the two agree
  // the file's line runs inside the installed one, where they part both show.
  const QColor l1Color(0x1f, 0x77, 0xb4);
  const QColor l2Color(0xd6, 0x27, 0x28);
  const auto installedPen = [](QColor color) {
    color.setAlpha(90);
    QPen pen(color);
    pen.setWidthF(7.0);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
  };
  const auto filePen = [](const QColor& color) {
    QPen pen(color);
    pen.setWidthF(2.0);
    return pen;
  };
  double lo = 0.0;
  double hi = 0.0;
  std::vector<QLineSeries*> series;
  if (c.installed.present) {
    series.push_back(SeriesOf(kInstalledL1, c.installed.l1, installedPen(l1Color), &lo, &hi));
    series.push_back(SeriesOf(kInstalledL2, c.installed.l2, installedPen(l2Color), &lo, &hi));
  }
  if (c.file.present) {
    series.push_back(SeriesOf(kFileL1, c.file.l1, filePen(l1Color), &lo, &hi));
    series.push_back(SeriesOf(kFileL2, c.file.l2, filePen(l2Color), &lo, &hi));
  }
  if (series.empty()) {
    chart->legend()->hide();
    return chart;
  }
  for (QLineSeries* s : series) chart->addSeries(s);

  AddElevationAxes(chart, series, lo, hi);
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

platform::Result<std::string> ComparisonPng(const PcvComparison& c, QSize size) {
  if (platform::Result<> r = CheckPictureSize(size); !r) return platform::Fail(r.message());
  return ChartPng(MakeComparisonChart(c), size);
}

platform::Result<> SaveComparisonPng(const PcvComparison& c, const std::string& path, QSize size) {
  platform::Result<std::string> png = ComparisonPng(c, size);
  if (!png) return platform::Fail(png.message());
  return platform::WriteFileAtomic(path, *png);
}

}  // namespace plot
