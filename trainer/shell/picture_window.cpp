#include "shell/picture_window.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <utility>

#include "shell/platform.h"

namespace lumora {
namespace {

constexpr char kPictureFilter[] = "PNG picture *.png|*.png|SVG picture *.svg|*.svg";
constexpr char kWrongExtension[] = "A picture is saved as a .png or an .svg file.";

std::filesystem::path fsPathOf(const QString& path) { return {path.toStdU16String()}; }

}  // namespace

// Paints the picture at the canvas's size, or the note in its middle.
class PictureWindow::Canvas final : public QWidget {
public:
    Canvas(PictureWindow& window, QSize size) : QWidget(&window), window_(window), size_(size) {
        setObjectName(QStringLiteral("PictureCanvas"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return {240, 160}; }

    void paintOnto(QPainter& painter) const {
        const QSize shown = size();
        painter.fillRect(QRect(QPoint(0, 0), shown), Qt::white);
        if (window_.paint_) {
            window_.paint_(painter, shown);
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
    : QWidget(&owner, Qt::Window), platform_(platform) {
    setObjectName(name);
    setWindowTitle(caption);
    // The main window's style sheet sets its small fonts; the picture
    // draws its own text, and the button keeps the desktop's size.
    setStyleSheet(QStringLiteral("* { font-size: 12px; }"));
    canvas_ = new Canvas(*this, pictureSize);
    save_ = new QPushButton(QStringLiteral("Save picture..."), this);
    save_->setObjectName(QStringLiteral("CommandSavePicture"));
    save_->setToolTip(QStringLiteral("Saves the picture as shown, as PNG or SVG by the file's extension"));
    connect(save_, &QPushButton::clicked, this, [this] { SavePicture_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(canvas_, 1);
    layout->addLayout(buttons);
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
    const WriteOutcome saved = savePicture(file, canvas_->size(), paint_, title_);
    if (!saved) {
        platform_.showMessage(QStringLiteral("Could not save the picture %1: %2")
                                  .arg(QString::fromStdU16String(file.u16string()), QString::fromStdString(saved.reason)),
                              MessageIcon::Warning);
    }
}

}  // namespace lumora
