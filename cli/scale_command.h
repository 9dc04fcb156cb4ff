// lumora-cli scale: min-max scaling, its parameters saved or restored.
// Its options, for the code and tests that read them; the options are
// declared and run in scale_command.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"

namespace lumora::cli {

struct ScaleOptions : CommonOptions {
    std::filesystem::path input;
    InputChoice choice;
    std::filesystem::path output = "-";
    // The range each component is mapped to: any lower bound below any
    // upper one.
    float low = 0.0f;
    float high = 1.0f;
    std::optional<std::filesystem::path> save;
    std::optional<std::filesystem::path> restore;
};

int runScale(const ScaleOptions& options, const CommandRun& run);

}  // namespace lumora::cli
