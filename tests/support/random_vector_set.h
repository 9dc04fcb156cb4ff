// A large made-up vector set for the benchmarks: `rows` rows of `dimension`
// components drawn uniformly from [low, high), every `oneEvery`-th row a
// 1-vec, the rest 0-vecs.
#pragma once

#include <cstdint>
#include <random>

#include "data/vector_set.h"

namespace lumora::testing {

inline VectorSet randomVectorSet(unsigned seed, std::int16_t dimension, int rows, int oneEvery, float low,
                                 float high) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> component(low, high);
    VectorSet s;
    s.dimension = dimension;
    for (int row = 0; row < rows; ++row) {
        const bool oneVec = row % oneEvery == 0;
        auto& values = oneVec ? s.ex : s.xx;
        for (int j = 0; j < dimension; ++j) values.push_back(component(random));
        (oneVec ? s.exRows : s.xxRows).push_back(static_cast<std::int16_t>(row));
    }
    s.numEx = static_cast<std::int16_t>(s.exRows.size());
    s.numXx = static_cast<std::int16_t>(s.xxRows.size());
    return s;
}

}  // namespace lumora::testing
