/*
 * Feeds a vector through the layers in turn and converts the last output to the form that a run
 * needs. All output functions share networkOutput and differ in the transfer and the final
 * rounding. None of them checks the network, so canEvaluate must have accepted it for the vector's
 * dimension beforehand.
 */
#include "evaluation/network_evaluation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "evaluation/transfer.h"

namespace lumora {
namespace {

using Transfer = void (*)(std::span<float>);

float networkOutput(const NetworkWeights& network, std::span<const float> vector, Transfer transfer) {
    // Works on a copy, which each layer's result then replaces as the input of the next.
    std::vector<float> x(vector.begin(), vector.end());
    for (const auto& layer : network.layers) {
        x = Matriz_NH_PorVector(layer, x);
        transfer(x);
    }
    // The last layer has a single neuron, as canEvaluate requires, so the first element is the
    // whole output.
    return x[0];
}

std::span<const float> vectorOf(const std::vector<float>& values, int dimension, std::int16_t k) {
    const auto width = static_cast<std::size_t>(dimension);
    // Vectors lie end to end in one array: with dimension 3, vector 2 takes elements 6 to 8.
    return std::span(values).subspan(static_cast<std::size_t>(k) * width, width);
}

}  // namespace

float heavisideOutput(const NetworkWeights& network, std::span<const float> vector) {
    return networkOutput(network, vector, HeavisideVect);
}

float sigmoidOutput(const NetworkWeights& network, std::span<const float> vector) {
    return networkOutput(network, vector, SigmoideVect);
}

bool canEvaluate(const NetworkWeights& network, int dimension) {
    // The layer check comes first, so the input dimension is only asked of a network with the
    // right shape.
    return isThreeLayerNetwork(network) && network.inputDimension() == dimension;
}

std::int16_t pnnOutput(const NetworkWeights& network, std::span<const float> vector) {
    return networkOutput(network, vector, HeavisideVect) >= 0.5f ? 1 : 0;
}

std::int16_t snnOutputTenThousandths(const NetworkWeights& network, std::span<const float> vector) {
    // In double: 10000 * 0.9999f must give 9998.9998..., not the 9999 of a
    // float product.
    const double scaled = std::floor(10000.0 * static_cast<double>(networkOutput(network, vector, SigmoideVect)));
    if (!(scaled >= 0.0)) return 0;  // NaN from a network whose sums overflowed
    // A sigmoid output that rounds to 1 in single precision would give 10000; the cap keeps the
    // result within four decimals.
    return static_cast<std::int16_t>(std::min(scaled, 9999.0));
}

std::int16_t EvaluarRedPerceptronEnEjemplos(const NetworkWeights& network, const VectorSet& test, std::int16_t k) {
    return pnnOutput(network, vectorOf(test.ex, test.dimension, k));
}

std::int16_t EvaluarRedPerceptronEnXjemplos(const NetworkWeights& network, const VectorSet& test, std::int16_t k) {
    return pnnOutput(network, vectorOf(test.xx, test.dimension, k));
}

std::int16_t EvaluarRedSigmoideEnteraEnEjemplos(const NetworkWeights& network, const VectorSet& test,
                                                std::int16_t k) {
    return snnOutputTenThousandths(network, vectorOf(test.ex, test.dimension, k));
}

std::int16_t EvaluarRedSigmoideEnteraEnXjemplos(const NetworkWeights& network, const VectorSet& test,
                                                std::int16_t k) {
    return snnOutputTenThousandths(network, vectorOf(test.xx, test.dimension, k));
}

}  // namespace lumora
