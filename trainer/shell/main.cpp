// Lumora2, the main program: one window to build, save, open and evaluate
// networks.
#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

#include "common/message_box.h"
#include "common/number_format_probe.h"
#include "common/program_folders.h"
#include "shell/form1.h"
#include "shell/instance_lock.h"
#include "shell/qt_platform.h"
#include "shell/settings_store.h"
#include "shell/startup.h"

namespace {

int endAt(const lumora::CommandLine& line) {
    (*line.exitCode == 0 ? std::cout : std::cerr) << line.output << std::flush;
    return *line.exitCode;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!lumora::guiAvailable()) {
        // --help and --version need no display.
        const lumora::CommandLine line = lumora::parseCommandLine({argv + 1, argv + argc});
        if (line.exitCode == 0) return endAt(line);
        std::cerr << "Lumora2 needs a desktop display, and none was found.\n";
        return 1;
    }
    QApplication application(argc, argv);

    // What Qt's own options (-platform, -style, ...) leave.
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) arguments.push_back(argument.toStdString());
    const lumora::CommandLine line = lumora::parseCommandLine(arguments);
    if (line.exitCode) return endAt(line);

    lumora::QtPlatform platform;
    lumora::SettingsStore settings;
    lumora::SingleInstanceLock instanceLock;
    const auto window = lumora::startMainProgram(
        lumora::NumberFormatProbe(), {platform, settings, instanceLock, lumora::programFolders(), line.file});
    // Ended at start (number-format conflict, or already running).
    if (!window) return 1;
    return application.exec();
}
