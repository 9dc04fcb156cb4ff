/*
 * Computes scores from a confusion table, deals samples out to folds, and summarises a list of
 * numbers. The three public functions are independent of each other and keep no state. An
 * undefined score or mean comes back as NaN, so callers must test for it before comparing.
 */
#include "evaluation/classification_metrics.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace lumora {
namespace {

double ratio(double part, double whole) {
    return whole > 0 ? part / whole : std::numeric_limits<double>::quiet_NaN();
}

// A shuffle whose result depends only on the seed (std::shuffle's use of the
// engine is not fixed by the standard).
void shuffleBySeed(std::vector<int>& items, std::mt19937& random) {
    for (std::size_t i = items.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(random() % i);
        std::swap(items[i - 1], items[j]);
    }
}

}  // namespace

ClassificationScores scoresOf(const Confusion& c) {
    ClassificationScores s;
    const double total = c.n1a1 + c.n1a0 + c.n0a1 + c.n0a0;
    s.accuracy = ratio(c.n1a1 + c.n0a0, total);
    s.precision = ratio(c.n1a1, c.n1a1 + c.n0a1);
    s.recall = ratio(c.n1a1, c.n1a1 + c.n1a0);
    // Defined in cases where precision is not: with n1a1 = 0, n1a0 = 5 and n0a1 = 0, precision is
    // NaN but f1 is 0.
    s.f1 = ratio(2.0 * c.n1a1, 2.0 * c.n1a1 + c.n1a0 + c.n0a1);
    return s;
}

// Deals each shuffled class out in turn; folds must be at least 1. With 5 ones, 4 zeros and 3
// folds, the ones go to 0, 1, 2, 0, 1 and the zeros to 2, 0, 1, 2, so each fold gets 3 members.
std::vector<int> stratifiedFolds(const std::vector<bool>& ones, int folds, std::uint32_t seed) {
    std::vector<int> fold(ones.size(), 0);
    std::mt19937 random(seed);
    int next = 0;  // the second class continues where the first left off
    for (const bool kind : {true, false}) {
        std::vector<int> members;
        for (std::size_t i = 0; i < ones.size(); ++i)
            if (ones[i] == kind) members.push_back(static_cast<int>(i));
        shuffleBySeed(members, random);
        for (const int member : members) {
            fold[static_cast<std::size_t>(member)] = next;
            next = (next + 1) % folds;
        }
    }
    return fold;
}

MeanAndDeviation meanAndDeviation(std::span<const double> values) {
    if (values.empty()) return {std::numeric_limits<double>::quiet_NaN(), 0};
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    // A single value has no spread to estimate, and the n - 1 below would divide by 0.
    if (values.size() == 1) return {mean, 0};
    double squares = 0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    return {mean, std::sqrt(squares / static_cast<double>(values.size() - 1))};
}

}  // namespace lumora
