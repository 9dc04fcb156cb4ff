/*
 * Turns a caller's painting function into the bytes of a PNG or an SVG and writes them to disk.
 * Saving first picks the format from the path's extension, then renders the whole picture in
 * memory, and only then replaces the file, so a refused name or an empty rendering never touches
 * what is on disk. Both formats run the same painter at the same size; the SVG text is afterwards
 * patched to state that size in pixels.
 */
#include "pictures/picture_file.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace lumora {
namespace {

// The generator states the picture's size in millimetres at its own 72
// dots per inch, so viewers, at 96, show it a third larger than the PNG of
// the same picture: the size is given in pixels instead.
QByteArray withPixelSize(QByteArray svg, QSize size) {
    const qsizetype start = svg.indexOf("<svg");
    if (start < 0) return svg;
    const qsizetype end = svg.indexOf('>', start);
    if (end < 0) return svg;
    QByteArray tag = svg.mid(start, end - start);
    // The leading space in the pattern keeps names that merely end in "width", such as
    // stroke-width, from matching. Only the opening tag is searched, so the shapes keep their
    // sizes.
    static const QRegularExpression width(QStringLiteral("\\swidth=\"[^\"]*\""));
    static const QRegularExpression height(QStringLiteral("\\sheight=\"[^\"]*\""));
    QString text = QString::fromUtf8(tag);
    text.replace(width, QStringLiteral(" width=\"%1px\"").arg(size.width()));
    text.replace(height, QStringLiteral(" height=\"%1px\"").arg(size.height()));
    svg.replace(start, end - start, text.toUtf8());
    return svg;
}

}  // namespace

std::optional<PictureFormat> pictureFormatOf(const std::filesystem::path& path) {
    const auto utf8 = path.extension().u8string();
    std::string extension(utf8.begin(), utf8.end());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") return PictureFormat::Png;
    if (extension == ".svg") return PictureFormat::Svg;
    return std::nullopt;
}

QByteArray renderPicture(PictureFormat format, QSize size, const PicturePainter& paint, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == PictureFormat::Png) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&image);
            paint(painter, size);
        }
        image.save(&buffer, "PNG");
    } else {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(title);
        QPainter painter(&generator);
        paint(painter, size);
        // Ending the painter makes the generator finish the document; patched earlier, the bytes
        // would be incomplete.
        painter.end();
        bytes = withPixelSize(bytes, size);
    }
    return bytes;
}

WriteOutcome savePicture(const std::filesystem::path& path, QSize size, const PicturePainter& paint,
                         const QString& title) {
    const auto format = pictureFormatOf(path);
    if (!format) return {false, "the picture's name must end in .png or .svg"};
    const QByteArray bytes = renderPicture(*format, size, paint, title);
    if (bytes.isEmpty()) return {false, "the picture could not be rendered"};
    return replaceFileContents(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace lumora
