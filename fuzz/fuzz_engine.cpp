// The engine through its C interface on small decoded problems.  Every
// network it builds must give 1 on each 1-vec and 0 on each 0-vec as the
// program evaluates it (Heaviside transfers).
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "evaluation/network_evaluation.h"
#include "fuzz_input.h"
#include "lumora.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's progress text would flood the fuzzer's output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumora::fuzz::Reader in(data, size);
    const int16_t n = static_cast<int16_t>(1 + in.byte() % 4);
    const int16_t numEx = static_cast<int16_t>(1 + in.byte() % 12);
    const int16_t numXx = static_cast<int16_t>(1 + in.byte() % 12);
    const float strip1 = static_cast<float>(1 + in.byte() % 250) / 251.0f;
    const float strip0 = static_cast<float>(1 + in.byte() % 250) / 251.0f;
    // Components on a grid of 1/16 in [-4, 4): repeats and ties are common.
    auto component = [&] { return static_cast<float>(static_cast<int8_t>(in.byte()) / 2) / 16.0f; };
    std::vector<float> ex(static_cast<size_t>(numEx) * n);
    std::vector<float> xx(static_cast<size_t>(numXx) * n);
    for (float& v : ex) v = component();
    for (float& v : xx) v = component();

    int16_t cols[3], rows[3], hours, minutes, seconds;
    float dmin, g1, g2, g3;
    const int32_t result = CalcularRed(n, numEx, numXx, strip1, strip0, ex.data(), xx.data(), &cols[0], &rows[0],
                                       &cols[1], &rows[1], &cols[2], &rows[2], &hours, &minutes, &seconds, &dmin,
                                       &g1, &g2, &g3, nullptr, nullptr, nullptr);
    float unused = 0;
    if (result != LUMORA_OK) {
        if (ObtenerCapas(&unused, &unused, &unused) != LUMORA_INCONSISTENT) __builtin_trap();  // nothing held
        return 0;
    }
    if (cols[0] != n + 1 || rows[2] != 1 || cols[1] != rows[0] + 1 || cols[2] != rows[1] + 1 || rows[0] < 1 ||
        rows[1] < 1)
        __builtin_trap();
    lumora::NetworkWeights network;
    for (int l = 0; l < 3; ++l) {
        auto& layer = network.layers[static_cast<size_t>(l)];
        layer.rows = rows[l];
        layer.cols = cols[l];
        layer.values.resize(static_cast<size_t>(rows[l]) * cols[l]);
    }
    auto& layers = network.layers;
    if (ObtenerCapas(layers[0].values.data(), layers[1].values.data(), layers[2].values.data()) != LUMORA_OK)
        __builtin_trap();
    const auto un = static_cast<size_t>(n);
    for (int i = 0; i < numEx; ++i)
        if (lumora::pnnOutput(network, std::span(ex).subspan(static_cast<size_t>(i) * un, un)) != 1) __builtin_trap();
    for (int j = 0; j < numXx; ++j)
        if (lumora::pnnOutput(network, std::span(xx).subspan(static_cast<size_t>(j) * un, un)) != 0) __builtin_trap();
    return 0;
}
