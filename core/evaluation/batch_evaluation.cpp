#include "evaluation/batch_evaluation.h"

#include <algorithm>
#include <thread>

#include "evaluation/transfer.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(LUMORA_SANITIZED)
#define LUMORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LUMORA_VECTOR_CLONES
#endif

namespace lumora {
namespace {

// sums[h] = bias[h], then sums[h] = w[j][h] * x[j - 1] + sums[h] for j in
// column order: each neuron's sum is the row-by-row one, and the neurons
// are independent lanes.  An input of 0 adds a zero, which changes no sum
// but the sign of a zero sum, and no transfer tells those apart.
LUMORA_VECTOR_CLONES
void layerSums(const float* byColumn, int neurons, int columns, const float* x, float* sums) {
    const auto h = static_cast<std::size_t>(neurons);
    std::copy_n(byColumn, h, sums);
    for (int j = 1; j < columns; ++j) {
        const float xj = x[j - 1];
        if (xj == 0.0f) continue;
        const float* w = byColumn + static_cast<std::size_t>(j) * h;
        for (std::size_t k = 0; k < h; ++k) sums[k] = w[k] * xj + sums[k];
    }
}

}  // namespace

BatchEvaluator::BatchEvaluator(const NetworkWeights& network) {
    inputs_ = network.layers[0].cols - 1;
    for (std::size_t k = 0; k < 3; ++k) {
        const LayerMatrix& m = network.layers[k];
        Layer& layer = layers_[k];
        layer.neurons = m.rows;
        layer.columns = m.cols;
        layer.byColumn.resize(static_cast<std::size_t>(m.rows) * m.cols);
        for (int i = 0; i < m.rows; ++i)
            for (int j = 0; j < m.cols; ++j)
                layer.byColumn[static_cast<std::size_t>(j) * m.rows + i] = m.row(i)[static_cast<std::size_t>(j)];
    }
}

void BatchEvaluator::rowOutputs(const float* rows, std::size_t count, bool sigmoid, float* out) const {
    std::vector<float> a(static_cast<std::size_t>(std::max({layers_[0].neurons, layers_[1].neurons, 1})));
    std::vector<float> b(a.size());
    const auto n = static_cast<std::size_t>(inputs_);
    for (std::size_t i = 0; i < count; ++i) {
        const float* x = rows + i * n;
        float* sums = a.data();
        float* other = b.data();
        for (const Layer& layer : layers_) {
            layerSums(layer.byColumn.data(), layer.neurons, layer.columns, x, sums);
            for (int k = 0; k < layer.neurons; ++k) sums[k] = sigmoid ? Sigmoide(sums[k]) : Heaviside(sums[k]);
            x = sums;
            std::swap(sums, other);
        }
        out[i] = x[0];
    }
}

void BatchEvaluator::outputs(std::span<const float> rows, bool sigmoid, std::span<float> out, int threads) const {
    const std::size_t count = out.size();
    const auto n = static_cast<std::size_t>(inputs_);
    // A thread for fewer rows costs more than it saves.
    constexpr std::size_t kRowsPerThread = 512;
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = threads > 0 ? static_cast<std::size_t>(threads) : hardware;
    const std::size_t used = std::clamp<std::size_t>(count / kRowsPerThread, 1, wanted);
    if (used == 1) {
        rowOutputs(rows.data(), count, sigmoid, out.data());
        return;
    }
    std::vector<std::thread> helpers;
    const auto begin = [&](std::size_t t) { return count * t / used; };
    for (std::size_t t = 1; t < used; ++t)
        helpers.emplace_back([&, t] {
            rowOutputs(rows.data() + begin(t) * n, begin(t + 1) - begin(t), sigmoid, out.data() + begin(t));
        });
    rowOutputs(rows.data(), begin(1), sigmoid, out.data());
    for (auto& helper : helpers) helper.join();
}

}  // namespace lumora
