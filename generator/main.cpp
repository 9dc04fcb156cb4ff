// vpoforge: writes the benchmark vpo files into the DATA folder of the data
// folder Lumora2 uses, or of the folder named on the command line.  Its only
// interaction is its message boxes.
#include <QApplication>

#include <iostream>
#include <optional>
#include <string_view>

#include "common/message_box.h"
#include "common/number_format_probe.h"
#include "common/program_folders.h"
#include "generator/vpo_forge.h"

namespace {

constexpr std::string_view kTitle = "vpoforge";

constexpr std::string_view kUsage =
    "Usage: vpoforge [FOLDER]\n"
    "Writes the 75 benchmark vpo files (XOR in dimensions 2 to 13, sonar) into FOLDER/DATA.\n"
    "Without FOLDER: where Lumora2 looks, the DATA folder beside the program when it runs from\n"
    "its build folder and can write there, otherwise the one in the user's data folder\n"
    "($XDG_DATA_HOME/LumoraZorv21, by default ~/.local/share/LumoraZorv21).\n"
    "Numbers are written in the user's number format.  Closes with a message box, or a line on\n"
    "standard error when there is no display.\n"
    "\n"
    "Exit status: 0 all files written, 1 number-format conflict, 2 some files not written,\n"
    "3 usage error.\n"
    "\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n";

// These values are also listed in kUsage for the user, so the two have to change together.
enum ExitStatus { kAllWritten = 0, kFormatConflict = 1, kSomeFilesFailed = 2, kUsageError = 3 };

}  // namespace

int main(int argc, char* argv[]) {
    std::optional<std::filesystem::path> target;
    // Arguments are handled from left to right, before any Qt object exists, so help and version
    // work without a display. The first one without a dash becomes the folder; a second one is
    // refused because `target` is already set.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kAllWritten;
        }
        if (arg == "--version") {
            std::cout << "vpoforge " LUMORA_VERSION "\n";
            return kAllWritten;
        }
        if (arg.starts_with('-') || target) {
            std::cerr << "vpoforge: unexpected argument " << arg << "\n" << kUsage;
            return kUsageError;
        }
        target = std::filesystem::path(arg);
    }

    // QApplication is made only when there is a display, since constructing it without one would
    // end the program. The optional sits at the level of main so that the application outlives
    // every message box below.
    std::optional<QApplication> application;
    if (lumora::guiAvailable()) application.emplace(argc, argv);

    const auto format = lumora::NumberFormatProbe();
    // Checked before any file is written, so a conflict leaves the folder untouched.
    if (!format.accepted) {
        lumora::showMessage(lumora::generatorConflictMessage(format.detected), lumora::MessageIcon::None, kTitle);
        return kFormatConflict;
    }

    // A relative folder is resolved against the current directory, so the closing message shows a
    // full path.
    const auto folder = target ? std::filesystem::absolute(*target) : lumora::programFolders().work;
    const auto dataFolder = folder / "DATA";
    const auto report = lumora::writeDataFiles(dataFolder, format.decimalSymbol, lumora::clockSeed());
    lumora::showMessage(lumora::finalMessage(dataFolder, report), lumora::MessageIcon::None, kTitle);
    // One failed file is enough for the exit status to be 2, even if all the others were written.
    return report.failed.empty() ? kAllWritten : kSomeFilesFailed;
}
