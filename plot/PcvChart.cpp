/*
 * Builds the curve picture of one antenna and turns charts into PNG files. PlotDataOf copies a
 * record's names and rows into plain plot data, MakePcvChart lays out caption, curves and axes
 * from it, ChartPng renders the chart, and SavePcvPng runs the last two and writes the file. The
 * font, axis, size check and PNG helpers also serve the other pictures. A chart belongs to its
 * caller until ChartPng takes it over.
 */
#include "plot/PcvChart.h"

#include <QBuffer>
#include <QByteArray>
#include <QChart>
#include <QFont>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/FixedText.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"

namespace plot {

namespace {

std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }

// A number of the caption: two decimals for the offsets a file holds; a stored value beyond
// them (1e300, NaN) in a short form instead of hundreds of digits.
std::string Millimetres(double v) {
  // 32 bytes hold both forms: below 1e9 the two-decimal one needs at most 14 characters, as in
  // -1000000000.00 after rounding.
  char buf[32];
  if (std::isfinite(v) && std::fabs(v) < 1e9)
    std::snprintf(buf, sizeof buf, "%.2f", v);
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string OffsetLine(const char* frequency, const double (&row)[22]) {
  return std::string(frequency) + " 北 " + Millimetres(row[0]) + " / 東 " + Millimetres(row[1]) +
         " / 上 " + Millimetres(row[2]) + " mm";
}

// Widens lo and hi rather than setting them, so calls for several rows gather one common range. A
// skipped value leaves no gap: the line joins its neighbours.
QLineSeries* SeriesOf(const char* name, const double (&row)[22], double* lo, double* hi) {
  auto* series = new QLineSeries;
  series->setName(QString::fromUtf8(name));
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

PcvPlotData PlotDataOf(const model::AntennaRecord& antenna, const model::JsimPcvRecord* entry) {
  PcvPlotData d;
  d.strAntenna = Utf8(model::FieldText(antenna.rinexName));
  if (entry == nullptr) return d;
  d.bHasEntry = true;
  d.strEntry = Utf8(model::FieldText(entry->jsimName));
  // Copies 22 doubles, the size of the destination, so the record's rows must be at least that
  // long and of the same type.
  std::memcpy(d.l1, entry->l1, sizeof d.l1);
  std::memcpy(d.l2, entry->l2, sizeof d.l2);
  return d;
}

std::string PcvCaption(const PcvPlotData& data) {
  std::string caption = data.strAntenna;
  if (!data.bHasEntry) return caption + "\n" + kNoEntryText;
  if (!data.strEntry.empty() && data.strEntry != data.strAntenna)
    caption += " (" + data.strEntry + ")";
  return caption + "\n" + OffsetLine("L1", data.l1) + "\n" + OffsetLine("L2", data.l2);
}

QChart* MakePcvChart(const PcvPlotData& data) {
  auto* chart = new QChart;
  // The title is rich text: the caption's lines become line breaks, its names stay text.
  chart->setTitle(QString::fromStdString(PcvCaption(data)).toHtmlEscaped().replace('\n', "<br>"));
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTitleFont(JapaneseFont(chart->titleFont()));
  chart->legend()->setFont(JapaneseFont(chart->legend()->font()));
  if (!data.bHasEntry) {
    chart->legend()->hide();
    return chart;
  }
  // Starting from 0 keeps the zero line in the picture: variations from 1.2 to 3.4 give the range
  // 0 to 3.4.
  double lo = 0.0;
  double hi = 0.0;
  QLineSeries* l1 = SeriesOf("L1", data.l1, &lo, &hi);
  QLineSeries* l2 = SeriesOf("L2", data.l2, &lo, &hi);
  // The chart takes ownership of the series here, and a series must be in the chart before
  // AddElevationAxes can attach axes to it.
  chart->addSeries(l1);
  chart->addSeries(l2);

  AddElevationAxes(chart, {l1, l2}, lo, hi);
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

QFont JapaneseFont(QFont font) {
  QStringList families = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                          QStringLiteral("Noto Sans CJK JP")};
  // The font's own families stay behind the Japanese ones as fallbacks.
  families.append(font.families());
  font.setFamilies(families);
  return font;
}

void AddElevationAxes(QChart* chart, const std::vector<QLineSeries*>& series, double lo,
                      double hi) {
  auto* x = new QValueAxis;
  x->setTitleText(QString::fromUtf8("仰角 (°)"));
  x->setRange(0.0, 90.0);
  x->setTickCount(10);
  x->setLabelFormat("%d");
  auto* y = new QValueAxis;
  y->setTitleText(QString::fromUtf8("位相変動 (mm)"));
  // 5% of the span at each end, at least 0.5 mm: -20 to 20 becomes -22 to 22, and all-zero curves
  // still get an axis of some height.
  const double pad = std::max(0.5, (hi - lo) * 0.05);
  y->setRange(lo - pad, hi + pad);
  y->applyNiceNumbers();
  for (QValueAxis* axis : {x, y}) {
    axis->setTitleFont(JapaneseFont(axis->titleFont()));
    axis->setLabelsFont(JapaneseFont(axis->labelsFont()));
  }
  // attachAxis works only with axes already in the chart, which also owns them from here.
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QLineSeries* s : series) {
    s->attachAxis(x);
    s->attachAxis(y);
  }
}

platform::Result<> CheckPictureSize(QSize size) {
  if (size.width() < 1 || size.height() < 1 || size.width() > 10000 || size.height() > 10000)
    return platform::Fail("cannot draw a picture of " + std::to_string(size.width()) + "x" +
                          std::to_string(size.height()) + " pixels: give 1 to 10000 each");
  return {};
}

platform::Result<std::string> PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return platform::Fail("cannot encode the picture as PNG");
  // The length is passed along because PNG data contains zero bytes.
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

platform::Result<std::string> ChartPng(QChart* chart, QSize size) {
  QGraphicsScene scene;
  scene.addItem(chart);  // the scene owns the chart from here
  // Checked after the chart has joined the scene, so a refused size still frees the chart.
  if (platform::Result<> r = CheckPictureSize(size); !r) return platform::Fail(r.message());
  chart->setGeometry(QRectF(0, 0, size.width(), size.height()));
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    // The painter must be finished before the image is encoded, hence the inner block.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(0, 0, size.width(), size.height()),
                 QRectF(0, 0, size.width(), size.height()));
  }
  return PngOf(image);
}

platform::Result<> SavePcvPng(const PcvPlotData& data, const std::string& path, QSize size) {
  if (platform::Result<> r = CheckPictureSize(size); !r) return r;
  platform::Result<std::string> png = ChartPng(MakePcvChart(data), size);
  if (!png) return platform::Fail(png.message());
  return platform::WriteFileAtomic(path, *png);
}

}  // namespace plot
