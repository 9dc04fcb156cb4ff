/*
 * Copies a build's outcome into the network state, pairing the shape and the values of a layer by
 * index, and hands its three gains to `gainsAfterBuild`.
 */
#include "built_network.h"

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

}  // namespace lumora
