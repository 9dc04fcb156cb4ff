// Saving a picture as PNG or SVG, chosen by the file's extension.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QByteArray>
#include <QSize>

#include "common/replace_file.h"

class QPainter;

namespace lumora {

enum class PictureFormat { Png, Svg };

// ".png" or ".svg", in any case; empty for any other extension.
std::optional<PictureFormat> pictureFormatOf(const std::filesystem::path& path);

using PicturePainter = std::function<void(QPainter&, QSize)>;

// The picture painted at `size`, as the bytes of a PNG or an SVG file.
QByteArray renderPicture(PictureFormat format, QSize size, const PicturePainter& paint, const QString& title = {});

// Renders and writes the file whole (an existing file stays as it was when
// the write fails).  The format comes from the extension, which must be one
// of the two.
WriteOutcome savePicture(const std::filesystem::path& path, QSize size, const PicturePainter& paint,
                         const QString& title = {});

}  // namespace lumora
