// lumora-cli export: a network of a model file as hvs and sgm files.
// Its options, for the code and tests that read them; the options are
// declared and run in export_command.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"

namespace lumora::cli {

struct ExportOptions : CommonOptions {
    std::filesystem::path model;
    std::optional<std::filesystem::path> hvs;
    std::optional<std::filesystem::path> sgm;
    std::optional<int> network;  // 1-based, for a model of several networks
    std::optional<std::filesystem::path> scaling;  // the model's scaling as a parameter file of scale
};

int runExport(const ExportOptions& options, const CommandRun& run);

}  // namespace lumora::cli
