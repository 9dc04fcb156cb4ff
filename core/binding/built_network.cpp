/*
 * Converts a finished build into what the main window shows and saves: weights, gains, the time
 * text and a proposed file name.
 */
#include "binding/built_network.h"

#include "common/replace_text.h"
#include "common/trim_text.h"

namespace lumora {

NetworkWeights networkFromBuild(const BuildOutcome& outcome) {
    NetworkWeights network;
    for (std::size_t k = 0; k < network.layers.size(); ++k) {
        auto& layer = network.layers[k];
        layer.rows = outcome.shapes[k].rows;
        layer.cols = outcome.shapes[k].cols;
        // Copies the values, so the outcome stays intact; after a failed build these vectors are
        // empty.
        layer.values = outcome.layers[k];
    }
    return network;
}

LayerGains gainsFromBuild(const BuildOutcome& outcome) { return gainsAfterBuild(outcome.g1, outcome.g2, outcome.g3); }

std::string buildTimeText(const BuildOutcome& outcome) {
    return "Time: " + std::to_string(outcome.hours) + "h " + std::to_string(outcome.minutes) + "m " +
           std::to_string(outcome.seconds + 1) + "s";
}

std::string proposedNetworkName(std::string_view inputCaption) {
    // An owned copy, because the extension is replaced in place and the caption is a view.
    std::string name(trimSpaces(inputCaption));
    ReplaceExtension(name, ".vpo", ".hvs");
    return name;
}

}  // namespace lumora
