// Axis values of the pictures: round steps over a range, written in the
// user's number format.
#pragma once

#include <string>
#include <vector>

#include "common/number_format.h"

namespace lumora {

struct AxisTicks {
    std::vector<double> values;  // ascending, inside [low, high]
    int decimals = 0;            // enough to tell neighbouring values apart
};

// Ticks at a step of 1, 2 or 5 times a power of ten, about `wanted` of them.
AxisTicks axisTicks(double low, double high, int wanted);

std::string tickText(double value, int decimals, DecimalSymbol decimal);

}  // namespace lumora
