/*
 * Computes a layer's sums, bias first, and squashes them; each result has one spare element at its
 * end, which a next layer of rows + 1 columns does not read.
 */
#include "evaluation/transfer.h"

#include <cassert>
#include <cmath>

namespace lumora {

float Heaviside(float v) { return v >= 0.0f ? 1.0f : 0.0f; }

// The spare 0 of a layer result becomes 1 here, since 0 counts as firing.
void HeavisideVect(std::span<float> x) {
    for (float& v : x) v = Heaviside(v);
}

float Sigmoide(float v) {
    constexpr float kBound = 13.8f;
    if (v > kBound) return 0.9999f;
    if (v < -kBound) return 0.0001f;
    // NaN fails both bounds and comes out as NaN.
    return static_cast<float>(1.0 / (1.0 + std::exp(-static_cast<double>(v))));
}

void SigmoideVect(std::span<float> x) {
    if (x.empty()) return;
    for (float& v : x.first(x.size() - 1)) v = Sigmoide(v);
}

std::vector<float> Matriz_NH_PorVector(const LayerMatrix& w, std::span<const float> x) {
    assert(x.size() + 1 >= static_cast<std::size_t>(w.cols));
    std::vector<float> y(static_cast<std::size_t>(w.rows) + 1, 0.0f);
    for (int i = 0; i < w.rows; ++i) {
        const auto row = w.row(i);
        float sum = row[0];
        for (std::size_t j = 1; j < row.size(); ++j) sum = row[j] * x[j - 1] + sum;
        y[static_cast<std::size_t>(i)] = sum;
    }
    return y;
}

}  // namespace lumora
