// The engine as the programs see it: loaded by name from the application
// folder and called through its C interface.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build/engine_binding.h"
#include "support/problems.h"
#include "support/stdout_capture.h"

namespace lumora::testing {

inline const EngineLibrary& engine() {
    static EngineLibrary library(LUMORA_APP_DIR);
    static const std::string error = library.load();
    EXPECT_EQ(error, "");
    return library;
}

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

}  // namespace lumora::testing
