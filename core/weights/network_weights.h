// The current network of the main window: three weight matrices, one row per
// neuron, bias first.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lumora {

// Row i is neuron i; column 0 is its bias and column j >= 1 weighs the
// layer's input j - 1.
struct LayerMatrix {
    std::int16_t rows = 0;
    std::int16_t cols = 0;
    std::vector<float> values;  // rows x cols, row after row

    std::span<const float> row(int i) const {
        return std::span(values).subspan(static_cast<std::size_t>(i) * static_cast<std::size_t>(cols),
                                         static_cast<std::size_t>(cols));
    }
    float at(int i, int j) const { return row(i)[static_cast<std::size_t>(j)]; }

    bool operator==(const LayerMatrix&) const = default;
};

inline constexpr int kLayerCount = 3;

// Layer 1: H rows, n + 1 columns; layer 2: C rows, H + 1 columns; layer 3:
// 1 row, C + 1 columns.
struct NetworkWeights {
    std::array<LayerMatrix, kLayerCount> layers;

    // Layer k = 1, 2 or 3.
    const LayerMatrix& layer(int k) const { return layers[static_cast<std::size_t>(k - 1)]; }
    std::int16_t inputDimension() const { return static_cast<std::int16_t>(layers[0].cols - 1); }

    bool operator==(const NetworkWeights&) const = default;
};

// Whether each layer reads exactly the outputs of the layer before it, and
// the last layer is a single neuron: the networks that can be evaluated.
bool isThreeLayerNetwork(const NetworkWeights& network);

// How the current network is evaluated: Heaviside (PNN, built or from an hvs
// file) or sigmoid transfers (SNN, from an sgm file).
enum class NetworkKind { PNN, SNN };

constexpr std::string_view networkKindText(NetworkKind kind) { return kind == NetworkKind::PNN ? "PNN" : "SNN"; }

}  // namespace lumora
