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

std::filesystem::path fsPathOf(const QString& path) { return {path.toStdU16String()}; }

constexpr int kButtonFontPixels = 12;
constexpr int kMarginPixels = 6;
constexpr QSize kSmallestCanvas{240, 160};

int zoomedBy(int pixels, double zoom) { return static_cast<int>(std::lround(pixels * zoom)); }

// The desktop's border and title bar of a shown window; none before.
QSize frameExtent(const QWidget& window) {
    if (!window.isVisible()) return {0, 0};
    return (window.frameGeometry().size() - window.geometry().size()).expandedTo(QSize(0, 0));
}

}  // namespace

std::optional<QPoint> placeBeside(const QRect& owner, QSize size, const QRect& available) {
    if (size.height() > available.height()) return std::nullopt;
    const int top = std::clamp(owner.top(), available.top(), available.bottom() + 1 - size.height());
    if (owner.right() + 1 + size.width() <= available.right() + 1) return QPoint(owner.right() + 1, top);
    if (owner.left() - size.width() >= available.left()) return QPoint(owner.left() - size.width(), top);
    return std::nullopt;
}

// Paints the picture at the canvas's size, or the note in its middle.
class PictureWindow::Canvas final : public QWidget {
public:
    Canvas(PictureWindow& window, QSize size) : QWidget(&window), window_(window), size_(size) {
        setObjectName(QStringLiteral("PictureCanvas"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return size_ * window_.zoom_; }
    QSize minimumSizeHint() const override { return kSmallestCanvas * window_.zoom_; }

    void paintOnto(QPainter& painter) const {
        const QSize shown = size();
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
    if (resizeWindow && before > 0 && zoom_ != before) resize(size() * (zoom_ / before));
    canvas_->update();
}

PicturePainter PictureWindow::zoomedPainter() const {
    if (!paint_) return {};
    return [paint = paint_, zoom = zoom_](QPainter& painter, QSize size) {
        painter.save();
        painter.scale(zoom, zoom);
        paint(painter, QSize(static_cast<int>(std::lround(size.width() / zoom)),
                             static_cast<int>(std::lround(size.height() / zoom))));
        painter.restore();
    };
}

bool PictureWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &owner_ && isZoomChange(*event)) followZoom(true);
    return QWidget::eventFilter(watched, event);
}

void PictureWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!placed_) placeBesideOwner();
    placed_ = true;
}

void PictureWindow::placeBesideOwner() {
    // Before its first show the window has no frame of its own yet: the
    // owner's is the best guess.
    const QSize frame = frameExtent(owner_);
    const QSize wanted = (isVisible() ? size() : sizeHint()) + frame;
    const QRect available = availableScreenArea(owner_);
    if (const auto place = placeBeside(owner_.frameGeometry(), wanted, available)) {
        move(*place);
    } else if (!available.isEmpty()) {
        // No room beside: against the screen's right edge, over the test
        // panel rather than over Open to Build.
        move(std::max(available.left(), available.right() + 1 - wanted.width()),
             std::max(available.top(), owner_.frameGeometry().top()));
    }
}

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
    const WriteOutcome saved = savePicture(file, canvas_->size(), zoomedPainter(), title_);
    if (!saved) {
        platform_.showMessage(QStringLiteral("Could not save the picture %1: %2")
                                  .arg(QString::fromStdU16String(file.u16string()), QString::fromStdString(saved.reason)),
                              MessageIcon::Warning);
    }
}

}  // namespace lumora
