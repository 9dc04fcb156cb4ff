/*
 * Paints a two-dimensional network picture in layers. The picture size alone fixes the pixel
 * layout, and the vectors' bounding box fixes the window onto the plane; together they make the
 * PlaneFrame that every drawing step uses to turn plane points into pixels. Inside the plot the
 * tint goes down first, then the strips of a known build, the hyperplanes and the vectors, each
 * over the one before. The legend, axes and title follow once the plot's clipping is lifted. Which
 * sides of a hyperplane the second layer uses is worked out once and shared by the strips, the
 * line styles and the legend.
 */
#include "pictures/network_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "evaluation/network_evaluation.h"
#include "common/number_text.h"
#include "pictures/picture_axes.h"
#include "pictures/picture_layout.h"
#include "pictures/picture_style.h"
#include "pictures/plot_frame.h"

namespace lumora {

// Each margin is the strip width times dmin times 0.2495, a little under a quarter: dmin 2 and a
// strip of 1 give 0.499. A dmin of 0 makes both margins 0, so the bands have no width.
StripThresholds stripThresholds(float dmin, float strip1, float strip0) {
    return {dmin * strip1 * 0.2495f, strip0 * dmin * 0.2495f};
}

// Tries each selected 1-vec against each selected 0-vec, so the work grows with ones times zeros
// times the dimension. Squared distances are compared and the root is taken once at the end.
float smallestDistance(const VectorSet& vectors, Selection selection) {
    const int n = vectors.dimension;
    double best = std::numeric_limits<double>::infinity();
    // The selection counts a prefix of each set; the second bound stops the loop at the end of the
    // set when the selection is larger.
    for (int i = 0; i < selection.ones && i < vectors.numEx; ++i) {
        for (int j = 0; j < selection.zeros && j < vectors.numXx; ++j) {
            double sum = 0;
            for (int k = 0; k < n; ++k) {
                // Vectors lie one after another, n components each. The cast makes the subtraction
                // run in double, so that close vectors lose no digits to float rounding.
                const double d = static_cast<double>(vectors.ex[static_cast<std::size_t>(i * n + k)]) -
                                 vectors.xx[static_cast<std::size_t>(j * n + k)];
                sum += d * d;
            }
            best = std::min(best, sum);
        }
    }
    // The best value is still infinite when either selection is empty or the vectors hold no
    // usable pair; 0 is returned then rather than infinity.
    return std::isfinite(best) ? static_cast<float>(std::sqrt(best)) : 0.0f;
}

// Reads the signs in the second layer's weights: a cell with a positive weight on neuron h uses
// its positive side, one with a negative weight the other. Different cells may use different
// sides, so both flags can be set. A weight of exactly 0 sets neither. The result has one entry
// per first-layer row, which the painting functions rely on when they index it by h.
std::vector<HyperplaneSides> hyperplaneSides(const NetworkWeights& network) {
    const LayerMatrix& first = network.layer(1);
    const LayerMatrix& second = network.layer(2);
    std::vector<HyperplaneSides> sides(static_cast<std::size_t>(std::max<int>(first.rows, 0)));
    for (int c = 0; c < second.rows; ++c) {
        // Column 0 of a row holds the constant term, so neuron h is found in column h + 1. The
        // second bound keeps the read inside a layer with fewer columns.
        for (int h = 0; h < first.rows && h + 1 < second.cols; ++h) {
            const float weight = second.at(c, h + 1);
            if (weight > 0) sides[static_cast<std::size_t>(h)].positive = true;
            if (weight < 0) sides[static_cast<std::size_t>(h)].negative = true;
        }
    }
    return sides;
}

// The y axis is turned over: pixels count downwards, while the plane's top() is its lowest y. With
// a plane from 0 to 1 and a plot from pixel 100 to 300, y = 0 lands on 300 and y = 0.25 on 250.
// The plane's width and height must not be 0.
QPointF PlaneFrame::toPixel(double x, double y) const {
    const double px = plot_.left() + (x - plane_.left()) / plane_.width() * plot_.width();
    const double py = plot_.bottom() - (y - plane_.top()) / plane_.height() * plot_.height();
    return {px, py};
}

// The exact inverse of toPixel, apart from rounding; a change to one needs the same change to the
// other, or the tint would no longer match the lines and vectors drawn over it.
QPointF PlaneFrame::toPlane(QPointF pixel) const {
    const double x = plane_.left() + (pixel.x() - plot_.left()) / plot_.width() * plane_.width();
    const double y = plane_.top() + (plot_.bottom() - pixel.y()) / plot_.height() * plane_.height();
    return {x, y};
}

namespace {

// The areas of the picture in pixels, with em as the unit for text and spacing.
struct NetworkLayout {
    double em = 12;
    QRectF title;
    QRectF plot;
    QRectF legend;
};

// Margins are counted in em, so they grow with the text. The legend gets 17 em but at most 38 % of
// the width: with em 12 it is 204 pixels wide in a picture of 800, and 152 in one of 400. The plot
// ends 1.2 em left of the legend.
NetworkLayout networkLayout(QSize size) {
    NetworkLayout layout;
    const double em = pictureEm(size);
    layout.em = em;
    const double w = size.width();
    const double h = size.height();
    const double legendWidth = std::min(17.0 * em, w * 0.38);
    layout.title = QRectF(0, 0, w, 2.4 * em);
    // Whole pixels, so that the tint's pixels are the plot's.
    layout.plot = QRectF(QRectF(QPointF(4.6 * em, 2.6 * em), QPointF(w - legendWidth - 1.2 * em, h - 3.4 * em)).toRect());
    layout.legend = QRectF(QPointF(w - legendWidth, 2.6 * em), QPointF(w - 0.6 * em, h - 3.4 * em));
    return layout;
}

// The bounding box of both kinds of vectors, with the lowest y as top(), the convention PlaneFrame
// expects. Vectors of another dimension are not read; for them, and for empty sets, the unit
// square stands in, so that axes can still be drawn.
QRectF vectorBounds(const VectorSet& vectors) {
    double xmin = std::numeric_limits<double>::infinity(), ymin = xmin;
    double xmax = -xmin, ymax = -xmin;
    const auto take = [&](const std::vector<float>& values) {
        // Components come in pairs x, y. A NaN changes no bound, because every comparison with it
        // is false and std::min and std::max then keep their first argument.
        for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
            xmin = std::min<double>(xmin, values[i]);
            xmax = std::max<double>(xmax, values[i]);
            ymin = std::min<double>(ymin, values[i + 1]);
            ymax = std::max<double>(ymax, values[i + 1]);
        }
    };
    if (vectors.dimension == 2) {
        take(vectors.ex);
        take(vectors.xx);
    }
    if (!std::isfinite(xmin)) return QRectF(0, 0, 1, 1);
    return QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax));
}

