// The engine as the programs see it: loaded by name from the application
// folder and called through its C interface.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_binding.h"
#include "../support/stdout_capture.h"

namespace lumora::testing {

inline const EngineLibrary& engine() {
    static EngineLibrary library(LUMORA_APP_DIR);
    static const std::string error = library.load();
    EXPECT_EQ(error, "");
    return library;
}

// Vectors of one problem, each vector's components contiguous.
struct Problem {
    int16_t n = 2;
    std::vector<float> ones;
    std::vector<float> zeros;
    float strip1 = 0.311f;
    float strip0 = 0.301f;

    int16_t numEx() const { return static_cast<int16_t>(ones.size() / n); }
    int16_t numXx() const { return static_cast<int16_t>(zeros.size() / n); }
};

struct Built {
    BuildOutcome outcome;
    std::string output;  // what the engine wrote to standard output
};

inline Built build(const Problem& p) {
    StdoutCapture capture;
    BuildRequest request{p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()};
    BuildOutcome outcome = runEngine(engine(), request);
    return {std::move(outcome), capture.text()};
}

// Network output with Heaviside transfers and 32-bit accumulation, bias first.
inline int heavisideOutput(const BuildOutcome& net, std::span<const float> input) {
    std::vector<float> x(input.begin(), input.end());
    for (int layer = 0; layer < 3; ++layer) {
        const auto [rows, cols] = net.shapes[layer];
        std::vector<float> y(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            const float* w = net.layers[layer].data() + static_cast<size_t>(i) * cols;
            float sum = w[0];
            for (int j = 1; j < cols; ++j) sum = w[j] * x[j - 1] + sum;
            y[i] = sum >= 0.0f ? 1.0f : 0.0f;
        }
        x = std::move(y);
    }
    return x[0] >= 0.5f ? 1 : 0;
}

// Distinct random vectors with components in [0, 1), split into two sets.
inline Problem randomProblem(unsigned seed, int16_t n, int ones, int zeros) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> component(0.0f, 1.0f);
    Problem p;
    p.n = n;
    for (int i = 0; i < ones * n; ++i) p.ones.push_back(component(random));
    for (int i = 0; i < zeros * n; ++i) p.zeros.push_back(component(random));
    return p;
}

// The complete parity problem of dimension d, rows in binary counting order.
inline Problem xorProblem(int d, int maxOnes = 1 << 15, int maxZeros = 1 << 15) {
    Problem p;
    p.n = static_cast<int16_t>(d);
    int ones = 0, zeros = 0;
    for (int row = 0; row < (1 << d); ++row) {
        int bits = 0;
        std::vector<float> v;
        for (int k = d - 1; k >= 0; --k) {
            const int bit = (row >> k) & 1;
            bits += bit;
            v.push_back(static_cast<float>(bit));
        }
        if (bits % 2 == 1 && ones < maxOnes) {
            p.ones.insert(p.ones.end(), v.begin(), v.end());
            ++ones;
        } else if (bits % 2 == 0 && zeros < maxZeros) {
            p.zeros.insert(p.zeros.end(), v.begin(), v.end());
            ++zeros;
        }
    }
    return p;
}

}  // namespace lumora::testing
