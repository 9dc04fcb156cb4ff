// Rendering a picture offscreen and reading its pixels back.
#pragma once

#include <functional>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace lumora::testing {

inline QImage renderOffscreen(QSize size, const std::function<void(QPainter&, QSize)>& paint) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, size);
    // Finishes all drawing and releases the image before it is returned.
    painter.end();
    return image;
}

inline QColor pixelAt(const QImage& image, QPointF point) {
    // The cast drops the fraction, which gives the pixel containing the point: 12.9 reads column
    // 12. Points must lie inside the image.
    return image.pixelColor(static_cast<int>(point.x()), static_cast<int>(point.y()));
}

}  // namespace lumora::testing