// A first-layer hyperplane w . x + b = 0 as a unit normal and an offset:
// the signed distance of x from it is n . x + offset.
struct Hyperplane {
    // Has length 1 when valid, and points to the side where the neuron's activation is positive.
    QPointF normal;
    double offset = 0;
    bool valid = false;
};

// Column 0 is the constant b, columns 1 and 2 the weights. Dividing all three by the weights'
// length turns the activation into a distance: b = -1.5 with weights 3 and 4 gives the normal
// (0.6, 0.8) and the offset -0.3.
Hyperplane hyperplaneOf(const LayerMatrix& first, int h) {
    const double b = first.at(h, 0), w1 = first.at(h, 1), w2 = first.at(h, 2);
    const double length = std::hypot(w1, w2);
    // Weights that are both 0 describe no line. Written as a negated test, the first condition
    // also turns away a NaN length; such rows come back with valid false and the callers skip
    // them.
    if (!(length > 0) || !std::isfinite(length) || !std::isfinite(b)) return {};
    return {QPointF(w1 / length, w2 / length), b / length, true};
}

// The band of points whose signed distance from the hyperplane lies between
// `from` and `to`, long enough to cross the whole plane window.
QPolygonF bandPolygon(const PlaneFrame& frame, const Hyperplane& plane, double from, double to) {
    const QRectF window = frame.plane();
    const QPointF centre = window.center();
    const QPointF n = plane.normal;
    // Drops a perpendicular from the window's centre onto the hyperplane. For the normal (1, 0),
    // offset -0.5 and centre (2, 2) the distance is 1.5 and the foot is (0.5, 2).
    const double distance = n.x() * centre.x() + n.y() * centre.y() + plane.offset;
    const QPointF foot = centre - distance * n;
    const QPointF along(-n.y(), n.x());
    // A line that crosses the window passes within half a diagonal of its centre, so two diagonals
    // each way from the foot put the band's ends well outside.
    const double reach = 2.0 * std::hypot(window.width(), window.height());
    QPolygonF polygon;
    // The corners go round the band, so the polygon does not cross itself. The first two are the
    // ends of the edge at `from`; hyperplaneLine depends on that order.
    for (const QPointF corner : {foot + from * n - reach * along, foot + from * n + reach * along,
                                 foot + to * n + reach * along, foot + to * n - reach * along}) {
        polygon << frame.toPixel(corner.x(), corner.y());
    }
    return polygon;
}

