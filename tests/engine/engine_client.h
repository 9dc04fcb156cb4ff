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

// CalcularRed and ObtenerCapas called as the interface has them, in the
// environment the test set (runEngine clears LUMORA_PROGRESS_FD).
inline Built build(const Problem& p) {
    StdoutCapture capture;
    BuildOutcome out;
    out.result = engine().calcularRed()(p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data(),
                                        &out.shapes[0].cols, &out.shapes[0].rows, &out.shapes[1].cols,
                                        &out.shapes[1].rows, &out.shapes[2].cols, &out.shapes[2].rows, &out.hours,
                                        &out.minutes, &out.seconds, &out.dmin, &out.g1, &out.g2, &out.g3, nullptr,
                                        nullptr, nullptr);
    if (out.result == LUMORA_OK) {
        for (int k = 0; k < 3; ++k)
            out.layers[k].assign(static_cast<std::size_t>(out.shapes[k].rows) * out.shapes[k].cols, 0.0f);
        engine().obtenerCapas()(out.layers[0].data(), out.layers[1].data(), out.layers[2].data());
    }
    return {std::move(out), capture.text()};
}

// The built network's output as the program evaluates it: Heaviside
// transfers, 32-bit sums, bias first.
inline int heavisideOutput(const BuildOutcome& net, std::span<const float> input) {
    return pnnOutput(networkFromBuild(net), input);
}

}  // namespace lumora::testing
