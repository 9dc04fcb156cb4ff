// One network's outputs for many rows at once: the floats heavisideOutput
// and sigmoidOutput give row by row (the same products and sums in the same
// order), computed across a layer's neurons at once and across threads.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "weights/network_weights.h"

namespace lumora {

class BatchEvaluator {
public:
    // The network must be a three-layer chain; it is copied.
    explicit BatchEvaluator(const NetworkWeights& network);

    int inputs() const { return inputs_; }

    // out[i] = the output for row i of `rows` (count x inputs()), with
    // Heaviside or sigmoid transfers; `threads` 0 for every processor.
    void outputs(std::span<const float> rows, bool sigmoid, std::span<float> out, int threads = 0) const;

private:
    struct Layer {
        int neurons = 0;
        int columns = 0;
        int padded = 0;  // neurons rounded up to whole tiles; the extra ones weigh 0
        std::vector<float> byColumn;  // column j's `padded` weights, j = 0 (the biases) first
    };
    void rowOutputs(const float* rows, std::size_t count, bool sigmoid, float* out) const;

    int inputs_ = 0;
    Layer layers_[3];
};

}  // namespace lumora