// A band of no width: its first two corners are the two ends of the hyperplane itself.
QLineF hyperplaneLine(const PlaneFrame& frame, const Hyperplane& plane) {
    const QPolygonF band = bandPolygon(frame, plane, 0, 0);
    return QLineF(band[0], band[1]);
}

// The PNN output at the centre of every pixel of the plot, as a tint.
QImage regionTint(const PlaneFrame& frame, const NetworkWeights& network) {
    // The same aligned rectangle that paintNetworkPicture draws the image into, so one image pixel
    // falls on one plot pixel and nothing is scaled.
    const QRect pixels = frame.plot().toAlignedRect();
    QImage image(pixels.size(), QImage::Format_RGB32);
    const QRgb one = kOneRegionTint.rgb();
    const QRgb zero = kZeroRegionTint.rgb();
    for (int row = 0; row < image.height(); ++row) {
        // Format_RGB32 stores each pixel as a 32-bit QRgb, which is what makes this cast fit.
        // Writing whole rows avoids a setPixel call for each point.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            // The half pixel moves from the pixel's corner to its centre. The network is evaluated
            // once per pixel, so a plot of 500 by 400 costs 200,000 evaluations; this dominates
            // the time for a large picture.
            const QPointF point = frame.toPlane(QPointF(pixels.left() + column + 0.5, pixels.top() + row + 0.5));
            const float vector[2] = {static_cast<float>(point.x()), static_cast<float>(point.y())};
            line[column] = pnnOutput(network, vector) == 1 ? one : zero;
        }
    }
    return image;
}

// `sides` must come from hyperplaneSides for the same network, because it is indexed by
// first-layer row. No pen is set, so an outline cannot make a band look wider than its margin.
void paintStrips(QPainter& painter, const PlaneFrame& frame, const NetworkWeights& network,
                 const std::vector<HyperplaneSides>& sides, StripThresholds thresholds) {
    painter.setPen(Qt::NoPen);
    const LayerMatrix& first = network.layer(1);
    for (int h = 0; h < first.rows; ++h) {
        const Hyperplane plane = hyperplaneOf(first, h);
        if (!plane.valid) continue;
        // A cell keeps its 1-vecs more than t1 on the side it uses and
        // excludes 0-vecs at least t0 on the other.
        for (const int side : {+1, -1}) {
            const auto& used = sides[static_cast<std::size_t>(h)];
            // The Strip1 band lies on the side in use and the Strip0 band on the opposite one. For
            // side +1 they run from 0 to t1 and from 0 to -t0; for side -1 both are mirrored. A
            // hyperplane used from both sides gets all four bands.
            if (!(side > 0 ? used.positive : used.negative)) continue;
            painter.setBrush(kStrip1Band);
            painter.drawPolygon(clippedToPlot(bandPolygon(frame, plane, 0, side * thresholds.t1), frame.plot()));
            painter.setBrush(kStrip0Band);
            painter.drawPolygon(clippedToPlot(bandPolygon(frame, plane, 0, -side * thresholds.t0), frame.plot()));
        }
    }
}

