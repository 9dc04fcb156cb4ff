// Small networks for the weight-file and evaluation tests.
#pragma once

#include <cstdint>
#include <vector>

#include "weights/network_weights.h"

namespace lumora::testing {

inline LayerMatrix layerOf(int rows, int cols, std::vector<float> values) {
    return {static_cast<std::int16_t>(rows), static_cast<std::int16_t>(cols), std::move(values)};
}

inline NetworkWeights networkOf(LayerMatrix first, LayerMatrix second, LayerMatrix third) {
    NetworkWeights network;
    network.layers = {std::move(first), std::move(second), std::move(third)};
    return network;
}

// Two inputs, the XOR network: hyperplanes x + y = 0.5 and x + y = 1.5,
// one cell between them, the output neuron.
inline NetworkWeights xorNetwork() {
    return networkOf(layerOf(2, 3, {-0.5f, 1, 1, 1.5f, -1, -1}), layerOf(1, 3, {-1.5f, 1, 1}),
                     layerOf(1, 2, {-0.5f, 1}));
}

}  // namespace lumora::testing
