/*
 * Finds round axis values for a range by rounding a rough step up to 1, 2, 5 or 10 times a power
 * of ten.
 */
#include "pictures/picture_axes.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"

namespace lumora {

AxisTicks axisTicks(double low, double high, int wanted) {
    AxisTicks ticks;
    const double span = high - low;
    // An empty, reversed or infinite range gives no ticks; the negated test also catches NaN.
    if (!(span > 0) || !std::isfinite(span) || wanted < 1) return ticks;
    const double rough = span / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // For 0 to 41 with 5 wanted, the rough step 8.2 becomes 10.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough) break;
    }
    ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    // Whole multiples of the step, so that 0.3 is not written 0.30000000000000004.
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1) {
        const double value = k * step;
        ticks.values.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return ticks;
}

std::string tickText(double value, int decimals, DecimalSymbol decimal) { return formatFixed(value, decimals, decimal); }

}  // namespace lumora
