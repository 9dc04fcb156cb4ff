/*
 * Builds the digits of all rows as one flat array beside one parity per row, and hands out a row
 * as a view into that array.
 */
#include "generator/xor_table.h"

namespace lumora {

XorTable::XorTable(int dimension) : dimension_(dimension) {
    const int rowCount = 1 << dimension;
    digits_.reserve(static_cast<std::size_t>(rowCount) * dimension);
    parity_.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        int ones = 0;
        // With dimension 3, row 6 gives 1, 1, 0 and parity 0.
        for (int bit = dimension - 1; bit >= 0; --bit) {
            const auto digit = static_cast<std::int16_t>((row >> bit) & 1);
            digits_.push_back(digit);
            ones += digit;
        }
        parity_.push_back(static_cast<std::int16_t>(ones % 2));
    }
}

std::span<const std::int16_t> XorTable::digits(int row) const {
    return std::span(digits_).subspan(static_cast<std::size_t>(row) * dimension_, dimension_);
}

}  // namespace lumora
