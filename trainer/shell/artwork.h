// The program's pictures, drawn in code so that they scale with the screen:
// the window icon and the logo of the top band.
#pragma once

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSize>

namespace lumora {

// A three-layer network on a dark tile: three inputs, two cells, one output.
QIcon lumoraIcon();

// The icon's tile and network on a side x side square; also what the icon
// files of the desktop entry are drawn with.
void paintLumoraIcon(QPainter& painter, int side);

// The product name beside a small network, for ImageLogo.
QPixmap lumoraLogo(QSize size, qreal devicePixelRatio = 1.0);

}  // namespace lumora
