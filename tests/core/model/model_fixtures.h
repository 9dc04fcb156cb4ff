// Small models whose outputs are known by hand.
#pragma once

#include <vector>

#include "model/model.h"

namespace lumora::testing {

// A network of `features` inputs whose output does not depend on its input:
// the hidden layers saturate (sigmoid 0.9999, Heaviside 1) and the output
// neuron's sum is `bias`, so the PNN gives bias >= 0 and the SNN sigmoid(bias).
inline NetworkWeights constantNetwork(int features, float bias) {
    NetworkWeights w;
    const auto f = static_cast<std::int16_t>(features);
    w.layers[0] = {1, static_cast<std::int16_t>(f + 1), std::vector<float>(static_cast<std::size_t>(f + 1), 0.0f)};
    w.layers[0].values[0] = 20.0f;
    w.layers[1] = {1, 2, {20.0f, 0.0f}};
    w.layers[2] = {1, 2, {bias, 0.0f}};
    return w;
}

// One input x: the PNN fires where x >= 0.5 and the SNN is sigmoid(8x - 4)
// passed through two saturating layers.
inline NetworkWeights thresholdNetwork() {
    NetworkWeights w;
    w.layers[0] = {1, 2, {-0.5f, 1.0f}};
    w.layers[1] = {1, 2, {-0.5f, 1.0f}};
    w.layers[2] = {1, 2, {-0.5f, 1.0f}};
    return w;
}

inline ModelNetwork modelNetwork(int positive, std::optional<int> negative, NetworkWeights weights,
                                 LayerGains gains = {1, 1, 1}) {
    ModelNetwork n;
    n.positive = positive;
    n.negative = negative;
    n.ones = 3;
    n.zeros = 4;
    n.dmin = 0.25f;
    n.gains = gains;
    n.weights = std::move(weights);
    return n;
}

inline Model threeClassModel(MultiClass kind, const std::vector<float>& biases) {
    Model m;
    m.program = "lumora-cli test";
    m.featureCount = 2;
    m.classes = {{"setosa", false}, {"versicolor", false}, {"virginica", false}};
    m.multiClass = kind;
    m.strip1 = 0.311;
    m.strip0 = 0.301;
    if (kind == MultiClass::OneVsOne) {
        const auto pairs = oneVsOnePairs(3);
        for (std::size_t k = 0; k < pairs.size(); ++k)
            m.networks.push_back(modelNetwork(pairs[k].first, pairs[k].second, constantNetwork(2, biases[k])));
    } else {
        for (int k = 0; k < 3; ++k)
            m.networks.push_back(modelNetwork(k, std::nullopt, constantNetwork(2, biases[static_cast<std::size_t>(k)])));
    }
    return m;
}

}  // namespace lumora::testing
