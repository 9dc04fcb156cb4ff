/*
 * Paints the test outputs of a network as two views side by side: a histogram of the 1-vecs' and
 * 0-vecs' outputs with the cutoffs marked, and their ROC curve. outputsOfRun sorts a run's outputs
 * into the two kinds. The histogram counts them into bins, and its HistogramFrame turns counts
 * into bar rectangles, while the ROC curve is made from the unbinned outputs. All positions come
 * from one layout computed from the picture size, so the rectangles handed to callers are the ones
 * painted.
 */
#include "pictures/outputs_picture.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "common/number_text.h"
#include "pictures/picture_axes.h"
#include "pictures/picture_layout.h"
#include "pictures/picture_style.h"
#include "pictures/plot_frame.h"
#include "evaluation/roc.h"

namespace lumora {

// Fewer than one bin is raised to one. NaN outputs are left out before binOf sees them, because a
// NaN would pass through the clamp and has no valid conversion to an index.
OutputHistogram outputHistogram(std::span<const double> ones, std::span<const double> zeros, int bins) {
    bins = std::max(bins, 1);
    OutputHistogram histogram{std::vector<int>(static_cast<std::size_t>(bins)),
                              std::vector<int>(static_cast<std::size_t>(bins))};
    const auto binOf = [bins](double output) {
        // In ten-thousandths, so that 0.15 shown lies in the bin that starts at 0.15.
        const double shown = std::round(output * 10000.0);
        // With 20 bins an output stored as 0.69999999 rounds to 7000, and 7000 * 20 / 10000 is bin
        // 14, which starts at 0.70; without the rounding it would fall into bin 13.
        const double bin = std::floor(shown * bins / 10000.0);
        // An output of 1.0 comes out as bin 20 of 20 and is put into the last one, 19; outputs
        // below 0 go into bin 0. The clamp works on the double, so even an infinite output is in
        // range before the cast.
        return static_cast<std::size_t>(std::clamp(bin, 0.0, static_cast<double>(bins - 1)));
    };
    for (const double output : ones)
        if (!std::isnan(output)) ++histogram.ones[binOf(output)];
    for (const double output : zeros)
        if (!std::isnan(output)) ++histogram.zeros[binOf(output)];
    return histogram;
}

// The test set tells which rows are 1-vecs and which are 0-vecs, and the run holds one output per
// row. A row number outside the run's outputs is passed over, so the lists can be shorter than the
// set. The titles keep their defaults for the caller to fill in.
OutputsPictureInput outputsOfRun(const EvaluationRun& run, const VectorSet& test, DecimalSymbol decimal) {
    OutputsPictureInput input;
    input.cutoff1 = run.cutoff1;
    input.cutoff0 = run.cutoff0;
    input.decimal = decimal;
    const auto take = [&run](const std::vector<std::int16_t>& rows, std::vector<double>& into) {
        for (const auto row : rows)
            if (row >= 0 && static_cast<std::size_t>(row) < run.actualOutputs.size())
                into.push_back(run.actualOutputs[static_cast<std::size_t>(row)]);
    };
    take(test.exRows, input.ones);
    take(test.xxRows, input.zeros);
    return input;
}

namespace {

struct OutputsLayout {
    double em = 12;
    QRectF title;
    QRectF legend;
    QRectF histogram;
    QRectF roc;
};

// The ROC square is sized first and the histogram takes the width that is left. With em 12 and a
// picture of 900 by 500, the height allows 401.6 and the width 0.40 * 900 - 60 = 300, so the side
// is 300; the square starts at 588 and the histogram ends near 514.
OutputsLayout outputsLayout(QSize size) {
    OutputsLayout layout;
    const double em = pictureEm(size);
    layout.em = em;
    const double w = size.width();
    const double h = size.height();
    const double top = 4.8 * em;
    const double bottom = h - 3.4 * em;
    // At least one pixel, so that a tiny picture does not give a negative side.
    const double side = std::max(1.0, std::min(bottom - top, w * 0.40 - 5.0 * em));
    layout.title = QRectF(0, 0, w, 2.4 * em);
    layout.legend = QRectF(4.6 * em, 2.5 * em, w - 5.2 * em, 1.6 * em);
    // Whole pixels, so that bar heights can be measured to the pixel.
    layout.roc = QRectF(QRectF(w - 1.0 * em - side, top, side, side).toRect());
    // Between them the ROC square's tick labels and its rotated title
    // (5.2 em), and an em of air so that the title stands clear of the
    // histogram's border.
    layout.histogram = QRectF(QRectF(QPointF(4.6 * em, top), QPointF(layout.roc.left() - 6.2 * em, bottom)).toRect());
    return layout;
}

// The maximum over both kinds, because their bars share one count axis; 0 when nothing was
// counted.
int largestCount(const OutputHistogram& histogram) {
    int largest = 0;
    for (int k = 0; k < histogram.bins(); ++k)
        largest = std::max({largest, histogram.ones[static_cast<std::size_t>(k)],
                            histogram.zeros[static_cast<std::size_t>(k)]});
    return largest;
}

// Room above the highest bar, and a whole number of vectors at the top.
double countAxisTop(int largest) { return std::max(1.0, std::ceil(largest * 1.1)); }

QString text(double value, int decimals, DecimalSymbol decimal) {
    return QString::fromStdString(tickText(value, decimals, decimal));
}

// `frame` must have been made from this histogram and this layout, since bar heights, ticks and
// cutoff lines are all placed by it.
void paintHistogram(QPainter& painter, const OutputsLayout& layout, const OutputsPictureInput& input,
                    const OutputHistogram& histogram, const HistogramFrame& frame) {
    const double em = layout.em;
    const QRectF plot = frame.plot;
    drawPlotFrame(painter, plot);
    // Bars over the frame, with sharp edges: their heights are the counts.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < histogram.bins(); ++k) {
        painter.setBrush(kPictureOneVec);
        painter.drawRect(frame.bar(k, true, histogram.ones[static_cast<std::size_t>(k)]));
        painter.setBrush(kPictureZeroVec);
        painter.drawRect(frame.bar(k, false, histogram.zeros[static_cast<std::size_t>(k)]));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    painter.setFont(pictureFont(em));
    for (int k = 0; k <= 10; ++k) {
        const double value = k / 10.0;
        drawBottomTick(painter, plot, plot.left() + value * plot.width(), text(value, 1, input.decimal), em, 6 * em);
    }
    // Dividing the height by the scale gives back the top of the count axis that
    // outputsHistogramFrame chose.
    const AxisTicks counts = axisTicks(0, plot.height() / frame.pixelsPerVector, 5);
    for (const double count : counts.values) {
        // When the highest counts are small, the tick step can be a fraction, and a tick at 0.5
        // vectors would mean nothing.
        if (count != std::floor(count)) continue;  // whole vectors only
        drawLeftTick(painter, plot, plot.bottom() - count * frame.pixelsPerVector, text(count, 0, input.decimal), em);
    }
    drawAxisTitles(painter, plot, em, QString::fromStdString(input.valueTitle), QStringLiteral("vectors per bin"),
                   0.6 * em);

    // The cutoffs: a 1-vec succeeds at or above the first, a 0-vec at or below the second.
    // Each label on its own row, outwards from the middle where there is room.
    const auto cutoffLine = [&](double cutoff, const QString& name, bool outwardsLeft, int row) {
        // Just the line's position is held inside the plot; the label still shows the cutoff's
        // real value.
        const double x = plot.left() + std::clamp(cutoff, 0.0, 1.0) * plot.width();
        QPen pen(Qt::black, std::max(1.5, em * 0.12));
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(kAxisText);
        const QString label = name + QStringLiteral(" ") + text(cutoff, 2, input.decimal);
        // Clear of the dashed line by half an em, whichever side it is on.
        const double gap = 0.5 * em;
        const double width = painter.fontMetrics().horizontalAdvance(label) + gap + 0.2 * em;
        // A label goes to its preferred side if it fits there and to the other if not. With the
        // plot starting at 55, a line at 100 and a label 80 wide, the left side would begin at 20,
        // so the label moves right.
        const bool left = outwardsLeft ? x - width >= plot.left() : x + width > plot.right();
        const double top = plot.top() + (0.2 + 1.4 * row) * em;
        const QRectF box = left ? QRectF(x - width, top, width - gap, 1.3 * em)
                                : QRectF(x + gap, top, width, 1.3 * em);
        painter.drawText(box, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, label);
    };
    // The labels have separate rows, so they do not overlap even when both cutoffs are equal.
    cutoffLine(input.cutoff1, QStringLiteral("cutoff 1:"), false, 0);
    cutoffLine(input.cutoff0, QStringLiteral("cutoff 0:"), true, 1);
}

void paintRoc(QPainter& painter, const OutputsLayout& layout, const OutputsPictureInput& input) {
    const double em = layout.em;
    const QRectF square = layout.roc;
    // Rates from 0 to 1 to pixels, with the true positive rate growing upwards.
    const auto at = [&square](double fpr, double tpr) {
        return QPointF(square.left() + fpr * square.width(), square.bottom() - tpr * square.height());
    };
    // The diagonal is the reference for outputs that do not tell the two kinds apart, where the
    // area is 0.5.
    painter.setPen(QPen(kFrameLine, 1, Qt::DotLine));
    painter.drawLine(at(0, 0), at(1, 1));
    const std::vector<RocPoint> curve = rocCurve(input.ones, input.zeros);
    if (!curve.empty()) {
        QPolygonF line;
        for (const RocPoint& point : curve) line << at(point.falsePositiveRate, point.truePositiveRate);
        QPolygonF area = line;
        // The two lower corners close the curve into the region beneath it. The line itself is
        // kept apart, so that it is stroked without these closing edges.
        area << at(1, 0) << at(0, 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 128, 0, 40));
        painter.drawPolygon(area);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(200, 90, 0), std::max(2.0, em * 0.16)));
        painter.drawPolyline(line);
    }
    // Drawn after the curve, so that the border stays visible where the curve runs along it.
    drawPlotFrame(painter, square);

    painter.setFont(pictureFont(em));
    const double tick = 0.4 * em;
    for (int k = 0; k <= 5; ++k) {
        const double value = k / 5.0;
        painter.setPen(QPen(kFrameLine, 1));
        painter.drawLine(at(value, 0), at(value, 0) + QPointF(0, tick));
        painter.drawLine(at(0, value), at(0, value) - QPointF(tick, 0));
        painter.setPen(kAxisText);
        painter.drawText(QRectF(at(value, 0).x() - 3 * em, square.bottom() + tick, 6 * em, 1.3 * em),
                         Qt::AlignHCenter, text(value, 1, input.decimal));
        // The label's box ends 0.8 em left of the square, which is 0.4 em clear of the tick. It
        // starts at 4.4 em, and the rotated title below is placed at 4.6 em; outputsLayout leaves
        // the room for both.
        painter.drawText(QRectF(square.left() - 4.4 * em, at(0, value).y() - 0.7 * em, 4 * em - tick, 1.4 * em),
                         Qt::AlignRight | Qt::AlignVCenter, text(value, 1, input.decimal));
    }
    drawAxisTitles(painter, square, em, QStringLiteral("0-vecs at or above (FPR)"),
                   QStringLiteral("1-vecs at or above (TPR)"), square.left() - 4.6 * em);

    const double area = rocArea(input.ones, input.zeros);
    // The area is NaN when it cannot be computed, and the caption then says what is needed instead
    // of showing a number.
    const QString caption = std::isnan(area) ? QStringLiteral("ROC curve: needs 1-vecs and 0-vecs")
                                             : QStringLiteral("ROC curve, area ") + text(area, 4, input.decimal);
    painter.setFont(pictureFont(em, true));
    painter.drawText(QRectF(square.left() - 2 * em, square.top() - 1.6 * em, square.width() + 4 * em, 1.4 * em),
                     Qt::AlignHCenter | Qt::AlignVCenter, caption);
}

