// Transfer functions and the layer product of network evaluation.  All in
// 32-bit floats, as the network is stored.
#pragma once

#include <span>
#include <vector>

#include "weights/network_weights.h"

namespace lumora {

// 1 when v >= 0 (so at 0 itself), else 0; NaN gives 0.
float Heaviside(float v);
void HeavisideVect(std::span<float> x);

// The logistic function, held at 0.9999 above 13.8 and at 0.0001 below -13.8.
float Sigmoide(float v);
// Every element but the last, the spare of a layer result.
void SigmoideVect(std::span<float> x);

// The layer's sums for input x: rows(W) + 1 elements, the last a spare 0.
// Each sum starts with the bias and adds the inputs in increasing order,
// rounding to a 32-bit float at every step.  x holds at least cols(W) - 1
// values.
std::vector<float> Matriz_NH_PorVector(const LayerMatrix& w, std::span<const float> x);

}  // namespace lumora
