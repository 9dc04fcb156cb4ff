/*
 * Each gain computed here goes through the same clamp, so none ends below 1, and the E value
 * changes only g3.
 */
#include "weights/layer_gains.h"

#include <algorithm>
#include <cmath>

namespace lumora {

float clampGain(float gain) { return gain > 1.0f ? gain : 1.0f; }

LayerGains gainsAfterBuild(float g1, float g2, float g3) { return {clampGain(g1), clampGain(g2), clampGain(g3)}; }

float adjustedOutputGain(std::int16_t a, std::int16_t secondLayerNeurons) {
    const double e = std::clamp(a, kMinAdjustValue, kMaxAdjustValue);
    // With a = 10 and 4 neurons this is 8 * 2 * ln 9, about 35.16; with a = 49 and 1 neuron it is
    // about 0.32, which the clamp lifts to 1.
    const double gain = 8.0 * std::sqrt(static_cast<double>(secondLayerNeurons)) * std::log((100.0 - e) / e);
    return clampGain(static_cast<float>(gain));
}

std::string adjustErrorLabel(std::int16_t a) {
    const auto value = std::clamp(a, kMinAdjustValue, kMaxAdjustValue);
    return (value < 10 ? "E=0.0" : "E=0.") + std::to_string(value) + " ";
}

std::string SetAdjustError(LayerGains& gains, std::int16_t a, std::int16_t secondLayerNeurons) {
    gains.g3 = adjustedOutputGain(a, secondLayerNeurons);
    return adjustErrorLabel(a);
}

}  // namespace lumora
