/*
 * Finds, for each first-layer neuron, the activations nearest 0 on either side over the vectors,
 * and shifts the bias by their midpoint. Weights and later layers are copied unchanged.
 */
#include "fit/centred_thresholds.h"

#include <algorithm>
#include <limits>

namespace lumora {

NetworkWeights withCentredThresholds(const NetworkWeights& network, std::span<const float> vectors) {
    NetworkWeights centred = network;
    LayerMatrix& first = centred.layers[0];
    const auto n = static_cast<std::size_t>(network.inputDimension());
    // Dimension 0 counts as no vectors, which avoids dividing by 0.
    const std::size_t count = n == 0 ? 0 : vectors.size() / n;
    for (int h = 0; h < first.rows; ++h) {
        const auto u = network.layers[0].row(h);
        double below = -std::numeric_limits<double>::infinity();
        double above = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < count; ++i) {
            double sum = u[0];
            for (std::size_t k = 0; k < n; ++k) sum += static_cast<double>(u[1 + k]) * vectors[i * n + k];
            // A sum of exactly 0 belongs to the upper side, as Heaviside gives 1 there.
            if (sum < 0) below = std::max(below, sum);
            else above = std::min(above, sum);
        }
        // An infinity still in place means that one side had no vector, so there is no gap to
        // centre in.
        if (below == -std::numeric_limits<double>::infinity() || above == std::numeric_limits<double>::infinity())
            continue;
        // With bias 1, below -3 and above 1, the midpoint is -1 and the bias becomes 2; the
        // nearest activations are then -2 and 2.
        first.values[static_cast<std::size_t>(h) * static_cast<std::size_t>(first.cols)] =
            static_cast<float>(u[0] - 0.5 * (below + above));
    }
    return centred;
}

}  // namespace lumora
