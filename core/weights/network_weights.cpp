/*
 * Checks each matrix on its own first, then how the three fit together.
 */
#include "weights/network_weights.h"

namespace lumora {

bool isThreeLayerNetwork(const NetworkWeights& network) {
    for (const auto& layer : network.layers) {
        if (layer.rows < 1 || layer.cols < 2) return false;
        if (layer.values.size() != static_cast<std::size_t>(layer.rows) * static_cast<std::size_t>(layer.cols))
            return false;
    }
    const auto& [first, second, third] = network.layers;
    // The extra column is the bias: 4 neurons in layer 1 need 5 columns in layer 2.
    return second.cols == first.rows + 1 && third.cols == second.rows + 1 && third.rows == 1;
}

}  // namespace lumora
