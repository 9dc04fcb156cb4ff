// Sizes inside a picture, derived from its size alone so that a test can
// find where things were drawn without a painter.
#pragma once

#include <algorithm>

#include <QFont>
#include <QSize>

namespace lumora {

// The height of the pictures' text in pixels: readable from 400 pixels up,
// not oversized on a large picture.
inline double pictureEm(QSize size) { return std::clamp(std::min(size.width(), size.height()) / 36.0, 11.0, 22.0); }

inline QFont pictureFont(double em, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(em * 0.85 + 0.5));
    font.setBold(bold);
    return font;
}

}  // namespace lumora
