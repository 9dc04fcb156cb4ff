// lumora-cli convert: CSV, sparse and table files to vpo files.
// Its options, for the code and tests that read them; the options are
// declared and run in convert_command.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"

namespace lumora::cli {

struct ConvertOptions : CommonOptions {
    std::filesystem::path input;
    std::filesystem::path output = "-";
    InputChoice choice;
};

int runConvert(const ConvertOptions& options, const CommandRun& run);

}  // namespace lumora::cli
