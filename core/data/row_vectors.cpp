/*
 * Converts between RowVectors, which holds all rows in one sequence, and VectorSet, which holds
 * the rows of output 1 and the others in separate arrays with their positions. It also writes rows
 * as text, where vpoFileText builds each line from exactComponentText.
 */
#include "data/row_vectors.h"

#include <algorithm>
#include <charconv>

namespace lumora {

RowVectors rowsInFileOrder(const VectorSet& set) {
    const auto n = static_cast<std::size_t>(set.dimension);
    const std::size_t total = set.exRows.size() + set.xxRows.size();
    RowVectors rows;
    rows.dimension = set.dimension;
    rows.values.resize(total * n);
    rows.outputs.resize(total);
    // Copies the k-th stored vector to row at[k]. exRows and xxRows together must name each row
    // from 0 to total - 1 once, or a row would stay unfilled or a write land outside.
    const auto place = [&](const std::vector<float>& source, const std::vector<std::int16_t>& at, std::int8_t output) {
        for (std::size_t k = 0; k < at.size(); ++k) {
            const auto row = static_cast<std::size_t>(at[k]);
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(k * n), n,
                        rows.values.begin() + static_cast<std::ptrdiff_t>(row * n));
            rows.outputs[row] = output;
        }
    };
    place(set.ex, set.exRows, 1);
    place(set.xx, set.xxRows, 0);
    return rows;
}

// Positions count from first: rows 10 to 12 with outputs 1, 0, 1 give exRows 0, 2 and xxRows 1.
// Dimension, positions and counts are stored in 16 bits, so dimension and count must not exceed
// 32767.
VectorSet vectorSetOfRows(const RowVectors& rows, std::size_t first, std::size_t count) {
    VectorSet set;
    set.dimension = static_cast<std::int16_t>(rows.dimension);
    for (std::size_t i = 0; i < count; ++i) {
        // A row without an output compares unequal to 1 and so joins xx.
        const bool one = rows.outputs[first + i] == std::int8_t{1};
        const auto vector = rows.row(first + i);
        auto& target = one ? set.ex : set.xx;
        target.insert(target.end(), vector.begin(), vector.end());
        (one ? set.exRows : set.xxRows).push_back(static_cast<std::int16_t>(i));
    }
    set.numEx = static_cast<std::int16_t>(set.exRows.size());
    set.numXx = static_cast<std::int16_t>(set.xxRows.size());
    return set;
}

std::string exactComponentText(float value, DecimalSymbol decimal) {
    if (value == 0.0f) value = 0.0f;  // no "-0"
    // Fixed notation of a float needs at most 39 digits before the point and
    // about 150 after it.
    char text[256];
    // Without a precision, to_chars writes the shortest digits that read back as the same float,
    // so 0.1f gives 0.1.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string result(text, end);
    if (decimal == DecimalSymbol::Comma)
        for (auto& c : result)
            if (c == '.') c = ',';
    return result;
}

std::string vpoFileText(const RowVectors& rows, DecimalSymbol decimal) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const float v : rows.row(i)) {
            text += exactComponentText(v, decimal);
            text += ' ';
        }
        // The space after the last component separates the output digit, or is removed when there
        // is no output: 0.5 and 1 give "0.5 1 1" with output 1 and "0.5 1" without.
        if (rows.outputs[i]) text += static_cast<char>('0' + *rows.outputs[i]);
        else if (!text.empty() && text.back() == ' ') text.pop_back();
        text += "\r\n";
    }
    return text;
}

}  // namespace lumora
