// The commands of lumora-cli, each run on its parsed options.
#pragma once

#include "cli/cli_options.h"
#include "cli/command_support.h"

namespace lumora::cli {

int runBuild(const BuildOptions& options, const CommandRun& run);
int runEvaluate(const EvaluateOptions& options, const CommandRun& run);
int runConvert(const ConvertOptions& options, const CommandRun& run);
int runPredict(const PredictOptions& options, const CommandRun& run);
int runScale(const ScaleOptions& options, const CommandRun& run);
int runCv(const CvOptions& options, const CommandRun& run);
int runExport(const ExportOptions& options, const CommandRun& run);
// Draws with Qt; a build without it has a plot that says how to get one.
int runPlot(const PlotOptions& options, const CommandRun& run);

}  // namespace lumora::cli
