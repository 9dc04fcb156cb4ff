#include "evaluation/batch_evaluation.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "evaluation/transfer.h"

// -Wpsabi: the vector helpers are inlined, never called across the ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(LUMORA_SANITIZED)
#define LUMORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LUMORA_VECTOR_CLONES
#endif

namespace lumora {
namespace {

// Eight floats, one lane per neuron; GCC and Clang split it where the
// machine has narrower registers.
typedef float Lanes __attribute__((vector_size(32)));
constexpr int kLanes = 8;
constexpr int kTile = 2 * kLanes;  // neurons per tile
constexpr int kBlock = 4;          // rows per tile

[[gnu::always_inline]] inline Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// sums[r][h] = bias[h], then sums[r][h] = w[j][h] * x[r][j - 1] + sums[r][h]
// for j in column order: each lane is one neuron of one row, and follows
// the row-by-row evaluation's products and sums exactly (no fused
// multiply-add: the library is built with -ffp-contract=off).  A tile of 16
// neurons by 4 rows stays in registers over all the columns.
LUMORA_VECTOR_CLONES
void blockSums(const float* byColumn, int padded, int columns, const float* x, std::size_t xStride, float* sums) {
    for (int h = 0; h < padded; h += kTile) {
        Lanes a[kBlock][2];
        const Lanes b0 = load(byColumn + h);
        const Lanes b1 = load(byColumn + h + kLanes);
#pragma GCC unroll 4
        for (int r = 0; r < kBlock; ++r) {
            a[r][0] = b0;
            a[r][1] = b1;
        }
        for (int j = 1; j < columns; ++j) {
            const float* w = byColumn + static_cast<std::size_t>(j) * static_cast<std::size_t>(padded) + h;
            const Lanes w0 = load(w);
            const Lanes w1 = load(w + kLanes);
#pragma GCC unroll 4
            for (int r = 0; r < kBlock; ++r) {
                const float v = x[static_cast<std::size_t>(r) * xStride + static_cast<std::size_t>(j - 1)];
                const Lanes xr = {v, v, v, v, v, v, v, v};
                const Lanes p0 = w0 * xr;
                const Lanes p1 = w1 * xr;
                a[r][0] = p0 + a[r][0];
                a[r][1] = p1 + a[r][1];
            }
        }
        for (int r = 0; r < kBlock; ++r) {
            store(sums + static_cast<std::size_t>(r) * static_cast<std::size_t>(padded) + h, a[r][0]);
            store(sums + static_cast<std::size_t>(r) * static_cast<std::size_t>(padded) + h + kLanes, a[r][1]);
        }
    }
}

// The same sums where every input is a Heaviside output, 0 or 1: w * 1 is
// w exactly, and w * 0 adds a zero, which changes no sum but the sign of a
// zero sum (no transfer tells those apart); so each row adds the weights of
// its inputs that are 1, in column order.
LUMORA_VECTOR_CLONES
void heavisideSums(const float* byColumn, int padded, int columns, const float* x, std::size_t xStride,
                   float* sums, std::vector<int>& ones) {
    for (int r = 0; r < kBlock; ++r) {
        const float* row = x + static_cast<std::size_t>(r) * xStride;
        // Without a branch: half the inputs are 1, at random.
        ones.resize(static_cast<std::size_t>(columns));
        std::size_t count = 0;
        for (int j = 1; j < columns; ++j) {
            ones[count] = j;
            count += row[j - 1] != 0.0f ? 1 : 0;
        }
        float* out = sums + static_cast<std::size_t>(r) * static_cast<std::size_t>(padded);
        for (int h = 0; h < padded; h += kTile) {
            Lanes a0 = load(byColumn + h);
            Lanes a1 = load(byColumn + h + kLanes);
            for (std::size_t i = 0; i < count; ++i) {
                const int j = ones[i];
                const float* w = byColumn + static_cast<std::size_t>(j) * static_cast<std::size_t>(padded) + h;
                a0 = load(w) + a0;
                a1 = load(w + kLanes) + a1;
            }
            store(out + h, a0);
            store(out + h + kLanes, a1);
        }
    }
}

int paddedCount(int neurons) { return (neurons + kTile - 1) / kTile * kTile; }

}  // namespace

BatchEvaluator::BatchEvaluator(const NetworkWeights& network) {
    inputs_ = network.layers[0].cols - 1;
    for (std::size_t k = 0; k < 3; ++k) {
        const LayerMatrix& m = network.layers[k];
        Layer& layer = layers_[k];
        layer.neurons = m.rows;
        layer.columns = m.cols;
        layer.padded = paddedCount(m.rows);
        layer.byColumn.assign(static_cast<std::size_t>(layer.padded) * m.cols, 0.0f);
        for (int i = 0; i < m.rows; ++i)
            for (int j = 0; j < m.cols; ++j)
                layer.byColumn[static_cast<std::size_t>(j) * layer.padded + i] = m.row(i)[static_cast<std::size_t>(j)];
    }
}

void BatchEvaluator::rowOutputs(const float* rows, std::size_t count, bool sigmoid, float* out) const {
    int widest = kTile;
    for (const Layer& layer : layers_) widest = std::max(widest, layer.padded);
    const auto width = static_cast<std::size_t>(std::max(widest, inputs_));
    std::vector<float> input(kBlock * width, 0.0f);
    std::vector<float> a(kBlock * width, 0.0f);
    std::vector<float> b(kBlock * width, 0.0f);
    std::vector<int> ones;
    ones.reserve(width);
    const auto n = static_cast<std::size_t>(inputs_);
    for (std::size_t first = 0; first < count; first += kBlock) {
        const std::size_t block = std::min<std::size_t>(kBlock, count - first);
        // The block's rows, a missing last one as zeros (its outputs are dropped).
        std::fill(input.begin(), input.end(), 0.0f);
        for (std::size_t r = 0; r < block; ++r) std::copy_n(rows + (first + r) * n, n, input.data() + r * width);
        const float* x = input.data();
        std::size_t stride = width;
        float* sums = a.data();
        float* other = b.data();
        for (std::size_t k = 0; k < 3; ++k) {
            const Layer& layer = layers_[k];
            if (k > 0 && !sigmoid)
                heavisideSums(layer.byColumn.data(), layer.padded, layer.columns, x, stride, sums, ones);
            else
                blockSums(layer.byColumn.data(), layer.padded, layer.columns, x, stride, sums);
            const auto padded = static_cast<std::size_t>(layer.padded);
            for (std::size_t r = 0; r < kBlock; ++r) {
                float* v = sums + r * padded;
                if (sigmoid)
                    for (int i = 0; i < layer.neurons; ++i) v[i] = Sigmoide(v[i]);
                else  // Heaviside's rule, inline: v >= 0 gives 1, anything else (NaN too) 0
                    for (int i = 0; i < layer.neurons; ++i) v[i] = v[i] >= 0.0f ? 1.0f : 0.0f;
            }
            x = sums;
            stride = padded;
            std::swap(sums, other);
        }
        for (std::size_t r = 0; r < block; ++r) out[first + r] = x[r * stride];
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
