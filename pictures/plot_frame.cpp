#include "pictures/plot_frame.h"

#include <QPainter>

#include "pictures/picture_style.h"

namespace lumora {
namespace {

double tickLength(double em) { return 0.4 * em; }

}  // namespace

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
    painter.drawText(QRectF(0, y - 0.7 * em, plot.left() - tick - 0.2 * em, 1.4 * em),
                     Qt::AlignRight | Qt::AlignVCenter, value);
}

void drawAxisTitles(QPainter& painter, const QRectF& plot, double em, const QString& below, const QString& beside,
                    double besideX) {
    painter.setPen(kAxisText);
    painter.drawText(QRectF(plot.left(), plot.bottom() + 1.6 * em, plot.width(), 1.3 * em), Qt::AlignHCenter, below);
    painter.save();
    painter.translate(besideX, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -0.6 * em, plot.height(), 1.3 * em), Qt::AlignHCenter, beside);
    painter.restore();
}

}  // namespace lumora
