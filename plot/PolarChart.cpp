/*
 * Draws azimuth-dependent patterns as coloured sky discs on one page and saves it as a PNG.
 * SavePolarPng checks its input, DrawPolarPicture lays out title, discs and colour bar, and
 * DrawDisc asks PatternValueAt for the value at each pixel within the rim, which interpolates
 * between azimuth rows and, through RowAt, along zenith. ScaleOf gives the discs and the bar one
 * shared scale, so equal colours mean equal millimetres. NaN passes through these steps as the
 * mark for no value and ends as grey.
 */
#include "plot/PolarChart.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/FileIo.h"
#include "plot/PcvChart.h"

namespace plot {

namespace {

// Frequencies after the second are neither drawn nor counted in the scale.
constexpr size_t kDiscsDrawn = 2;
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Blue through white to red: v over the scale's half range, -1 to 1.
QColor ScaleColor(double v) {
  // Values outside the scale take the end colour. Halfway to blue, v = -0.5 gives 144, 179, 214.
  v = std::clamp(v, -1.0, 1.0);
  const auto mix = [](int from, int to, double t) {
    return static_cast<int>(std::lround(from + (to - from) * t));
  };
  if (v < 0) {
    const double t = -v;
    return QColor(mix(255, 33, t), mix(255, 102, t), mix(255, 172, t));
  }
  return QColor(mix(255, 178, v), mix(255, 24, v), mix(255, 43, v));
}

double Wrapped(double azimuth) {
  // fmod keeps the sign of its argument: -30 stays -30 and becomes 330 below, while 360 becomes 0.
  azimuth = std::fmod(azimuth, 360.0);
  return azimuth < 0 ? azimuth + 360.0 : azimuth;
}

// The value of row r at zenith z (NaN beyond its zeniths).
double RowAt(const PolarFrequency& f, size_t r, double zenith) {
  const std::vector<double>& row = f.rows[r];
  if (row.empty()) return kNoValue;
  // Position in steps from the first zenith: with zen1 0 and dzen 5, zenith 12 gives 2.4, so the
  // result lies 40% of the way from row[2] to row[3]. PatternValueAt has already ruled out a dzen
  // of 0 or less.
  const double at = (zenith - f.zen1) / f.dzen;
  if (at < -1e-9 || at > static_cast<double>(row.size() - 1) + 1e-9) return kNoValue;
  const size_t i = std::min(static_cast<size_t>(std::max(0.0, std::floor(at))), row.size() - 1);
  const double w = std::clamp(at - static_cast<double>(i), 0.0, 1.0);
  if (i + 1 >= row.size()) return row[i];
  return row[i] + w * (row[i + 1] - row[i]);
}

// The largest magnitude of the frequencies' values, at least a tenth of a millimetre.
double ScaleOf(const std::vector<PolarFrequency>& frequencies) {
  // The floor keeps an all-zero pattern from making DrawDisc divide by 0.
  double most = 0.1;
  for (size_t k = 0; k < frequencies.size() && k < kDiscsDrawn; ++k) {
    for (const std::vector<double>& row : frequencies[k].rows) {
      for (const double v : row) {
        if (std::isfinite(v)) most = std::max(most, std::fabs(v));
      }
    }
  }
  return most;
}

QString Millimetres(double v) { return QString::number(v, 'f', 1) + " mm"; }

void DrawDisc(QPainter& painter, const PolarFrequency& f, QPointF centre, double radius,
              double scale) {
  // The pattern pixel by pixel into an image of the disc's square, then the grid over it.
  const int side = std::max(1, static_cast<int>(std::ceil(2 * radius)));
  QImage disc(side, side, QImage::Format_ARGB32);
  disc.fill(Qt::transparent);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - radius;
      const double dy = y + 0.5 - radius;
      const double r = std::hypot(dx, dy) / radius;
      if (r > 1.0) continue;
      const double zenith = r * 90.0;
      // Clockwise from north with y growing downwards: a pixel straight right of the centre gives
      // 90 for east, and one straight left gives -90, wrapped to 270.
      const double azimuth = Wrapped(std::atan2(dx, -dy) * 180.0 / std::numbers::pi);
      const double v = PatternValueAt(f, azimuth, zenith);
      disc.setPixelColor(x, y, std::isfinite(v) ? ScaleColor(v / scale) : QColor(220, 220, 220));
    }
  }
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  painter.drawImage(box.topLeft(), disc);

