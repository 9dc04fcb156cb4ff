// PNN or SNN: from --pnn / --snn, or from the network file's extension.
#pragma once

#include <filesystem>
#include <string>

#include "cli/cli_options.h"
#include "weights/network_weights.h"

namespace lumora::cli {

struct KindDecision {
    NetworkKind kind = NetworkKind::PNN;
    std::string error;  // a usage error when not empty
};

KindDecision decideKind(KindChoice choice, const std::filesystem::path& network);

}  // namespace lumora::cli
