/*
 * Builds smaller copies of a three-layer network and tests input rows against its second-layer
 * cells. withCells selects second-layer rows, rebuilds the output row and passes the result to
 * withoutUnreadNeurons, which removes first-layer rows together with their second-layer columns so
 * that the shapes still chain. cellMargin and rowsInCells both start from firstLayerSums and then
 * use just the signs of the second-layer weights, not their sizes or biases. The network passed in
 * is never changed.
 */
#include "model/network_pruning.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "evaluation/transfer.h"

namespace lumora {
namespace {

// Multiplies a row by 1 / sqrt(sum of the squares of its weights), bias
// included, as the build normalises its second and third layers.
void normalise(std::span<float> row) {
    double sum = 0.0;
    for (std::size_t j = 1; j < row.size(); ++j) sum += static_cast<double>(row[j]) * static_cast<double>(row[j]);
    // The sum must be above 0; withCells meets this by filling the weights with 1 first.
    const float f = static_cast<float>(1.0 / std::sqrt(sum));
    for (float& v : row) v = v * f;
}

// Sizes are narrowed to 16 bits. Both callers ask for no more rows or columns than the source
// network has, because they return early when nothing is dropped.
LayerMatrix matrix(int rows, int cols) {
    LayerMatrix m;
    m.rows = static_cast<std::int16_t>(rows);
    m.cols = static_cast<std::int16_t>(cols);
    m.values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0f);
    return m;
}

// The first-layer sums of one row, as the evaluation forms them (without
// the evaluation's spare element).
std::vector<float> firstLayerSums(const NetworkWeights& network, std::span<const float> row) {
    std::vector<float> sums = Matriz_NH_PorVector(network.layers[0], row);
    // Cut to one sum per neuron, so that sum h pairs with second-layer column h + 1.
    sums.resize(static_cast<std::size_t>(network.layers[0].rows));
    return sums;
}

}  // namespace

NetworkWeights withoutUnreadNeurons(const NetworkWeights& network) {
    const auto& [l1, l2, l3] = network.layers;
    std::vector<int> kept;
    for (int h = 0; h < l1.rows; ++h)
        for (int c = 0; c < l2.rows; ++c)
            if (l2.at(c, 1 + h) != 0.0f) {
                kept.push_back(h);
                break;
            }
    // With no neuron read at all, dropping them would leave a first layer without rows, so the
    // network is returned as it is.
    if (static_cast<int>(kept.size()) == l1.rows || kept.empty()) return network;
    NetworkWeights smaller;
    LayerMatrix& first = smaller.layers[0] = matrix(static_cast<int>(kept.size()), l1.cols);
    LayerMatrix& second = smaller.layers[1] = matrix(l2.rows, static_cast<int>(kept.size()) + 1);
    smaller.layers[2] = l3;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto from = l1.row(kept[k]);
        std::copy(from.begin(), from.end(), first.values.begin() + static_cast<std::ptrdiff_t>(k) * l1.cols);
    }
    for (int c = 0; c < l2.rows; ++c) {
        float* to = second.values.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(second.cols);
        to[0] = l2.at(c, 0);
        // Column 0 is the bias, hence the shift by 1: with neurons 0 and 2 kept, new columns 1 and
        // 2 take old columns 1 and 3.
        for (std::size_t k = 0; k < kept.size(); ++k) to[1 + k] = l2.at(c, 1 + kept[k]);
    }
    return smaller;
}

NetworkWeights withCells(const NetworkWeights& network, const std::vector<bool>& keep) {
    const auto& [l1, l2, l3] = network.layers;
    std::vector<int> cells;
    // `keep` needs an entry for every cell, as the index is not checked.
    for (int c = 0; c < l2.rows; ++c)
        if (keep[static_cast<std::size_t>(c)]) cells.push_back(c);
    // An empty choice is treated like a full one: all cells and the output row stay.
    if (cells.empty() || static_cast<int>(cells.size()) == l2.rows) return withoutUnreadNeurons(network);
    NetworkWeights fewer;
    fewer.layers[0] = l1;
    LayerMatrix& second = fewer.layers[1] = matrix(static_cast<int>(cells.size()), l2.cols);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const auto from = l2.row(cells[k]);
        std::copy(from.begin(), from.end(), second.values.begin() + static_cast<std::ptrdiff_t>(k) * l2.cols);
    }
    LayerMatrix& output = fewer.layers[2] = matrix(1, static_cast<int>(cells.size()) + 1);
    std::fill(output.values.begin(), output.values.end(), 1.0f);
    // With weights of 1, no firing cell gives -0.5 and one gives 0.5. Scaling by a positive factor
    // keeps these signs; two cells give about -0.354, 0.707, 0.707.
    output.values[0] = -0.5f;
    normalise(output.values);
    return withoutUnreadNeurons(fewer);
}

double cellMargin(const NetworkWeights& network, std::span<const float> row) {
    const auto& l2 = network.layers[1];
    const std::vector<float> act = firstLayerSums(network, row);
    double best = -std::numeric_limits<double>::infinity();
    for (int c = 0; c < l2.rows; ++c) {
        double inner = std::numeric_limits<double>::infinity();
        for (std::size_t h = 0; h < act.size(); ++h) {
            const float w = l2.at(c, static_cast<int>(h) + 1);
            // A negative weight wants the neuron silent, so its sum is negated: sums 0.3 under a
            // positive and -0.2 under a negative weight give 0.2. A zero weight sets no bound.
            if (w != 0.0f) inner = std::min(inner, w > 0 ? static_cast<double>(act[h]) : -static_cast<double>(act[h]));
        }
        best = std::max(best, inner);
    }
    return best;
}

std::vector<std::vector<bool>> rowsInCells(const NetworkWeights& network, std::span<const float> rows) {
    const auto& l2 = network.layers[1];
    const auto n = static_cast<std::size_t>(network.inputDimension());
    // Values after the last whole row are ignored.
    const std::size_t count = n == 0 ? 0 : rows.size() / n;
    std::vector<std::vector<bool>> inside(static_cast<std::size_t>(l2.rows), std::vector<bool>(count, false));
    for (std::size_t r = 0; r < count; ++r) {
        const std::vector<float> act = firstLayerSums(network, rows.subspan(r * n, n));
        for (int c = 0; c < l2.rows; ++c) {
            // A cell with no non-zero weight keeps this and takes in every row.
            bool all = true;
            for (std::size_t h = 0; h < act.size() && all; ++h) {
                const float w = l2.at(c, static_cast<int>(h) + 1);
                // Heaviside: a neuron fires at a sum of 0 or more.
                if (w > 0) all = act[h] >= 0.0f;
                else if (w < 0) all = act[h] < 0.0f;
            }
            inside[static_cast<std::size_t>(c)][r] = all;
        }
    }
    return inside;
}

}  // namespace lumora
