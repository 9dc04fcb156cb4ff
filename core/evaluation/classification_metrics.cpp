/*
 * Turns confusion counts into score fractions, deals labelled vectors into cross-validation folds,
 * and summarises a list of values. The two-class fold function recodes its labels and passes them
 * to the general one, which orders each class by hashed row keys. Nothing is kept between calls,
 * so a result depends on the arguments alone.
 */
#include "evaluation/classification_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace lumora {
namespace {

double ratio(double part, double whole) {
    return whole > 0 ? part / whole : std::numeric_limits<double>::quiet_NaN();
}

// SplitMix64's finaliser: a few integer steps that any language repeats
// exactly, so that another program can deal out the same folds.
std::uint64_t mixed(std::uint64_t x) {
    // Sums and products wrap modulo 2^64, as unsigned arithmetic guarantees; another width would
    // deal different folds.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

ClassificationScores scoresOf(const Confusion& c) {
    ClassificationScores s;
    const double total = c.n1a1 + c.n1a0 + c.n0a1 + c.n0a0;
    s.accuracy = ratio(c.n1a1 + c.n0a0, total);
    s.precision = ratio(c.n1a1, c.n1a1 + c.n0a1);
    s.recall = ratio(c.n1a1, c.n1a1 + c.n1a0);
    // With n1a1 = 8, n1a0 = 2 and n0a1 = 4, precision is 8/12, recall 8/10 and F1 16/22.
    s.f1 = ratio(2.0 * c.n1a1, 2.0 * c.n1a1 + c.n1a0 + c.n0a1);
    return s;
}

std::vector<int> stratifiedFolds(const std::vector<bool>& ones, int folds, std::uint32_t seed) {
    std::vector<int> classes(ones.size());
    for (std::size_t i = 0; i < ones.size(); ++i) classes[i] = ones[i] ? 1 : 0;
    return stratifiedClassFolds(classes, 2, folds, seed);
}

std::vector<int> stratifiedClassFolds(const std::vector<int>& classes, int classCount, int folds, std::uint32_t seed) {
    std::vector<int> fold(classes.size(), 0);
    std::vector<std::uint64_t> key(classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i) key[i] = mixed((std::uint64_t{seed} << 32) + i);
    int next = 0;  // each class continues where the one before left off
    // With 2 folds and three 1-vecs, these get folds 0, 1, 0 and the first 0-vec gets fold 1, so
    // total fold sizes also differ by at most one. A label outside the class range is never picked
    // and keeps fold 0.
    for (int kind = classCount - 1; kind >= 0; --kind) {
        std::vector<int> members;
        for (std::size_t i = 0; i < classes.size(); ++i)
            if (classes[i] == kind) members.push_back(static_cast<int>(i));
        std::sort(members.begin(), members.end(), [&key](int a, int b) {
            const auto ka = key[static_cast<std::size_t>(a)], kb = key[static_cast<std::size_t>(b)];
            return ka != kb ? ka < kb : a < b;
        });
        for (const int member : members) {
            fold[static_cast<std::size_t>(member)] = next;
            // `folds` must be at least 1, or the remainder is undefined.
            next = (next + 1) % folds;
        }
    }
    return fold;
}

MeanAndDeviation meanAndDeviation(std::span<const double> values) {
    if (values.empty()) return {std::numeric_limits<double>::quiet_NaN(), 0};
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    if (values.size() == 1) return {mean, 0};
    double squares = 0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    // 2, 4, 6 have mean 4 and squares 8, giving sqrt(8 / 2) = 2. The early return for one value
    // keeps this divisor above 0.
    return {mean, std::sqrt(squares / static_cast<double>(values.size() - 1))};
}

}  // namespace lumora
