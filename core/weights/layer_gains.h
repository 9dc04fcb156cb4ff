// The layer gains that turn the built PNN into the SNN of an sgm file, and
// the adjustment error E that sets the output layer's gain.
#pragma once

#include <cstdint>
#include <string>

namespace lumora {

// Every weight and bias of layer k is multiplied by gain k in an sgm file.
struct LayerGains {
    float g1 = 0;
    float g2 = 0;
    float g3 = 0;

    float forLayer(int k) const { return k == 1 ? g1 : k == 2 ? g2 : g3; }
};

// A gain that is not greater than 1 (NaN included) becomes exactly 1.
float clampGain(float gain);

// The gains right after a successful build: the engine's, each clamped.
LayerGains gainsAfterBuild(float g1, float g2, float g3);

// The E control: value a from 1 to 49 stands for E = a / 100.
inline constexpr std::int16_t kMinAdjustValue = 1;
inline constexpr std::int16_t kMaxAdjustValue = 49;
inline constexpr std::int16_t kInitialAdjustValue = 10;
inline constexpr const char* kInitialAdjustLabel = "E=0.10 ";

// g3 for the E control value a: 8 * sqrt(C) * ln((100 - a) / a), the gain at
// which the logistic output of a saturated output neuron reaches 1 - E,
// clamped like every gain.  C is the number of second-layer neurons; a is
// taken within 1 to 49.
float adjustedOutputGain(std::int16_t a, std::int16_t secondLayerNeurons);

// "E=0.05 ", "E=0.10 ", "E=0.49 ": always a point, whatever the number format.
std::string adjustErrorLabel(std::int16_t a);

// Applies an E control value: replaces g3 and returns the E label's text.
std::string SetAdjustError(LayerGains& gains, std::int16_t a, std::int16_t secondLayerNeurons);

}  // namespace lumora