  painter.setPen(QPen(QColor(90, 90, 90), 1));
  painter.setBrush(Qt::NoBrush);
  for (const double elevation : {0.0, 30.0, 60.0}) {
    // The rim is the horizon and the centre the zenith, so elevation 30 lies at two thirds of the
    // radius.
    const double ring = radius * (90.0 - elevation) / 90.0;
    painter.drawEllipse(centre, ring, ring);
  }
  for (int a = 0; a < 360; a += 30) {
    const double t = a * std::numbers::pi / 180.0;
    painter.drawLine(centre, centre + QPointF(radius * std::sin(t), -radius * std::cos(t)));
  }
  const QFontMetrics metrics = painter.fontMetrics();
  const auto label = [&](const QString& text, QPointF at) {
    const QRectF r = metrics.boundingRect(text);
    painter.drawText(
        QRectF(at.x() - r.width() / 2, at.y() - r.height() / 2, r.width() + 2, r.height()),
        Qt::AlignCenter, text);
  };
  const double out = radius + metrics.height() * 0.7;
  label(QStringLiteral("N"), centre + QPointF(0, -out));
  label(QStringLiteral("E"), centre + QPointF(out, 0));
  label(QStringLiteral("S"), centre + QPointF(0, out));
  label(QStringLiteral("W"), centre + QPointF(-out, 0));
  for (const double elevation : {30.0, 60.0}) {
    // 0.72 along both axes is about 1.02 times the ring's radius, so the label sits on its ring
    // towards the north-east.
    label(QString::number(static_cast<int>(elevation)) + QChar(0x00B0),
          centre + QPointF(radius * (90.0 - elevation) / 90.0 * 0.72,
                           -radius * (90.0 - elevation) / 90.0 * 0.72));
  }
  painter.setPen(Qt::black);
  QFont bold = painter.font();
  bold.setBold(true);
  painter.save();
  painter.setFont(bold);
  label(QString::fromStdString(f.code), centre + QPointF(0, radius + metrics.height() * 2.0));
  painter.restore();
}

}  // namespace

double PatternValueAt(const PolarFrequency& f, double azimuth, double zenith) {
  if (f.rows.empty() || f.rows.size() != f.azimuths.size() || f.dzen <= 0) return kNoValue;
  azimuth = Wrapped(azimuth);
  // The rows below and above the azimuth, round the circle: a row of 360 stands for 0.
  size_t below = 0;
  size_t above = 0;
  double belowAt = -1e9;
  double aboveAt = 1e9;
  for (size_t r = 0; r < f.azimuths.size(); ++r) {
    const double a = Wrapped(f.azimuths[r]);
    // Each row is also tried one turn lower and higher, so there is a neighbour on both sides.
    // With rows every 10 degrees from 0 to 350, azimuth 355 falls between 350 and the 0 row seen
    // at 360. Comparing strictly with the best so far keeps the first of two rows at the same
    // azimuth.
    for (const double at : {a, a - 360.0, a + 360.0}) {
      if (at <= azimuth && at > belowAt) {
        belowAt = at;
        below = r;
      }
      if (at >= azimuth && at < aboveAt) {
        aboveAt = at;
        above = r;
      }
    }
  }
  const double lo = RowAt(f, below, zenith);
  const double hi = RowAt(f, above, zenith);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return kNoValue;
  // An azimuth exactly on a row finds that row on both sides; returning here avoids 0 / 0.
  // Elsewhere a single row meets itself a full turn away and gives its own value.
  if (aboveAt - belowAt < 1e-9) return lo;
  const double w = (azimuth - belowAt) / (aboveAt - belowAt);
  return lo + w * (hi - lo);
}

