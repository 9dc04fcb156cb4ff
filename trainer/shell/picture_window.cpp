#include "shell/picture_window.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "shell/platform.h"
#include "shell/window_zoom.h"

namespace lumora {
namespace {

constexpr char kPictureFilter[] = "PNG picture *.png|*.png|SVG picture *.svg|*.svg";
constexpr char kWrongExtension[] = "A picture is saved as a .png or an .svg file.";

// Goes through UTF-16, so names outside the local 8-bit character set survive.
std::filesystem::path fsPathOf(const QString& path) { return {path.toStdU16String()}; }

constexpr int kButtonFontPixels = 12;
constexpr int kMarginPixels = 6;
constexpr QSize kSmallestCanvas{240, 160};

// Pixel constants are meant for zoom 1; at 1.25 the margin of 6 becomes 7.5 and rounds to 8.
int zoomedBy(int pixels, double zoom) { return static_cast<int>(std::lround(pixels * zoom)); }

// The desktop's border and title bar of a shown window; none before.
QSize frameExtent(const QWidget& window) {
    if (!window.isVisible()) return {0, 0};
    return (window.frameGeometry().size() - window.geometry().size()).expandedTo(QSize(0, 0));
}

// The free rectangles of `region` around `obstacles`: each obstacle that
// lies over the region splits it into the parts left, right, above and
// below of it, and so on until no obstacle is in the way.  A few obstacles
// give a few hundred parts at most.
void collectFree(const QRect& region, const std::vector<QRect>& obstacles, std::vector<QRect>& free) {
    for (const QRect& obstacle : obstacles) {
        if (!obstacle.intersects(region)) continue;
        const QRect parts[] = {
            QRect(region.topLeft(), QPoint(obstacle.left() - 1, region.bottom())),
            QRect(QPoint(obstacle.right() + 1, region.top()), region.bottomRight()),
            QRect(region.topLeft(), QPoint(region.right(), obstacle.top() - 1)),
            QRect(QPoint(region.left(), obstacle.bottom() + 1), region.bottomRight()),
        };
        for (const QRect& part : parts) {
            if (part.isValid()) collectFree(part, obstacles, free);
        }
        return;
    }
    free.push_back(region);
}

// The factor, at most 1, at which the picture and its surroundings fit
// `space`.
double scaleIn(const QRect& space, const PictureWindowParts& parts) {
    const double across = static_cast<double>(space.width() - parts.chrome.width()) / parts.canvas.width();
    const double down = static_cast<double>(space.height() - parts.chrome.height()) / parts.canvas.height();
    return std::min({1.0, across, down});
}

QSize windowAt(double scale, const PictureWindowParts& parts) {
    // Whole pixels, never more than the room (the small term keeps an exact
    // product from falling a pixel short).
    return QSize(static_cast<int>(std::floor(parts.canvas.width() * scale + 1e-6)),
                 static_cast<int>(std::floor(parts.canvas.height() * scale + 1e-6))) +
           parts.chrome;
}

// The best of the free rectangles among `obstacles`: the one that shows the
// picture largest, right of the main window's middle before left of it.
std::optional<QRect> bestPlace(const PictureRoom& room, const std::vector<QRect>& obstacles,
                               const PictureWindowParts& parts) {
    std::vector<QRect> free;
    collectFree(room.available, obstacles, free);
    const double smallest = std::max(static_cast<double>(parts.smallestCanvas.width()) / parts.canvas.width(),
                                     static_cast<double>(parts.smallestCanvas.height()) / parts.canvas.height());
    const int middle = room.owner.center().x();
    std::optional<QRect> best;
    double bestScale = 0;
    bool bestRight = false;
    for (const QRect& space : free) {
        const double scale = scaleIn(space, parts);
        if (scale + 1e-9 < std::min(1.0, smallest)) continue;
        const bool right = space.center().x() >= middle;
        if (best && (scale < bestScale - 1e-9 || (scale < bestScale + 1e-9 && (bestRight || !right)))) continue;
        const QSize size = windowAt(scale, parts);
        // Next to the main window's side that the space lies on, its top
        // level with the main window's as far as the space allows.
        const int left = right ? space.left() : space.right() + 1 - size.width();
        const int top = std::clamp(room.owner.top(), space.top(), space.bottom() + 1 - size.height());
        best = QRect(QPoint(left, top), size);
        bestScale = scale;
        bestRight = right;
    }
    return best;
}

}  // namespace

QRect pictureWindowPlace(const PictureRoom& room, const PictureWindowParts& parts) {
    if (parts.canvas.isEmpty() || room.available.isEmpty())
        return QRect(room.available.topLeft(), parts.canvas + parts.chrome);
    std::vector<QRect> beside = room.keepClear;
    beside.push_back(room.owner);
    if (auto place = bestPlace(room, beside, parts)) return *place;
    if (auto place = bestPlace(room, room.keepClear, parts)) return *place;
    const QSize size = parts.smallestCanvas + parts.chrome;
    const int left = std::max(room.available.left(), room.available.right() + 1 - size.width());
    const int top = std::clamp(room.owner.top(), room.available.top(),
                               std::max(room.available.top(), room.available.bottom() + 1 - size.height()));
    return QRect(QPoint(left, top), size);
}

// Paints the picture at the canvas's size, or the note in its middle.
class PictureWindow::Canvas final : public QWidget {
public:
    Canvas(PictureWindow& window, QSize size) : QWidget(&window), window_(window), size_(size) {
        setObjectName(QStringLiteral("PictureCanvas"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // The zoom is applied at each query, so the layout has to be told with updateGeometry() when
    // it changes.
    QSize sizeHint() const override { return size_ * window_.zoom_; }
    QSize minimumSizeHint() const override { return kSmallestCanvas * window_.zoom_; }

    void paintOnto(QPainter& painter) const {
        const QSize shown = size();
        // Covers every pixel, which shownImage relies on because a new QImage starts with
        // undefined content.
        painter.fillRect(QRect(QPoint(0, 0), shown), Qt::white);
        if (window_.paint_) {
            window_.zoomedPainter()(painter, shown);
            return;
        }
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(0, 0), shown).adjusted(20, 20, -20, -20),
                         Qt::AlignCenter | Qt::TextWordWrap, window_.note_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintOnto(painter);
    }

private:
    // The canvas keeps no picture of its own, so the window must call update() after changing what
    // is shown.
    PictureWindow& window_;
    QSize size_;
};

PictureWindow::PictureWindow(QWidget& owner, Platform& platform, const QString& name, const QString& caption,
                             QSize pictureSize)
    : QWidget(&owner, Qt::Window), owner_(owner), platform_(platform) {
    setObjectName(name);
    setWindowTitle(caption);
    canvas_ = new Canvas(*this, pictureSize);
    save_ = new QPushButton(QStringLiteral("Save picture..."), this);
    save_->setObjectName(QStringLiteral("CommandSavePicture"));
    save_->setToolTip(QStringLiteral("Saves the picture as shown, as PNG or SVG by the file's extension"));
    connect(save_, &QPushButton::clicked, this, [this] { SavePicture_Click(); });
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("CommandClosePicture"));
    close_->setToolTip(QStringLiteral("Closes this window (Escape, Ctrl+W)"));
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // Without a window manager there is no title bar to close the window
    // with: the keys and the button do it.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(canvas_, 1);
    layout->addLayout(buttons);
    followZoom(false);
    owner_.installEventFilter(this);
}

void PictureWindow::followZoom(bool resizeWindow) {
    const double before = zoom_;
    zoom_ = windowZoom(owner_);
    // The main window's style sheet sets its own small fonts; the picture
    // draws its own text, and the button has the desktop's size at the zoom.
    setStyleSheet(QStringLiteral("* { font-size: %1px; }").arg(zoomedBy(kButtonFontPixels, zoom_)));
    const int margin = zoomedBy(kMarginPixels, zoom_);
    layout()->setContentsMargins(margin, margin, margin, margin);
    canvas_->updateGeometry();
    // At another zoom the picture's room is another: placed anew.
    if (resizeWindow && before > 0 && zoom_ != before && isVisible()) {
        layout()->activate();
        placeBesideOwner();
    }
    canvas_->update();
}

PicturePainter PictureWindow::zoomedPainter() const {
    if (!paint_) return {};
    // Captures copies, so the returned painter stays valid when the window gets another picture or
    // zoom. The paint function sees unzoomed units: a canvas of 960 by 640 at zoom 1.5 is passed
    // as 640 by 427.
    return [paint = paint_, zoom = zoom_](QPainter& painter, QSize size) {
        painter.save();
        painter.scale(zoom, zoom);
        paint(painter, QSize(static_cast<int>(std::lround(size.width() / zoom)),
                             static_cast<int>(std::lround(size.height() / zoom))));
        painter.restore();
    };
}

bool PictureWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only watches: the event is passed on and still reaches the owner.
    if (watched == &owner_ && isZoomChange(*event)) followZoom(true);
    return QWidget::eventFilter(watched, event);
}

void PictureWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Places the window at its first show only, so later shows keep where the user moved it.
    if (!placed_) placeBesideOwner();
    placed_ = true;
}

