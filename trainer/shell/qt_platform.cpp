#include "shell/qt_platform.h"

#include "shell/window_style.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QUrl>

namespace lumora {
namespace {

constexpr std::string_view kMessageTitle = "Lumora2";

QWidget* dialogParent() { return QApplication::activeWindow(); }

// The file dialog's size at factor 1, in the program's own proportions.
constexpr QSize kFileDialogSize{620, 400};

QString messageTitle() { return QString::fromUtf8(kMessageTitle.data(), static_cast<qsizetype>(kMessageTitle.size())); }

class QtQuestion final : public OpenQuestion {
public:
    explicit QtQuestion(QMessageBox* box) : box_(box) {}
    ~QtQuestion() override {
        if (!box_) return;
        // Closed by its asker: no answer is given.
        QObject::disconnect(box_, &QMessageBox::finished, nullptr, nullptr);
        box_->close();
    }
    void setText(const QString& text) override {
        if (box_) box_->setText(text);
    }

private:
    QPointer<QMessageBox> box_;
};

}  // namespace

QSize fileDialogSize(double zoom, QSize available) {
    QSize size(static_cast<int>(kFileDialogSize.width() * zoom), static_cast<int>(kFileDialogSize.height() * zoom));
    if (available.isValid() && !available.isEmpty()) size = size.boundedTo(available * 0.9);
    return size;
}

void prepareFileDialog(QFileDialog& dialog, double zoom) {
    dialog.resize(fileDialogSize(zoom, dialog.screen() ? dialog.screen()->availableGeometry().size() : QSize()));
    // The detail list: the name takes what the other columns leave, and
    // they are as wide as their widest text, also as the folder's entries
    // come in.
    for (QTreeView* list : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setMinimumSectionSize(header->fontMetrics().averageCharWidth() * 4);
        for (int column = 0; column < header->count(); ++column)
            header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
}

QtPlatform::~QtPlatform() { setBusyPointer(false); }

void QtPlatform::showMessage(const QString& text, MessageIcon icon) {
    const QByteArray utf8 = text.toUtf8();
    lumora::showMessage(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), icon,
                        kMessageTitle);
}

std::unique_ptr<OpenQuestion> QtPlatform::askAside(const QString& text, std::function<void(bool yes)> answered) {
    auto* box = new QMessageBox(QMessageBox::Question, messageTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                dialogParent());
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Asked over a window that a build keeps disabled: the question itself
    // takes the user's answer.
    box->setEnabled(true);
    QObject::connect(box, &QMessageBox::finished, box,
                     [answered = std::move(answered)](int result) { answered(result == QMessageBox::Yes); });
    box->open();
    return std::make_unique<QtQuestion>(box);
}

FileDialogResult QtPlatform::showFileDialog(const FileDialogRequest& request) {
    const DialogStart start = dialogStart(request.fileName);
    QFileDialog dialog(dialogParent(), request.title, start.folder, qtFileFilter(request.filter));
    const bool opening = request.mode == FileDialogMode::Open;
    dialog.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!start.offeredName.isEmpty()) dialog.selectFile(start.offeredName);
    // Its text follows the window's zoom (the application's font); its
    // size, which Qt keeps from the last dialog, and its columns follow too.
    prepareFileDialog(dialog, programZoom());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {FileDialogOutcome::Cancelled, request.fileName};
    }
    return {FileDialogOutcome::Accepted, dialog.selectedFiles().constFirst()};
}

void QtPlatform::setBusyPointer(bool busy) {
    // Override cursors stack; keep exactly one while busy.
    if (busy == busy_ || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    busy_ = busy;
}

void QtPlatform::processPendingEvents() { QCoreApplication::processEvents(); }

WaitedProcess QtPlatform::runAndWait(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // The child's own output goes where ours goes; nothing is captured.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) return WaitedProcess::NotStarted;
    process.waitForFinished(-1);
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return succeeded ? WaitedProcess::Ended : WaitedProcess::Failed;
}

#if !defined(_WIN32)
// Runs the desktop's opener on `path` and tells whether it succeeded: a
// start that works is not enough, since with no application for the type
// (or none installed) xdg-open ends at once with a non-zero status.  Most
// openers hand the file on and end within moments; one still running after
// the wait is running the application itself, and is left to end on its own.
bool runDesktopOpener(const QString& path) {
    constexpr int kOpenerWaitMs = 3000;
    auto* process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({path});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(-1)) {
        delete process;
        return false;
    }
    if (process->waitForFinished(kOpenerWaitMs)) {
        const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}
#endif

bool QtPlatform::openDocument(const QString& path) {
    // The viewer reports nothing back, so a missing document has to be
    // caught here.
    if (!QFileInfo::exists(path)) return false;
#if defined(_WIN32)
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#else
    return runDesktopOpener(path);
#endif
}

bool QtPlatform::openInTextEditor(const QString& path) {
#if defined(_WIN32)
    return QProcess::startDetached(QStringLiteral("notepad.exe"), {QDir::toNativeSeparators(path)});
#else
    // The desktop's default application for the file, which for the
    // system's plain-text files is the user's text editor.
    return runDesktopOpener(path);
#endif
}

}  // namespace lumora
