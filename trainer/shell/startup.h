// The start of the main program: number format, settings, one instance,
// the window, the first-start actions.
#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "common/program_folders.h"

namespace lumora {

class Form1;
class Platform;
class SettingsStore;
class SingleInstanceLock;

struct StartupServices {
    Platform& platform;
    SettingsStore& settings;
    SingleInstanceLock& instanceLock;
    ProgramFolders folders;
    // A file to open once the window is ready (the desktop's double click).
    std::optional<std::filesystem::path> startFile = std::nullopt;
};

// Lumora2's command line: at most one file, a vpo training file or an hvs
// or sgm network.  `exitCode` is set when the program is to end at once
// (--help, or a command line it does not take), after `output`.
struct CommandLine {
    std::optional<std::filesystem::path> file;
    std::optional<int> exitCode;
    std::string output;
};
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

inline constexpr char kAlreadyRunningMessage[] = "Lumora Vexil already running";
inline constexpr char kSampleDataNotice[] = "10 MB of sample datafiles will be generated.";

// The generator beside the main program.
QString generatorProgram(const QString& applicationFolder);

QString generatorNotStartedMessage(const QString& program);

// DATA below the work folder holds every file the generator writes.
bool holdsGeneratedData(const std::filesystem::path& workFolder);

// Runs the start-up sequence up to the shown, ready window.  Returns no
// window when the program is to end: a number-format conflict or another
// running instance, each after its message.
std::unique_ptr<Form1> startMainProgram(const NumberFormatProbeResult& format, const StartupServices& services);

}  // namespace lumora