// Runs after paintStrips, so the line stays visible where the two bands meet. A hyperplane that no
// cell uses has no strips and is dashed.
void paintHyperplanes(QPainter& painter, const PlaneFrame& frame, const NetworkWeights& network,
                      const std::vector<HyperplaneSides>& sides, double em) {
    const LayerMatrix& first = network.layer(1);
    for (int h = 0; h < first.rows; ++h) {
        const Hyperplane plane = hyperplaneOf(first, h);
        if (!plane.valid) continue;
        const auto& used = sides[static_cast<std::size_t>(h)];
        QPen pen(kHyperplaneLine, std::max(1.5, em * 0.12));
        if (!used.positive && !used.negative) pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        // Clipping can leave nothing when the hyperplane passes outside the window, and then no
        // line is drawn.
        if (const auto inside = clippedToPlot(hyperplaneLine(frame, plane), frame.plot())) painter.drawLine(*inside);
    }
}

void paintVectors(QPainter& painter, const PlaneFrame& frame, const VectorSet& vectors,
                  const std::optional<BuildOfNetwork>& build, double em) {
    // The radius and pen width follow the text size but have a floor, so that the dots can still
    // be told apart in a small picture.
    const double radius = std::max(3.0, em * 0.33);
    const auto paintKind = [&](const std::vector<float>& values, int used, const QColor& colour) {
        for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
            // i steps over components, so i / 2 is the vector's index. The build used the first
            // `used` vectors: with 3 vectors and 2 used, the first two are filled and the third is
            // a white dot with a coloured rim.
            const bool filled = static_cast<int>(i / 2) < used;
            painter.setPen(QPen(colour, std::max(1.2, em * 0.12)));
            painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::white));
            painter.drawEllipse(frame.toPixel(values[i], values[i + 1]), radius, radius);
        }
    };
    // Without a known build every vector is drawn alike, filled.
    const int onesUsed = build ? build->selection.ones : vectors.numEx;
    const int zerosUsed = build ? build->selection.zeros : vectors.numXx;
    // The 1-vecs are drawn last and cover a 0-vec at the same place.
    paintKind(vectors.xx, zerosUsed, kPictureZeroVec);
    paintKind(vectors.ex, onesUsed, kPictureOneVec);
}

void paintPlaneAxes(QPainter& painter, const PlaneFrame& frame, const NetworkPictureInput& input, double em) {
    const DecimalSymbol decimal = input.decimal;
    const QRectF plot = frame.plot();
    const QRectF plane = frame.plane();
    drawPlotFrame(painter, plot);
    painter.setFont(pictureFont(em));
    // Asks for one tick per 4 em of axis and at least 2, so that labels keep their distance: a
    // plot 480 pixels wide with em 12 asks for 10.
    const AxisTicks xs = axisTicks(plane.left(), plane.right(), std::max(2, static_cast<int>(plot.width() / (4 * em))));
    for (const double x : xs.values) {
        // Only the x of the converted point is used, so the 0 given for y has no effect; the left
        // ticks below do the same with x.
        drawBottomTick(painter, plot, frame.toPixel(x, 0).x(),
                       QString::fromStdString(tickText(x, xs.decimals, decimal)), em, 8 * em);
    }
    const AxisTicks ys = axisTicks(plane.top(), plane.bottom(), std::max(2, static_cast<int>(plot.height() / (4 * em))));
    for (const double y : ys.values) {
        drawLeftTick(painter, plot, frame.toPixel(0, y).y(), QString::fromStdString(tickText(y, ys.decimals, decimal)),
                     em);
    }
    drawAxisTitles(painter, plot, em, QString::fromStdString(input.xAxis), QString::fromStdString(input.yAxis), 0.6 * em);
}

