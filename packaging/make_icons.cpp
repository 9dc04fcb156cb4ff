// make_icons OUTPUT_FOLDER: writes the program's icon as the desktop expects
// it, OUTPUT_FOLDER/hicolor/scalable/apps/lumora.svg and
// OUTPUT_FOLDER/hicolor/NxN/apps/lumora.png, drawn by the window's own code.
#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <iostream>

#include "shell/artwork.h"

namespace {

constexpr int kSvgSide = 256;

bool writeSvg(const QString& folder) {
    QSvgGenerator svg;
    svg.setFileName(folder + QStringLiteral("/lumora.svg"));
    svg.setSize({kSvgSide, kSvgSide});
    // The view box matches the size, so one painter unit is one SVG unit and the icon is drawn for
    // a 256 square.
    svg.setViewBox(QRect(0, 0, kSvgSide, kSvgSide));
    svg.setTitle(QStringLiteral("Lumora"));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    lumora::paintLumoraIcon(painter, kSvgSide);
    // Ending the painter finishes the SVG, so its result counts towards success.
    return painter.end();
}

bool writePng(const QString& folder, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds arbitrary pixels; without the fill, whatever the icon does not cover
    // would be noise instead of transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    lumora::paintLumoraIcon(painter, side);
    painter.end();
    return image.save(folder + QStringLiteral("/lumora.png"));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: make_icons OUTPUT_FOLDER\n";
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    const QString scalable = root + QStringLiteral("/scalable/apps");
    bool written = QDir().mkpath(scalable) && writeSvg(scalable);
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = root + QStringLiteral("/%1x%1/apps").arg(side);
        // `written` stands last because at the front one failure would make && skip the remaining
        // sizes. This way every size is tried, and one failure still gives exit code 1.
        written = QDir().mkpath(folder) && writePng(folder, side) && written;
    }
    if (!written) {
        std::cerr << "make_icons: could not write the icons into " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
