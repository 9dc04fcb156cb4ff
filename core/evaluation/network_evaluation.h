// The output of a network for one test vector, with Heaviside transfers
// (PNN) or sigmoid transfers (SNN).  The network and the vector are only
// read.
#pragma once

#include <cstdint>
#include <span>

#include "data/vector_set.h"
#include "weights/network_weights.h"

namespace lumora {

// Whether `network` can be evaluated on vectors of `dimension` components:
// a chain of three layers ending in one neuron, reading that many inputs.
bool canEvaluate(const NetworkWeights& network, int dimension);

// The last layer's output for one vector of inputDimension() components, in
// full single precision: Heaviside transfers give 0 or 1, sigmoid transfers
// the output unrounded.
float heavisideOutput(const NetworkWeights& network, std::span<const float> vector);
float sigmoidOutput(const NetworkWeights& network, std::span<const float> vector);

// 1 or 0: the PNN output for one vector of inputDimension() components.
std::int16_t pnnOutput(const NetworkWeights& network, std::span<const float> vector);

// 0 to 9999: the SNN output in ten-thousandths, rounded down.
std::int16_t snnOutputTenThousandths(const NetworkWeights& network, std::span<const float> vector);

// The same for test 1-vec (Ejemplos) or 0-vec (Xjemplos) number k of `test`,
// counted from 0 in file order.
std::int16_t EvaluarRedPerceptronEnEjemplos(const NetworkWeights& network, const VectorSet& test, std::int16_t k);
std::int16_t EvaluarRedPerceptronEnXjemplos(const NetworkWeights& network, const VectorSet& test, std::int16_t k);
std::int16_t EvaluarRedSigmoideEnteraEnEjemplos(const NetworkWeights& network, const VectorSet& test,
                                                std::int16_t k);
std::int16_t EvaluarRedSigmoideEnteraEnXjemplos(const NetworkWeights& network, const VectorSet& test,
                                                std::int16_t k);

}  // namespace lumora
