// vpoforge: writes the benchmark vpo files into DATA below its own folder.
// No arguments; its only interaction is its message boxes.
#include <QApplication>

#include <optional>

#include "common/app_folder.h"
#include "common/message_box.h"
#include "common/number_format_probe.h"
#include "generator/vpo_forge.h"

namespace {

constexpr std::string_view kTitle = "vpoforge";

enum ExitStatus { kAllWritten = 0, kFormatConflict = 1, kSomeFilesFailed = 2 };

}  // namespace

int main(int argc, char* argv[]) {
    std::optional<QApplication> application;
    if (lumora::guiAvailable()) application.emplace(argc, argv);

    const auto format = lumora::NumberFormatProbe();
    if (!format.accepted) {
        lumora::showMessage(lumora::generatorConflictMessage(format.detected), lumora::MessageIcon::None, kTitle);
        return kFormatConflict;
    }

    const auto folder = lumora::applicationFolder();
    const auto report = lumora::writeDataFiles(folder / "DATA", format.decimalSymbol, lumora::clockSeed());
    lumora::showMessage(lumora::finalMessage(folder, report), lumora::MessageIcon::None, kTitle);
    return report.failed.empty() ? kAllWritten : kSomeFilesFailed;
}
