// lumora-cli predict: the output or label of a network or a model for each row.
// Its options, for the code and tests that read them; the options are
// declared and run in predict_command.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"

namespace lumora::cli {

struct PredictOptions : CommonOptions {
    std::filesystem::path network;
    std::filesystem::path input;
    InputChoice choice;
    KindChoice kind = KindChoice::FromExtension;
    std::filesystem::path output = "-";
    bool json = false;
    // A row that cannot be predicted gets an empty output line (JSON: null)
    // in its place; without it such a row is an error naming its line.
    bool emptyForMissing = false;
    bool proba = false;  // a model's class probabilities after each label
};

int runPredict(const PredictOptions& options, const CommandRun& run);

}  // namespace lumora::cli
