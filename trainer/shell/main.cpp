// Lumora2, the main program: one window to build, save, open and evaluate
// networks.
#include <QApplication>

#include <iostream>

#include "form1.h"
#include "instance_lock.h"
#include "message_box.h"
#include "number_format_probe.h"
#include "program_folders.h"
#include "qt_platform.h"
#include "settings_store.h"
#include "startup.h"

int main(int argc, char* argv[]) {
    if (!lumora::guiAvailable()) {
        std::cerr << "Lumora2 needs a desktop display, and none was found.\n";
        return 1;
    }
    QApplication application(argc, argv);

    lumora::QtPlatform platform;
    lumora::SettingsStore settings;
    lumora::SingleInstanceLock instanceLock;
    const auto window = lumora::startMainProgram(lumora::NumberFormatProbe(),
                                                 {platform, settings, instanceLock, lumora::programFolders()});
    // Ended at start (number-format conflict, or already running).
    if (!window) return 1;
    return application.exec();
}
