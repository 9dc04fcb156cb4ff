// lumora-cli plot in a build without Qt: the command and its options are
// there, so that a script gets a reason rather than an unknown command.
#include "cli/plot_command.h"
#include "cli/command_support.h"

namespace lumora::cli {

int runPlot(const PlotOptions&, const CommandRun& run) {
    return failure(run.err,
                   "plot: this lumora-cli was built without pictures (LUMORA_BUILD_GUI=OFF). Install Qt 6 "
                   "(Debian: qt6-base-dev qt6-svg-dev) and configure with -DLUMORA_BUILD_GUI=ON to draw pictures");
}

}  // namespace lumora::cli
