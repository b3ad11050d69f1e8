// The polar picture of an azimuth-dependent phase-centre variation: per frequency a disc whose
// centre is the zenith and whose rim is the horizon, azimuth clockwise from north at the top,
// each point coloured by the variation there (blue below zero, white at zero, red above, one
// scale for all discs, shown below them). The antenna information dialog shows it beside the
// curves and the command line's drawing step saves it as a PNG; both draw it here.
#pragma once

#include <QImage>
#include <QSize>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "plot/PolarPattern.h"

namespace plot {

// What the polar picture shows: the antenna's name (UTF-8) and the frequencies with azimuth
// rows (the first two are drawn).
struct PolarPlotData {
  std::string antenna;
  std::vector<PolarFrequency> frequencies;
};

// The variation of f at azimuth and zenith (degrees), linear between the neighbouring rows and
// zeniths, the azimuths wrapping round at 360; NaN beyond the grid's zeniths or without rows.
double PatternValueAt(const PolarFrequency& f, double azimuth, double zenith);

// The picture at size pixels (white where there is no pattern). Needs a QGuiApplication.
QImage DrawPolarPicture(const PolarPlotData& data, QSize size);

// Draws the picture at size pixels into a PNG file at path (written whole or not at all).
// Fails for a size beyond 1 to 10000 pixels each, or no frequency with rows.
platform::Result<> SavePolarPng(const PolarPlotData& data, const std::string& path, QSize size);

}  // namespace plot
