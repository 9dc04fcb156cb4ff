// The platform layer on Qt: real dialogs, pointer, processes and viewers.
#pragma once

#include <QSize>

class QFileDialog;

#include "shell/platform.h"

namespace lumora {

// The file dialog's size at a zoom, within 90 % of the available screen.
QSize fileDialogSize(double zoom, QSize available);

// Sizes a file dialog for the program's zoom, and lets its list's columns
// (size, type, date) grow with the text they hold: Qt sets their widths
// once, for the desktop's font.
void prepareFileDialog(QFileDialog& dialog, double zoom);

class QtPlatform final : public Platform {
public:
    QtPlatform() = default;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;
    ~QtPlatform() override;

    void showMessage(const QString& text, MessageIcon icon) override;
    std::unique_ptr<OpenQuestion> askAside(const QString& text, std::function<void(bool yes)> answered) override;
    FileDialogResult showFileDialog(const FileDialogRequest& request) override;
    void setBusyPointer(bool busy) override;
    void processPendingEvents() override;
    WaitedProcess runAndWait(const QString& program, const QStringList& arguments) override;
    bool openDocument(const QString& path) override;
    bool openInTextEditor(const QString& path) override;

private:
    bool busy_ = false;
};

}  // namespace lumora
