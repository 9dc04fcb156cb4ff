// Small vpo file texts for window tests: a known number of 1-vecs and
// 0-vecs, their kinds mixed in the file.
#pragma once

#include <string>

#include "common/number_format.h"

namespace lumora::testing {

// `ones` 1-vecs and `zeros` 0-vecs of `dimension` components, the kinds
// alternating (1-vec first) while both remain, then the rest of one kind.
// Component j (1 to 99) of data row r (from 0) is r + j / 100, written
// with `decimal`, so every row is distinct.
inline std::string vpoText(int ones, int zeros, int dimension = 2, DecimalSymbol decimal = DecimalSymbol::Point) {
    std::string text = "// generated for a test\r\n";
    int row = 0;
    while (ones > 0 || zeros > 0) {
        const bool one = zeros == 0 || (ones > 0 && row % 2 == 0);
        (one ? ones : zeros) -= 1;
        for (int j = 1; j <= dimension; ++j)
            text += std::to_string(row) + symbolChar(decimal) + (j < 10 ? "0" : "") + std::to_string(j) + ' ';
        text += one ? "1\r\n" : "0\r\n";
        ++row;
    }
    return text;
}

}  // namespace lumora::testing