// Declared ahead because paintOutputsLegend uses both before their definitions.
QString legendText(const OutputsPictureInput& input, int entry);
double outputsLegendWidth(QPainter& painter, const OutputsPictureInput& input, double em);

void paintOutputsLegend(QPainter& painter, const OutputsLayout& layout, const OutputsPictureInput& input) {
    // Smaller text where a small picture has not the room for the line.
    double em = layout.em;
    const double room = layout.legend.width();
    // Text does not shrink exactly in step with em, so the line is measured again after each
    // change. Needing 600 pixels with 500 free takes em from 12 to 9.7, 3 % less than the plain
    // ratio.
    for (int pass = 0; pass < 3; ++pass) {
        const double needed = outputsLegendWidth(painter, input, em);
        if (needed <= room) break;
        em *= room / needed * 0.97;
    }
    // Below this size the text would be unreadable, so a very narrow picture may cut off the end
    // of the line instead.
    em = std::max(em, 5.0);
    painter.setFont(pictureFont(em));
    double x = layout.legend.left();
    const auto entry = [&](const QColor& colour, const QString& label) {
        const QRectF box(x, layout.legend.top() + 0.25 * em, 1.1 * em, 1.1 * em);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRect(box);
        painter.setPen(kAxisText);
        const QRectF textBox(box.right() + 0.4 * em, layout.legend.top(), 14 * em, layout.legend.height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, label);
        // The next entry starts 1.5 em after the measured end of this text. The swatch, the gaps
        // and this step must add up as in outputsLegendWidth, or the fitting would measure a
        // different line.
        x = painter.boundingRect(textBox, Qt::AlignLeft | Qt::AlignVCenter, label).right() + 1.5 * em;
    };
    entry(kPictureOneVec, legendText(input, 0));
    entry(kPictureZeroVec, legendText(input, 1));
    painter.setPen(kAxisText);
    painter.drawText(QRectF(x, layout.legend.top(), layout.legend.right() - x, layout.legend.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, legendText(input, 2));
}

// One source for the texts, used for measuring as well as painting, so that the two cannot drift
// apart. Entries 0 and 1 have a swatch; any other number gives the closing remark.
QString legendText(const OutputsPictureInput& input, int entry) {
    switch (entry) {
        case 0:
            return QStringLiteral("1-vecs (%1)").arg(input.ones.size());
        case 1:
            return QStringLiteral("0-vecs (%1)").arg(input.zeros.size());
        default:
            return QStringLiteral("%1 bins; dashed: the cutoffs").arg(kOutputBins);
    }
}

// The legend's line as paintOutputsLegend lays it out.
double outputsLegendWidth(QPainter& painter, const OutputsPictureInput& input, double em) {
    // Measuring needs the font set on the painter; the restore leaves the caller's font as it was.
    painter.save();
    painter.setFont(pictureFont(em));
    const QFontMetricsF metrics = painter.fontMetrics();
    double width = 0;
    // Two entries of swatch, gap, text and the space after it; the closing remark has neither
    // swatch nor trailing space.
    for (int entry = 0; entry < 2; ++entry)
        width += 1.1 * em + 0.4 * em + metrics.horizontalAdvance(legendText(input, entry)) + 1.5 * em;
    width += metrics.horizontalAdvance(legendText(input, 2));
    painter.restore();
    return width;
}

}  // namespace

