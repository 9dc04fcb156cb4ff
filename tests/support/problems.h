// Problems for the engine: the parity problem, random sets and the sonar
// benchmark, shared by the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

// The complete parity problem of dimension d, rows in binary counting order.
inline Problem xorProblem(int d, int maxOnes = 1 << 15, int maxZeros = 1 << 15) {
    Problem p;
    p.n = static_cast<int16_t>(d);
    int ones = 0, zeros = 0;
    for (int row = 0; row < (1 << d); ++row) {
        int bits = 0;
        std::vector<float> v;
        for (int k = d - 1; k >= 0; --k) {
            const int bit = (row >> k) & 1;
            bits += bit;
            v.push_back(static_cast<float>(bit));
        }
        if (bits % 2 == 1 && ones < maxOnes) {
            p.ones.insert(p.ones.end(), v.begin(), v.end());
            ++ones;
        } else if (bits % 2 == 0 && zeros < maxZeros) {
            p.zeros.insert(p.zeros.end(), v.begin(), v.end());
            ++zeros;
        }
    }
    return p;
}

// The sonar data set as the generator ships it: 60 values, then the class.
inline Problem sonarProblem(const std::string& tablePath) {
    Problem p;
    p.n = 60;
    std::ifstream in(tablePath);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::vector<float> v(60);
        for (float& x : v) fields >> x;
        int label = 0;
        fields >> label;
        auto& set = label == 1 ? p.ones : p.zeros;
        set.insert(set.end(), v.begin(), v.end());
    }
    return p;
}

}  // namespace lumora::testing
