// lumora-cli evaluate: a network or a model on labelled rows.
// Its options, for the code and tests that read them; the options are
// declared and run in evaluate_command.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"

namespace lumora::cli {

struct EvaluateOptions : CommonOptions {
    std::filesystem::path network;
    std::filesystem::path test;
    InputChoice choice;
    KindChoice kind = KindChoice::FromExtension;
    std::optional<std::int16_t> cutoff1;  // hundredths
    std::optional<std::int16_t> cutoff0;
    std::optional<std::filesystem::path> eva;
    bool json = false;
};

int runEvaluate(const EvaluateOptions& options, const CommandRun& run);

}  // namespace lumora::cli
