// What both pictures draw around a plot: its frame, the ticks along its
// bottom and left edges with their values, and the axes' titles.
#pragma once

#include <optional>

#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class QPainter;

namespace lumora {

void drawPlotFrame(QPainter& painter, const QRectF& plot);

// What lies inside `plot` of a line or a polygon.  SVG files are written
// without the painter's clip, so geometry that may reach past the plot is
// cut here before it is drawn, in every output alike.
std::optional<QLineF> clippedToPlot(const QLineF& line, const QRectF& plot);
QPolygonF clippedToPlot(const QPolygonF& polygon, const QRectF& plot);

// A tick below the plot at `x`, its value centred under it in a box
// `labelWidth` wide.
void drawBottomTick(QPainter& painter, const QRectF& plot, double x, const QString& value, double em,
                    double labelWidth);

// A tick left of the plot at `y`, its value right-aligned before it.
void drawLeftTick(QPainter& painter, const QRectF& plot, double y, const QString& value, double em);

// `below` centred under the tick values; `beside` turned upwards, centred on
// the vertical line at `besideX`.
void drawAxisTitles(QPainter& painter, const QRectF& plot, double em, const QString& below, const QString& beside,
                    double besideX);

}  // namespace lumora
