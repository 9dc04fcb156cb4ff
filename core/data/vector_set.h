// A loaded vpo file: the training set or the test set of the main window.
#pragma once

#include <cstdint>
#include <vector>

namespace lumora {

struct VectorSet {
    std::int16_t dimension = 0;
    std::int16_t numEx = 0;  // 1-vecs
    std::int16_t numXx = 0;  // 0-vecs
    // numEx x dimension and numXx x dimension components in file order, each
    // vector contiguous, so a leading run of vectors is a pointer and a count.
    std::vector<float> ex;
    std::vector<float> xx;
    // Each vector's zero-based index among the file's data rows.
    std::vector<std::int16_t> exRows;
    std::vector<std::int16_t> xxRows;
};

}  // namespace lumora
