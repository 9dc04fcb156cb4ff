// A small two-dimensional vector set for the tests: the 1-vecs and the
// 0-vecs given as x, y pairs, rows numbered 1-vecs first.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "data/vector_set.h"

namespace lumora::testing {

inline VectorSet planeVectors(std::vector<float> ones, std::vector<float> zeros) {
    VectorSet set;
    set.dimension = 2;
    set.numEx = static_cast<std::int16_t>(ones.size() / 2);
    set.numXx = static_cast<std::int16_t>(zeros.size() / 2);
    set.ex = std::move(ones);
    set.xx = std::move(zeros);
    for (std::int16_t k = 0; k < set.numEx + set.numXx; ++k) (k < set.numEx ? set.exRows : set.xxRows).push_back(k);
    return set;
}

}  // namespace lumora::testing
