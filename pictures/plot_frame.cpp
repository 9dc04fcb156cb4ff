/*
 * Draws the frame, ticks and titles around a plot and cuts lines and polygons to its rectangle.
 * The drawing functions use the font already set on the painter but change its pen, so callers set
 * their own pen afterwards.
 */
#include "pictures/plot_frame.h"

#include <QPainter>

#include <algorithm>

#include "pictures/picture_style.h"

namespace lumora {
namespace {

double tickLength(double em) { return 0.4 * em; }

}  // namespace

std::optional<QLineF> clippedToPlot(const QLineF& line, const QRectF& plot) {
    // Liang-Barsky: the part of p1 + t (p2 - p1), t in [0, 1], inside the rectangle.
    const double dx = line.dx(), dy = line.dy();
    // Each edge narrows this range. A line from (-10, 5) to (10, 5) in a plot 8 wide and 10 high
    // at the origin enters at 0.5 and leaves at 0.9, giving (0, 5) to (8, 5).
    double enter = 0, leave = 1;
    const auto bound = [&](double p, double q) {
        // Parallel to this edge: the line is either wholly inside it or wholly outside, and
        // dividing by p is impossible.
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > leave) return false;
            enter = std::max(enter, t);
        } else {
            if (t < enter) return false;
            leave = std::min(leave, t);
        }
        return true;
    };
    const QPointF a = line.p1();
    if (!bound(-dx, a.x() - plot.left()) || !bound(dx, plot.right() - a.x()) || !bound(-dy, a.y() - plot.top()) ||
        !bound(dy, plot.bottom() - a.y()) || enter > leave)
        return std::nullopt;
    return QLineF(line.pointAt(enter), line.pointAt(leave));
}

QPolygonF clippedToPlot(const QPolygonF& polygon, const QRectF& plot) { return polygon.intersected(QPolygonF(plot)); }

void drawPlotFrame(QPainter& painter, const QRectF& plot) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kFrameLine, 1));
    painter.drawRect(plot);
}

void drawBottomTick(QPainter& painter, const QRectF& plot, double x, const QString& value, double em,
                    double labelWidth) {
    const double tick = tickLength(em);
    painter.setPen(QPen(kFrameLine, 1));
    painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tick));
    painter.setPen(kAxisText);
    painter.drawText(QRectF(x - labelWidth / 2, plot.bottom() + tick, labelWidth, 1.3 * em),
                     Qt::AlignHCenter | Qt::AlignTop, value);
}

void drawLeftTick(QPainter& painter, const QRectF& plot, double y, const QString& value, double em) {
    const double tick = tickLength(em);
    painter.setPen(QPen(kFrameLine, 1));
    painter.drawLine(QPointF(plot.left() - tick, y), QPointF(plot.left(), y));
    painter.setPen(kAxisText);
    // The label box starts at the picture's left edge, so the number may use all the room beside
    // the plot.
    painter.drawText(QRectF(0, y - 0.7 * em, plot.left() - tick - 0.2 * em, 1.4 * em),
                     Qt::AlignRight | Qt::AlignVCenter, value);
}

void drawAxisTitles(QPainter& painter, const QRectF& plot, double em, const QString& below, const QString& beside,
                    double besideX) {
    painter.setPen(kAxisText);
    painter.drawText(QRectF(plot.left(), plot.bottom() + 1.6 * em, plot.width(), 1.3 * em), Qt::AlignHCenter, below);
    painter.save();
    // The origin moves to the title's centre before turning, so the text box is laid out around
    // zero, with the plot's height as its width. The text reads upwards.
    painter.translate(besideX, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -0.6 * em, plot.height(), 1.3 * em), Qt::AlignHCenter, beside);
    painter.restore();
}

}  // namespace lumora
