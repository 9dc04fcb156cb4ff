// lumora-cli plot in a build without Qt: the command is there, so that a
// script gets a reason rather than an unknown command.
#include "cli/plot_command.h"

#include "cli/command_support.h"

namespace lumora::cli {

namespace {
constexpr std::string_view kWithoutPictures =
    "plot: this lumora-cli was built without pictures (LUMORA_BUILD_GUI=OFF). Install Qt 6 "
    "(Debian: qt6-base-dev qt6-svg-dev) and configure with -DLUMORA_BUILD_GUI=ON to draw pictures";
}

std::string plotUsageText() { return std::string(kWithoutPictures) + "\n"; }

int runPlotCommand(std::span<const std::string>, std::ostream&, std::ostream& err, const CliContext&) {
    return failure(err, kWithoutPictures);
}

}  // namespace lumora::cli