QImage DrawPolarPicture(const PolarPlotData& data, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(std::clamp(size.height() / 40, 8, 16));
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int line = metrics.height();
  painter.setPen(Qt::black);
  // The antenna's name, and below it what the discs show.
  const QString lines[] = {QString::fromStdString(data.antenna),
                           QStringLiteral("PCV by azimuth and elevation (mm)")};
  for (int k = 0; k < 2; ++k) {
    painter.drawText(QRect(0, line / 2 + k * line, size.width(), line), Qt::AlignCenter,
                     metrics.elidedText(lines[k], Qt::ElideRight, size.width() - 4));
  }
  const size_t discs = std::min(data.frequencies.size(), kDiscsDrawn);
  if (discs == 0) return image;
  const double scale = ScaleOf(data.frequencies);

  // The discs side by side, or one above the other in a picture taller than wide; room for the
  // title above, the scale below, the compass letters round each disc and its code under it.
  const bool stacked = size.height() > size.width();
  const size_t columns = stacked ? 1 : discs;
  const size_t rows = stacked ? discs : 1;
  const double top = 3.5 * line;
  const double bottom = 4.0 * line;
  const double cellWidth = static_cast<double>(size.width()) / static_cast<double>(columns);
  const double cellHeight = (size.height() - top - bottom) / static_cast<double>(rows);
  // Room for the letters and the code comes off the cell first. For two discs at 800x600 with a
  // line of 18 the width decides: 200 - 27 = 173 against 232.5 - 39.6 = 192.9. The floor of 4
  // keeps the radius positive in tiny pictures, as DrawDisc divides by it.
  const double radius =
      std::max(4.0, std::min(cellWidth / 2 - 1.5 * line, cellHeight / 2 - 2.2 * line));
  for (size_t k = 0; k < discs; ++k) {
    const double column = static_cast<double>(stacked ? 0 : k);
    const double row = static_cast<double>(stacked ? k : 0);
    const QPointF centre(cellWidth * (column + 0.5), top + cellHeight * (row + 0.5) - 0.6 * line);
    DrawDisc(painter, data.frequencies[k], centre, radius, scale);
  }

  // The scale: a bar from -scale to +scale under the discs.
  const double barWidth = std::min(size.width() * 0.6, 420.0);
  const QRectF bar((size.width() - barWidth) / 2, size.height() - 2.5 * line, barWidth, line * 0.8);
  QLinearGradient gradient(bar.topLeft(), bar.topRight());
  for (int s = 0; s <= 10; ++s) gradient.setColorAt(s / 10.0, ScaleColor(s / 5.0 - 1.0));
  painter.fillRect(bar, gradient);
  painter.setPen(QPen(QColor(90, 90, 90), 1));
  painter.drawRect(bar);
  painter.setPen(Qt::black);
  // The label strip reaches up to 60 pixels past the bar, equally on both sides, so 0 stays
  // centred under it: at 800 wide the bar starts at 190 and the labels at 130.
  const double labelsLeft = std::max(0.0, bar.left() - 60);
  const QRectF labels(labelsLeft, bar.bottom() + 2, size.width() - 2 * labelsLeft, line);
  painter.drawText(labels, Qt::AlignLeft, Millimetres(-scale));
  painter.drawText(labels, Qt::AlignHCenter, QStringLiteral("0"));
  painter.drawText(labels, Qt::AlignRight, Millimetres(scale));
  return image;
}

platform::Result<> SavePolarPng(const PolarPlotData& data, const std::string& path, QSize size) {
  if (platform::Result<> r = CheckPictureSize(size); !r) return r;
  // DrawPolarPicture would return a page with only the title, so an empty list counts as a failure
  // here.
  if (data.frequencies.empty())
    return platform::Fail("no azimuth-dependent pattern to draw; " + path + " not written");
  platform::Result<std::string> png = PngOf(DrawPolarPicture(data, size));
  if (!png) return platform::Fail(png.message());
  return platform::WriteFileAtomic(path, *png);
}

}  // namespace plot
