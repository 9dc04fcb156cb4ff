// A separate, non-modal window that shows one picture at its own size and
// saves it as PNG or SVG.  Its owner tells it what to show after each step:
// a picture, or a plain note where there is nothing to draw.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "pictures/picture_file.h"

class QPushButton;

namespace lumora {

class Platform;

// Where a picture window may go, in screen pixels: the screen's available
// area, the main window's frame, and what must stay in view (the counters
// and grids of the panel the picture illustrates, the other picture window).
struct PictureRoom {
    QRect available;
    QRect owner;
    std::vector<QRect> keepClear;
};

// What a picture window is made of: the picture as drawn at the window's
// zoom, the smallest it may be shown at, and what lies around it (the
// desktop's frame, the margins and the buttons).
struct PictureWindowParts {
    QSize canvas;
    QSize smallestCanvas;
    QSize chrome;
};

// The frame geometry of a picture window.  Beside the main window where the
// screen has room for at least the smallest picture, else over the main
// window where it covers nothing of `keepClear`; the picture as large as
// the room allows up to its full size, its proportions kept.  Where no room
// holds even the smallest picture: that size against the screen's right
// edge.
QRect pictureWindowPlace(const PictureRoom& room, const PictureWindowParts& parts);

class PictureWindow final : public QWidget {
    Q_OBJECT  // so that tests find it by its type

public:
    // A top-level window of `owner`'s, closed with it; hidden until shown.
    PictureWindow(QWidget& owner, Platform& platform, const QString& name, const QString& caption,
                  QSize pictureSize);

    // `paint` draws the picture at the size it is given; `title` goes into
    // an SVG file and `proposedFile` is the name the save dialog offers.
    void showPicture(PicturePainter paint, const QString& title, const QString& proposedFile);
    void showNote(const QString& note);

    bool showsPicture() const { return static_cast<bool>(paint_); }
    const QString& note() const { return note_; }
    // What the window shows now, painted as its canvas paints it.
    QImage shownImage() const;

    // Asks for a .png or .svg file and writes the picture at its shown size.
    void SavePicture_Click();

    // What the window must leave in view when it is placed (screen pixels).
    void setKeepClear(std::function<std::vector<QRect>()> keepClear) { keepClear_ = std::move(keepClear); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Canvas;

    // The owner's zoom: the button's text and the picture, which is drawn
    // for its size at factor 1 and scaled, so that its text grows as the
    // main window's does.
    void followZoom(bool resizeWindow);
    PicturePainter zoomedPainter() const;
    void placeBesideOwner();
    std::function<std::vector<QRect>()> keepClear_;

    QWidget& owner_;
    Platform& platform_;
    double zoom_ = 1.0;
    bool placed_ = false;
    Canvas* canvas_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
    PicturePainter paint_;
    QString title_;
    QString proposedFile_;
    QString note_;
};

}  // namespace lumora