// A bin is divided into a gap of 8 %, the 1-vec bar, the 0-vec bar beside it and another 8 %. For
// bins 20 pixels wide, the bars start at 1.6 and 10 and are 8.4 wide. Bars grow upwards from the
// plot's bottom edge, and a count of 0 has no height.
QRectF HistogramFrame::bar(int bin, bool oneVecs, int count) const {
    const double width = plot.width() / bins;
    const double left = plot.left() + bin * width + (oneVecs ? 0.08 : 0.5) * width;
    const double height = count * pixelsPerVector;
    return QRectF(left, plot.bottom() - height, 0.42 * width, height);
}

// The scale follows the highest bar: a plot 280 pixels high and a largest count of 25 give an axis
// up to 28 and so 10 pixels per vector. At least one bin is assumed, because bar() divides by that
// number.
HistogramFrame outputsHistogramFrame(QSize size, const OutputHistogram& histogram) {
    HistogramFrame frame;
    frame.plot = outputsLayout(size).histogram;
    frame.bins = std::max(histogram.bins(), 1);
    frame.pixelsPerVector = frame.plot.height() / countAxisTop(largestCount(histogram));
    return frame;
}

QRectF outputsRocRect(QSize size) { return outputsLayout(size).roc; }

// The frame is made by the same function that callers can use, so bars measured in a finished
// picture can be checked against the counts. The outer save and restore give the painter back with
// its font, pen and hints unchanged.
void paintOutputsPicture(QPainter& painter, QSize size, const OutputsPictureInput& input) {
    const OutputsLayout layout = outputsLayout(size);
    const OutputHistogram histogram = outputHistogram(input.ones, input.zeros);
    const HistogramFrame frame = outputsHistogramFrame(size, histogram);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
    paintHistogram(painter, layout, input, histogram, frame);
    paintRoc(painter, layout, input);
    paintOutputsLegend(painter, layout, input);
    painter.setFont(pictureFont(layout.em * 1.1, true));
    painter.setPen(kAxisText);
    painter.drawText(layout.title, Qt::AlignCenter, QString::fromStdString(input.title));
    painter.restore();
}

}  // namespace lumora
