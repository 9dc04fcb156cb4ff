// Problems for the engine: the parity problem, random sets and the sonar
// benchmark, shared by the tests and the benchmarks (which link lumora_forge).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "generator/sonar_table.h"
#include "generator/xor_table.h"

namespace lumora::testing {

// Vectors of one problem, each vector's components contiguous.
struct Problem {
    int16_t n = 2;
    std::vector<float> ones;
    std::vector<float> zeros;
    float strip1 = 0.311f;
    float strip0 = 0.301f;

    int16_t numEx() const { return static_cast<int16_t>(ones.size() / n); }
    int16_t numXx() const { return static_cast<int16_t>(zeros.size() / n); }
};

// Distinct random vectors with components in [0, 1), split into two sets.
inline Problem randomProblem(unsigned seed, int16_t n, int ones, int zeros) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> component(0.0f, 1.0f);
    Problem p;
    p.n = n;
    for (int i = 0; i < ones * n; ++i) p.ones.push_back(component(random));
    for (int i = 0; i < zeros * n; ++i) p.zeros.push_back(component(random));
    return p;
}

// The complete parity problem of dimension d, rows in binary counting order,
// as the generator writes it; at most maxOnes 1-vecs and maxZeros 0-vecs.
inline Problem xorProblem(int d, int maxOnes = 1 << 15, int maxZeros = 1 << 15) {
    const XorTable table(d);
    Problem p;
    p.n = static_cast<int16_t>(d);
    int ones = 0, zeros = 0;
    for (int row = 0; row < table.rows(); ++row) {
        const bool one = table.parity(row) == 1;
        int& taken = one ? ones : zeros;
        if (taken == (one ? maxOnes : maxZeros)) continue;
        ++taken;
        for (const auto digit : table.digits(row)) (one ? p.ones : p.zeros).push_back(static_cast<float>(digit));
    }
    return p;
}

// The sonar data set as the generator ships it, training rows then test
// rows; mines are the 1-vecs.
inline Problem sonarProblem() {
    Problem p;
    p.n = kSonarDimension;
    for (const auto rows : {sonarTrainingRows(), sonarTestRows()})
        for (const auto& row : rows) {
            auto& set = row.mine ? p.ones : p.zeros;
            set.insert(set.end(), row.values.begin(), row.values.end());
        }
    return p;
}

}  // namespace lumora::testing