// One legend line: a swatch drawn by `swatch` in a square of one em, then
// the text.  A measuring legend draws nothing and only finds the room its
// lines take, so that a small picture can shrink its legend to fit.
class Legend {
public:
    // Sets the painter's font, which the text measurements below depend on. The font stays set
    // after the legend is gone.
    Legend(QPainter& painter, QRectF area, double em, bool measuring)
        : painter_(painter), area_(area), em_(em), y_(area.top()), measuring_(measuring) {
        painter_.setFont(pictureFont(em));
    }

    template <class Swatch>
    void entry(const QString& text, Swatch swatch) {
        const QRectF box(area_.left(), y_ + 0.2 * em_, 1.1 * em_, 1.1 * em_);
        const double textLeft = box.right() + 0.5 * em_;
        // The width and the next line's position are updated before the measuring pass returns, so
        // both passes lay the lines out alike.
        widest_ = std::max(widest_, textLeft - area_.left() + painter_.fontMetrics().horizontalAdvance(text));
        y_ += 1.6 * em_;
        if (measuring_) return;
        // The swatch changes pen and brush as it likes; the saved state keeps that from reaching
        // the text and the next entry.
        painter_.save();
        swatch(box);
        painter_.restore();
        painter_.setPen(kAxisText);
        painter_.drawText(QRectF(textLeft, box.top() - 0.2 * em_, area_.right() - textLeft, 1.5 * em_),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    void note(const QString& text) {
        // The height of a million pixels leaves the text free to wrap to as many lines as the
        // legend's width requires; the rectangle really used then gives the next position.
        const QRectF rect(area_.left(), y_ + 0.3 * em_, area_.width(), 1e6);
        const QRectF used = painter_.boundingRect(rect, Qt::AlignLeft | Qt::TextWordWrap, text);
        widest_ = std::max(widest_, used.width());
        y_ = used.bottom() + 0.3 * em_;
        if (measuring_) return;
        painter_.setPen(kAxisText);
        painter_.drawText(rect, Qt::AlignLeft | Qt::TextWordWrap, text);
    }

    // The room the lines took.
    QSizeF used() const { return {widest_, y_ - area_.top()}; }

private:
    QPainter& painter_;
    QRectF area_;
    double em_;
    // Top of the next line; it only moves down.
    double y_;
    bool measuring_;
    double widest_ = 0;
};

// Measuring and drawing go through the same calls, so a line added here is counted in the fitting
// without further work. Returns the room taken at this em.
QSizeF paintNetworkLegend(QPainter& painter, const NetworkLayout& layout, const NetworkPictureInput& input,
                          const std::vector<HyperplaneSides>& sides, double em, bool measuring) {
    Legend legend(painter, layout.legend, em, measuring);
    // Repeats the radius and pen formulas of paintVectors with the legend's em, so that the sample
    // looks like the dots in the plot; change both together.
    const auto dot = [em](const QColor& colour, bool filled) {
        return [em, colour, filled](QPainter& p, QRectF box) {
            p.setPen(QPen(colour, std::max(1.2, em * 0.12)));
            p.setBrush(filled ? QBrush(colour) : QBrush(Qt::white));
            const double r = std::max(3.0, em * 0.33);
            p.drawEllipse(box.center(), r, r);
        };
    };
    // An overlay given as the default QColor() is invalid and means there is none, as for the two
    // output tints.
    const auto fill = [](const QColor& under, const QColor& over) {
        return [under, over](QPainter& p, QRectF box) {
            p.setPen(QPen(kFrameLine, 1));
            p.setBrush(under);
            p.drawRect(box);
            if (over.isValid()) {
                p.setPen(Qt::NoPen);
                p.setBrush(over);
                p.drawRect(box);
            }
        };
    };
    const auto line = [em](Qt::PenStyle style) {
        return [em, style](QPainter& p, QRectF box) {
            QPen pen(kHyperplaneLine, std::max(1.5, em * 0.12));
            pen.setStyle(style);
            p.setPen(pen);
            p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        };
    };
    // Legend::entry calls a swatch with its box alone; this adds the painter. The swatch is
    // captured by copy, since it is a temporary at each call.
    const auto with = [&painter](auto swatch) { return [&painter, swatch](QRectF box) { swatch(painter, box); }; };

    if (input.build) {
        legend.entry(QStringLiteral("1-vec used by the build"), with(dot(kPictureOneVec, true)));
        // The hollow dot is explained only when the build left some vectors out, since otherwise
        // none is drawn.
        if (input.build->selection.ones < input.vectors.numEx)
            legend.entry(QStringLiteral("1-vec not used"), with(dot(kPictureOneVec, false)));
        legend.entry(QStringLiteral("0-vec used by the build"), with(dot(kPictureZeroVec, true)));
        if (input.build->selection.zeros < input.vectors.numXx)
            legend.entry(QStringLiteral("0-vec not used"), with(dot(kPictureZeroVec, false)));
    } else {
        legend.entry(QStringLiteral("1-vec"), with(dot(kPictureOneVec, true)));
        legend.entry(QStringLiteral("0-vec"), with(dot(kPictureZeroVec, true)));
    }
    legend.entry(QStringLiteral("hyperplane (layer 1)"), with(line(Qt::SolidLine)));
    const bool unused = std::any_of(sides.begin(), sides.end(), [](auto s) { return !s.positive && !s.negative; });
    if (unused) legend.entry(QStringLiteral("hyperplane no cell uses"), with(line(Qt::DashLine)));
    if (input.build) {
        // These are the strip widths the build was given, not the margins t1 and t0 that set the
        // width of the bands in the plot.
        const auto strip = [&](double value) { return QString::fromStdString(formatStripWidth(value, input.decimal)); };
        legend.entry(QStringLiteral("Strip1 ") + strip(input.build->strip1) + QStringLiteral(", 1-vec side"),
                     with(fill(Qt::white, kStrip1Band)));
        legend.entry(QStringLiteral("Strip0 ") + strip(input.build->strip0) + QStringLiteral(", 0-vec side"),
                     with(fill(Qt::white, kStrip0Band)));
    }
    legend.entry(QStringLiteral("PNN output 1"), with(fill(kOneRegionTint, QColor())));
    legend.entry(QStringLiteral("PNN output 0"), with(fill(kZeroRegionTint, QColor())));
    const int h = input.network.layer(1).rows;
    const int c = input.network.layer(2).rows;
    legend.note(QStringLiteral("H = %1 %2, C = %3 %4")
                    .arg(h)
                    .arg(h == 1 ? QStringLiteral("hyperplane") : QStringLiteral("hyperplanes"))
                    .arg(c)
                    .arg(c == 1 ? QStringLiteral("cell") : QStringLiteral("cells")));
    if (!input.build) {
        legend.note(QStringLiteral("Opened network: the strips and the vectors used by its build are not known, so "
                                   "no strips are drawn and every vector is drawn filled."));
    }
    return legend.used();
}

// The legend at the picture's text size, or smaller where a small picture
// has not the room for it.
void paintFittedNetworkLegend(QPainter& painter, const NetworkLayout& layout, const NetworkPictureInput& input,
                              const std::vector<HyperplaneSides>& sides) {
    double em = layout.em;
    // Measures, shrinks and measures again, because text wraps differently at a new size and does
    // not scale exactly. A legend needing 260 pixels where 200 are free gives fit 0.77, and em
    // goes from 12 to about 8.95; the factor 0.97 leaves a little slack.
    for (int pass = 0; pass < 3; ++pass) {
        const QSizeF used = paintNetworkLegend(painter, layout, input, sides, em, true);
        const double fit = std::min({1.0, layout.legend.width() / std::max(used.width(), 1.0),
                                     layout.legend.height() / std::max(used.height(), 1.0)});
        if (fit >= 1.0) break;
        em *= fit * 0.97;
    }
    // The size never falls below 5, even when the lines then need more room than there is.
    paintNetworkLegend(painter, layout, input, sides, std::max(em, 5.0), false);
}

}  // namespace

PlaneFrame networkPlaneFrame(QSize size, const VectorSet& vectors) {
    const QRectF plot = networkLayout(size).plot;
    QRectF plane = vectorBounds(vectors);
    // A box 1 wide and 1 high gets a margin of 0.12 on each side and becomes 1.24 by 1.24. A
    // single point has no extent, so it gets a margin of 1 instead and a window of 2 by 2; without
    // it the scale would divide by 0.
    const double span = std::max({plane.width(), plane.height(), 1e-6});
    const double margin = span > 1e-6 ? 0.12 * span : 1.0;
    plane.adjust(-margin, -margin, margin, margin);
    // Equal scales, so that distances and right angles look as they are.
    const double scale = std::min(plot.width() / plane.width(), plot.height() / plane.height());
    const QPointF centre = plane.center();
    // The tighter axis sets the scale and the other shows more of the plane. For that 1.24 square
    // in a plot of 620 by 310 the scale is 250 pixels per unit, and the window becomes 2.48 by
    // 1.24 around the same centre.
    const double width = plot.width() / scale;
    const double height = plot.height() / scale;
    return PlaneFrame(plot, QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height));
}

