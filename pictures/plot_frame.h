// What both pictures draw around a plot: its frame, the ticks along its
// bottom and left edges with their values, and the axes' titles.
#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace lumora {

void drawPlotFrame(QPainter& painter, const QRectF& plot);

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
