/*
 * Plain arithmetic on 16-bit counts, with no state kept between calls. The limits are computed
 * first, because SelectOnes and SelectZeros need them to rebalance a selection.
 */
#include "data/training_selection.h"

#include <algorithm>

namespace lumora {

SelectionLimits ComputeSelectionLimits(std::int16_t numEx, std::int16_t numXx) {
    const auto maxOnes = std::min(numEx, kMaxSelectedOfOneKind);
    const auto maxZeros = std::min(numXx, kMaxSelectedOfOneKind);
    const auto together = static_cast<std::int16_t>(std::min(maxOnes + maxZeros, int{kMaxSelectedTogether}));
    return {maxOnes, maxZeros, together};
}

Selection ComputeDefaultSelection(std::int16_t numEx, std::int16_t numXx) {
    constexpr std::int16_t kHalf = kMaxSelectedTogether / 2;
    if (numEx + numXx <= kMaxSelectedTogether) return {numEx, numXx};
    if (numEx >= kHalf && numXx >= kHalf) return {kHalf, kHalf};
    // With 40 and 500 vectors this gives 40 and 260.
    if (numEx < kHalf) return {numEx, static_cast<std::int16_t>(kMaxSelectedTogether - numEx)};
    return {static_cast<std::int16_t>(kMaxSelectedTogether - numXx), numXx};
}

Selection SelectOnes(Selection current, SelectionLimits limits, std::int16_t ones) {
    current.ones = ones;
    // As long as ones is at most maxOnes, it does not exceed together, so the remainder is not
    // negative: 299 ones out of 300 leave 1 zero.
    if (current.ones + current.zeros > limits.together)
        current.zeros = static_cast<std::int16_t>(limits.together - ones);
    return current;
}

Selection SelectZeros(Selection current, SelectionLimits limits, std::int16_t zeros) {
    current.zeros = zeros;
    if (current.ones + current.zeros > limits.together)
        current.ones = static_cast<std::int16_t>(limits.together - zeros);
    return current;
}

}  // namespace lumora
