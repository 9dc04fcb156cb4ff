/*
 * Settles whether a network is read as PNN or SNN: an explicit choice wins without a look at the
 * file name, and otherwise the name decides; if neither tells, the kind stays PNN but the error is
 * filled, so callers must check the error first.
 */
#include "cli/network_kind_choice.h"

#include "cli/command_support.h"
#include "weights/network_file_name.h"

namespace lumora::cli {

KindDecision decideKind(KindChoice choice, const std::filesystem::path& network) {
    if (choice == KindChoice::Pnn) return {NetworkKind::PNN, {}};
    if (choice == KindChoice::Snn) return {NetworkKind::SNN, {}};
    const auto fromName = NetworkFileKind(pathText(network));
    if (fromName.kind == "PNN") return {NetworkKind::PNN, {}};
    if (fromName.kind == "SNN") return {NetworkKind::SNN, {}};
    return {NetworkKind::PNN, "cannot tell the network kind from the name '" + pathText(network) +
                                  "' (.hvs or .sgm); give --pnn or --snn"};
}

}  // namespace lumora::cli
