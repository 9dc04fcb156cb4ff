/*
 * Turns the engine's BuildOutcome into what the rest of the program uses: weights, gains, a
 * duration text and an error message, and derives the proposed hvs name from the caption of the
 * input file; the functions are independent of each other and keep no state.
 */
#include "build/built_network.h"

#include "common/replace_text.h"
#include "common/trim_text.h"

namespace lumora {

NetworkWeights networkFromBuild(const BuildOutcome& outcome) {
    NetworkWeights network;
    for (std::size_t k = 0; k < network.layers.size(); ++k) {
        auto& layer = network.layers[k];
        layer.rows = outcome.shapes[k].rows;
        layer.cols = outcome.shapes[k].cols;
        layer.values = outcome.layers[k];
    }
    return network;
}

LayerGains gainsFromBuild(const BuildOutcome& outcome) { return gainsAfterBuild(outcome.g1, outcome.g2, outcome.g3); }

std::string buildTimeText(const BuildOutcome& outcome) {
    // One is added to the seconds alone, so 3 reads as 4s.
    return "Time: " + std::to_string(outcome.hours) + "h " + std::to_string(outcome.minutes) + "m " +
           std::to_string(outcome.seconds + 1) + "s";
}

std::string buildErrorMessage(std::int32_t result) {
    switch (result) {
        case LUMORA_OUT_OF_MEMORY: return "Not enough memory to build this network.";
        case LUMORA_TOO_LARGE: return "The network is too large to be shown: a layer has more than 32767 neurons.";
        default:
            return "Error in network construction. Possible cause: Almost identical vectors appear as 1-vec and as "
                   "0-vec.";
    }
}

std::string proposedNetworkName(std::string_view inputCaption) {
    // Captions can end in a blank, which would keep ".vpo" from being the end of the name.
    std::string name(trimSpaces(inputCaption));
    ReplaceExtension(name, ".vpo", ".hvs");
    return name;
}

}  // namespace lumora