void PictureWindow::placeBesideOwner() {
    // Before its first show the window has no frame of its own yet: the
    // owner's is the best guess.
    const QSize frame = isVisible() ? frameExtent(*this) : frameExtent(owner_);
    const QSize canvas = canvas_->sizeHint();
    const PictureWindowParts parts{canvas, canvas_->minimumSizeHint(), sizeHint() - canvas + frame};
    const PictureRoom room{availableScreenArea(owner_), owner_.frameGeometry(),
                           keepClear_ ? keepClear_() : std::vector<QRect>{}};
    const QRect place = pictureWindowPlace(room, parts);
    resize(place.size() - frame);
    move(place.topLeft());
}

// A set paint_ means a picture, an empty one a note; showPicture and showNote each clear the
// other's content and switch the save button to match.
void PictureWindow::showPicture(PicturePainter paint, const QString& title, const QString& proposedFile) {
    paint_ = std::move(paint);
    title_ = title;
    proposedFile_ = proposedFile;
    note_.clear();
    save_->setEnabled(true);
    canvas_->update();
}

void PictureWindow::showNote(const QString& note) {
    paint_ = nullptr;
    title_.clear();
    note_ = note;
    save_->setEnabled(false);
    canvas_->update();
}

QImage PictureWindow::shownImage() const {
    QImage image(canvas_->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    canvas_->paintOnto(painter);
    return image;
}

void PictureWindow::SavePicture_Click() {
    // With a note shown there is nothing to save, even if this is called without the button.
    if (!paint_) return;
    const FileDialogResult chosen =
        platform_.showFileDialog({proposedFile_, QString::fromLatin1(kPictureFilter), FileDialogMode::Save,
                                  QStringLiteral("Save the picture as PNG or SVG")});
    if (chosen.outcome != FileDialogOutcome::Accepted) return;
    std::filesystem::path file = fsPathOf(chosen.fileName);
    // A name typed without an extension gets the dialog's first type.
    if (!file.has_extension()) file += ".png";
    if (!pictureFormatOf(file)) {
        platform_.showMessage(QString::fromLatin1(kWrongExtension), MessageIcon::Warning);
        return;
    }
    // Uses the canvas's present size and zoom, so resizing the window changes the size of the
    // saved picture.
    const WriteOutcome saved = savePicture(file, canvas_->size(), zoomedPainter(), title_);
    if (!saved) {
        platform_.showMessage(QStringLiteral("Could not save the picture %1: %2")
                                  .arg(QString::fromStdU16String(file.u16string()), QString::fromStdString(saved.reason)),
                              MessageIcon::Warning);
    }
}

}  // namespace lumora
