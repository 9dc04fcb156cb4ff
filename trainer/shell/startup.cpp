#include "shell/startup.h"

#include "shell/form1.h"
#include "shell/instance_lock.h"
#include "shell/platform.h"
#include "shell/settings_store.h"
#include "common/sample_data_names.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>

#ifndef LUMORA_VERSION
#define LUMORA_VERSION "unknown"
#endif

namespace lumora {
namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Desktops that need the window's components registered before use do it
// here; Qt's widgets need no registration, so only the flag is stored.
void registerWindowComponents(SettingsStore& settings) {
    settings.write(kControlsRegisteredKey, QString::fromLatin1(kTrueText));
}

void generateSampleData(Form1& window, const StartupServices& services) {
    // A store that cannot keep the flag would otherwise regenerate (and so
    // rewrite the perturbed files with new values) at every start.
    if (holdsGeneratedData(services.folders.work)) {
        services.settings.write(kDataFilesGeneratedKey, QString::fromLatin1(kTrueText));
        return;
    }
    services.platform.showMessage(QString::fromLatin1(kSampleDataNotice), MessageIcon::None);
    window.setEnabled(false);
    const QString program = generatorProgram(QString::fromStdU16String(services.folders.application.generic_u16string()));
    const WaitedProcess run = services.platform.runAndWait(program, {});
    window.setEnabled(true);
    if (run == WaitedProcess::NotStarted) {
        // Left unset, so the next start tries again.
        services.platform.showMessage(generatorNotStartedMessage(program), MessageIcon::None);
        return;
    }
    // A run that failed (it said why in its own message) is tried again at
    // the next start.
    if (run == WaitedProcess::Ended) services.settings.write(kDataFilesGeneratedKey, QString::fromLatin1(kTrueText));
}

void reportUnwritableSettings(const StartupServices& services) {
    if (const auto message = services.settings.takeFailureMessage())
        services.platform.showMessage(*message, MessageIcon::Warning);
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CLI::App app{"Lumora2: build, save and evaluate three-layer threshold networks.", "Lumora2"};
    std::string file;
    app.add_option("FILE", file, "A vpo training file to open to build, or an hvs or sgm network to evaluate")
        ->type_name("");
    app.set_version_flag("--version", std::string("Lumora2 ") + LUMORA_VERSION);
    CommandLine line;
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        std::ostringstream out, err;
        line.exitCode = app.exit(error, out, err);
        line.output = out.str() + err.str();
        // A file whose name starts with a dash reads as an option.
        const auto dashed = std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
            return argument.size() > 1 && argument.front() == '-' && !argument.starts_with("--");
        });
        if (dynamic_cast<const CLI::ExtrasError*>(&error) && dashed != arguments.end())
            line.output += "A file name that starts with a dash goes after --: Lumora2 -- " + *dashed + "\n";
        return line;
    }
    if (!file.empty()) line.file = std::filesystem::path(file);
    return line;
}

QString generatorProgram(const QString& applicationFolder) {
#if defined(_WIN32)
    return applicationFolder + QStringLiteral("/vpoforge.exe");
#else
    return applicationFolder + QStringLiteral("/vpoforge");
#endif
}

bool holdsGeneratedData(const std::filesystem::path& workFolder) {
    const std::filesystem::path data = workFolder / "DATA";
    const auto names = sampleDataFileNames();
    return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        std::error_code error;
        return std::filesystem::is_regular_file(data / name, error);
    });
}

QString generatorNotStartedMessage(const QString& program) {
    return QStringLiteral("Could not start ") + program +
           QStringLiteral(". The sample datafiles were not generated; the next start tries again.");
}

std::unique_ptr<Form1> startMainProgram(const NumberFormatProbeResult& format, const StartupServices& services) {
    if (!format.accepted) {
        services.platform.showMessage(fromUtf8(mainConflictMessage(format.detected)), MessageIcon::None);
        return nullptr;
    }
    const FirstRunFlags flags = readFirstRunFlags(services.settings);
    if (!services.instanceLock.acquire()) {
        services.platform.showMessage(QString::fromLatin1(kAlreadyRunningMessage), MessageIcon::Warning);
        return nullptr;
    }
    // Two instances could now run side by side: the user is told why.
    if (!services.instanceLock.checkOffReason().isEmpty())
        services.platform.showMessage(services.instanceLock.checkOffReason(), MessageIcon::Warning);

    auto window = std::make_unique<Form1>(Form1Services{services.platform, services.settings,
                                                        services.folders, format.decimalSymbol,
                                                        format.groupingSymbol});
    window->prepareWindowLists();
    if (!flags.controlsRegistered) registerWindowComponents(services.settings);
    window->showMainWindow();
    if (!flags.dataFilesGenerated) generateSampleData(*window, services);
    reportUnwritableSettings(services);
    window->checkAllBoxes();
    window->initDisplayConstants();
    window->update();
    if (services.startFile) window->openStartFile(*services.startFile);
    return window;
}

}  // namespace lumora
