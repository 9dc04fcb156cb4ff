/*
 * Paints the program's icon and logo from code instead of image files. Both go through
 * drawNetwork, which places node centres given in a unit square into whatever box it receives, so
 * one drawing serves every size. The icon is a shaded tile with the network on it, painted once
 * per icon size; the logo sets the network beside the name.
 */
#include "shell/artwork.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

#include "common/role_colours.h"

namespace lumora {
namespace {

const QColor kInk{22, 45, 92};
const QColor kGlow{255, 190, 60};

// Node centres of the network glyph in a unit square: three inputs, two
// cells, one output.
constexpr std::array<QPointF, 3> kInputs{{{0.18, 0.22}, {0.18, 0.50}, {0.18, 0.78}}};
constexpr std::array<QPointF, 2> kCells{{{0.50, 0.34}, {0.50, 0.66}}};
constexpr QPointF kOutput{0.82, 0.50};

QPointF scaled(QPointF unit, const QRectF& box) {
    return {box.left() + unit.x() * box.width(), box.top() + unit.y() * box.height()};
}

void drawNetwork(QPainter& painter, const QRectF& box, const QColor& wires) {
    const qreal unit = std::min(box.width(), box.height());
    // Thin wires would fade at small sizes, so the pen is at least 1 wide: for a 16-pixel icon the
    // box is about 13.1 wide, and 0.045 of that is only 0.59.
    painter.setPen(QPen(wires, std::max(1.0, unit * 0.045), Qt::SolidLine, Qt::RoundCap));
    // The wires come first so that the discs drawn later cover their ends.
    for (const auto input : kInputs) {
        for (const auto cell : kCells) painter.drawLine(scaled(input, box), scaled(cell, box));
    }
    for (const auto cell : kCells) painter.drawLine(scaled(cell, box), scaled(kOutput, box));

    const qreal radius = unit * 0.085;
    painter.setPen(Qt::NoPen);
    for (const auto input : kInputs) {
        painter.setBrush(fixedColour(ColourRole::ZeroVec).lighter(170));
        painter.drawEllipse(scaled(input, box), radius, radius);
    }
    for (const auto cell : kCells) {
        painter.setBrush(fixedColour(ColourRole::OneVec).lighter(150));
        painter.drawEllipse(scaled(cell, box), radius, radius);
    }
    painter.setBrush(kGlow);
    painter.drawEllipse(scaled(kOutput, box), radius * 1.35, radius * 1.35);
}

QPixmap iconPixmap(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintLumoraIcon(painter, side);
    return pixmap;
}

}  // namespace

void paintLumoraIcon(QPainter& painter, int side) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the smoothed edge inside the pixmap.
    const QRectF tile(0.5, 0.5, side - 1.0, side - 1.0);
    QLinearGradient shade(tile.topLeft(), tile.bottomRight());
    shade.setColorAt(0, kInk.lighter(140));
    shade.setColorAt(1, kInk);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(tile, side * 0.18, side * 0.18);
    drawNetwork(painter, tile.adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06), QColor(230, 236, 250));
}

QIcon lumoraIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(iconPixmap(side));
    return icon;
}

QPixmap lumoraLogo(QSize size, qreal devicePixelRatio) {
    // The pixmap has physical pixels while painting uses logical units: a size of 100 x 20 at
    // ratio 2 gives 200 x 40 pixels. The ratio must be set before the painter starts.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal height = size.height();
    const QRectF glyph(0, 0, height, height);
    drawNetwork(painter, glyph.adjusted(1, 1, -1, -1), kInk.lighter(160));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    const QString name = QStringLiteral("LUMORA");
    const QRectF text(height + 2, 0, size.width() - height - 2, height);
    // The largest size at which the name fits beside the glyph.
    for (int pixels = static_cast<int>(height * 0.7); pixels > 6; --pixels) {
        // Tries sizes downwards, from 28 for a height of 40, and stops at the first that fits. If
        // none fits, 7 remains.
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(name) <= text.width()) break;
    }
    painter.setFont(font);
    painter.setPen(kInk);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name);
    return pixmap;
}

}  // namespace lumora
