/*
 * Sweeps a threshold down through the sorted scores of both classes and records which share of
 * each has been reached, then sums the area beneath. For 1-vecs 0.9 and 0.5 and 0-vecs 0.5 and
 * 0.1, the points are (0, 0), (0, 0.5), (0.5, 1) and (1, 1), and the area is 0.875.
 */
#include "evaluation/roc.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>

namespace lumora {

namespace {

std::vector<double> descending(std::span<const double> scores) {
    std::vector<double> sorted(scores.begin(), scores.end());
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    return sorted;
}

}  // namespace

std::vector<RocPoint> rocCurve(std::span<const double> oneScores, std::span<const double> zeroScores) {
    // Both class sizes are divisors below, so neither may be 0.
    if (oneScores.empty() || zeroScores.empty()) {
        return {};
    }
    const std::vector<double> ones = descending(oneScores);
    const std::vector<double> zeros = descending(zeroScores);
    const auto oneCount = static_cast<double>(ones.size());
    const auto zeroCount = static_cast<double>(zeros.size());

    std::vector<RocPoint> curve{{0.0, 0.0}};
    std::size_t i = 0;  // 1-vecs at or above the threshold
    std::size_t j = 0;  // 0-vecs at or above the threshold
    while (i < ones.size() || j < zeros.size()) {
        // The next threshold is the highest score not yet passed; every
        // vector of that score, of either class, crosses it together.
        const double threshold = std::max(i < ones.size() ? ones[i] : -std::numeric_limits<double>::infinity(),
                                          j < zeros.size() ? zeros[j] : -std::numeric_limits<double>::infinity());
        while (i < ones.size() && ones[i] == threshold) ++i;
        while (j < zeros.size() && zeros[j] == threshold) ++j;
        // Added after both classes have passed the threshold, so a tie moves both rates in one
        // step.
        curve.push_back({static_cast<double>(j) / zeroCount, static_cast<double>(i) / oneCount});
    }
    return curve;
}

double rocArea(std::span<const double> oneScores, std::span<const double> zeroScores) {
    const std::vector<RocPoint> curve = rocCurve(oneScores, zeroScores);
    if (curve.empty()) {
        // NaN keeps "no curve" apart from a real area of 0, where every 0-vec outscores every
        // 1-vec.
        return std::numeric_limits<double>::quiet_NaN();
    }
    double area = 0.0;
    for (std::size_t k = 1; k < curve.size(); ++k) {
        // The strip between two points is a trapezium: width times mean height. A vertical step
        // has no width and adds nothing.
        area += (curve[k].falsePositiveRate - curve[k - 1].falsePositiveRate) *
                (curve[k].truePositiveRate + curve[k - 1].truePositiveRate) / 2.0;
    }
    return area;
}

}  // namespace lumora
