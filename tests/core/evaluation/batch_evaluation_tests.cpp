// Many rows at once give the floats of the row-by-row evaluation, bit for bit.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "evaluation/batch_evaluation.h"
#include "evaluation/network_evaluation.h"

namespace lumora {
namespace {

// Each layer has one more column than the layer before has outputs, because the bias takes a
// column of its own: n = 3, H = 5, C = 2 gives 5x4, 2x6 and 1x3 weights.
NetworkWeights randomNetwork(std::mt19937& random, int n, int H, int C) {
    std::normal_distribution<float> weight(0.0f, 1.0f);
    NetworkWeights w;
    const int rows[3] = {H, C, 1};
    const int cols[3] = {n + 1, H + 1, C + 1};
    for (std::size_t k = 0; k < 3; ++k) {
        w.layers[k].rows = static_cast<std::int16_t>(rows[k]);
        w.layers[k].cols = static_cast<std::int16_t>(cols[k]);
        for (int i = 0; i < rows[k] * cols[k]; ++i) w.layers[k].values.push_back(weight(random));
    }
    return w;
}

// Comparing bytes tells -0.0f from 0.0f and accepts equal NaN patterns, where == would do the
// opposite.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(BatchEvaluation, GivesTheRowByRowOutputsOnEveryThreadCount) {
    std::mt19937 random(11);
    std::normal_distribution<float> component(0.0f, 2.0f);
    for (const auto& [n, H, C] : {std::tuple{3, 5, 2}, std::tuple{30, 97, 13}}) {
        const NetworkWeights w = randomNetwork(random, n, H, C);
        const std::size_t count = 3000;
        std::vector<float> rows;
        // The test for 7 comes first, so index 77 holds 0.0f and index 11 holds -0.0f. Neither 7
        // nor 11 shares a factor with n = 3 or n = 30, so both zeros reach every column.
        for (std::size_t i = 0; i < count * static_cast<std::size_t>(n); ++i)
            rows.push_back(i % 7 == 0 ? 0.0f : i % 11 == 0 ? -0.0f : component(random));
        const BatchEvaluator batch(w);
        for (const bool sigmoid : {false, true})
            for (const int threads : {1, 3, 0}) {
                // A fresh buffer for each run keeps the results of an earlier thread count from
                // passing for those of this one.
                std::vector<float> out(count);
                batch.outputs(rows, sigmoid, out, threads);
                for (std::size_t i = 0; i < count; ++i) {
                    const std::span<const float> row(rows.data() + i * static_cast<std::size_t>(n), static_cast<std::size_t>(n));
                    const float expected = sigmoid ? sigmoidOutput(w, row) : heavisideOutput(w, row);
                    ASSERT_TRUE(sameBits(out[i], expected)) << "row " << i << " sigmoid " << sigmoid << " threads "
                                                            << threads << ": " << out[i] << " vs " << expected;
                }
            }
    }
}

}  // namespace
}  // namespace lumora