QRectF networkLegendRect(QSize size) { return networkLayout(size).legend; }

// An empty string means that the picture can be drawn; paintNetworkPicture makes the same test
// before it evaluates the network.
std::string networkPictureProblem(const NetworkWeights& network, const VectorSet& vectors) {
    if (!isThreeLayerNetwork(network) || network.inputDimension() != 2)
        return "The network picture needs a network of input dimension 2; this network has input dimension " +
               std::to_string(network.inputDimension()) + ".";
    if (vectors.dimension != 2)
        return "The network picture needs vectors of dimension 2; these have dimension " +
               std::to_string(vectors.dimension) + ".";
    return {};
}

void paintNetworkPicture(QPainter& painter, QSize size, const NetworkPictureInput& input) {
    const NetworkLayout layout = networkLayout(size);
    const PlaneFrame frame = networkPlaneFrame(size, input.vectors);
    const std::vector<HyperplaneSides> sides = hyperplaneSides(input.network);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
    // When the network or the vectors do not fit, the layers and the legend are left out, and the
    // picture shows just its axes and title.
    if (networkPictureProblem(input.network, input.vectors).empty()) {
        // The clip belongs to this inner state. Restoring it before the legend matters, because
        // the legend, tick labels and titles lie outside the plot and would be cut away.
        painter.save();
        painter.setClipRect(frame.plot());
        // The tint fills every pixel of the plot, so it has to come before the other layers.
        painter.drawImage(frame.plot().toAlignedRect(), regionTint(frame, input.network));
        if (input.build) {
            paintStrips(painter, frame, input.network, sides,
                        stripThresholds(input.build->dmin, input.build->strip1, input.build->strip0));
        }
        paintHyperplanes(painter, frame, input.network, sides, layout.em);
        paintVectors(painter, frame, input.vectors, input.build, layout.em);
        painter.restore();
        paintFittedNetworkLegend(painter, layout, input, sides);
    }
    // Comes after the tint, so that the frame line is not painted over.
    paintPlaneAxes(painter, frame, input, layout.em);
    painter.setFont(pictureFont(layout.em * 1.1, true));
    painter.setPen(kAxisText);
    painter.drawText(layout.title, Qt::AlignCenter, QString::fromStdString(input.title));
    painter.restore();
}

}  // namespace lumora
