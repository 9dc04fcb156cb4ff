// predict and evaluate with a model file: its scaling, its feature count and
// its labels, for two classes or more.
#pragma once

#include "cli/evaluate_command.h"
#include "cli/predict_command.h"
#include "cli/command_support.h"
#include "model/model.h"

namespace lumora::cli {

// Whether NET names a model file rather than an hvs or sgm file; "-" is
// looked into (only a blank is taken from it).
bool namesModelFile(const std::filesystem::path& network);

int runPredictWithModel(const PredictOptions& options, const CommandRun& run);
int runEvaluateWithModel(const EvaluateOptions& options, const CommandRun& run);

// The model's class of a label text of the data, or nothing.
std::optional<int> classOfText(const Model& model, std::string_view text);

// The model of `path` ("-": standard input), or a failure already printed.
std::optional<Model> loadModel(const std::filesystem::path& path, const CommandRun& run);

}  // namespace lumora::cli
