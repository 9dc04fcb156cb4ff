/*
 * Delivers a text through a modal Qt box or, failing that, standard error, and predicts whether Qt
 * can start. guiAvailable works from the environment alone, so it can run before an application
 * object exists. messageBoxesVisible needs that object and asks Qt which platform is loaded.
 * showMessage repeats this second check on each call, so the same text can go to either place
 * depending on when it is shown.
 */
#include "common/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdlib>
#include <iostream>
#include <string>

namespace lumora {
namespace {

bool isHeadlessPlatform(std::string_view name) { return name == "offscreen" || name == "minimal"; }

// The platform requested through QT_QPA_PLATFORM: the first entry of its
// list, without plugin arguments.
std::string requestedPlatform() {
    const char* const value = std::getenv("QT_QPA_PLATFORM");
    if (value == nullptr) return {};
    const std::string request(value);
    return request.substr(0, request.find_first_of(";:"));
}

bool environmentHas(const char* name) {
    const char* const value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Turns CR LF into LF and keeps a CR that no LF follows. "a\r\nb" becomes "a\nb\n"; an empty text
// becomes one newline.
std::string withNewlines(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result += text[i];
    }
    if (!result.ends_with('\n')) result += '\n';
    return result;
}

}  // namespace

bool guiAvailable() {
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    const std::string platform = requestedPlatform();
    if (isHeadlessPlatform(platform)) return true;
    if (platform.starts_with("wayland")) return environmentHas("WAYLAND_DISPLAY");
    return environmentHas("DISPLAY") || environmentHas("WAYLAND_DISPLAY");
#endif
}

bool messageBoxesVisible() {
    // The cast also fails for a plain QCoreApplication, under which a widget such as QMessageBox
    // cannot be created.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    return !isHeadlessPlatform(QGuiApplication::platformName().toStdString());
}

void showMessage(std::string_view text, MessageIcon icon, std::string_view title) {
    if (!messageBoxesVisible()) {
        std::cerr << withNewlines(text) << std::flush;
        return;
    }
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok);
    box.exec();
}

}  // namespace lumora
