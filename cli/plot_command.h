// lumora-cli plot: the network over a two-dimensional training set, or the
// SNN outputs of a test set, as a PNG or SVG picture.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "cli/cli.h"

namespace lumora::cli {

// Runs `plot` with the arguments after the command's name.
int runPlotCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const CliContext& context);

std::string plotUsageText();

}  // namespace lumora::cli
