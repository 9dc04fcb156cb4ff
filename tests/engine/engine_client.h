// The engine as the programs see it: loaded by name from the application
// folder and called through its C interface.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/built_network.h"
#include "binding/engine_binding.h"
#include "evaluation/network_evaluation.h"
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

// The built network's output as the program evaluates it: Heaviside
// transfers, 32-bit sums, bias first.
inline int heavisideOutput(const BuildOutcome& net, std::span<const float> input) {
    return pnnOutput(networkFromBuild(net), input);
}

}  // namespace lumora::testing
