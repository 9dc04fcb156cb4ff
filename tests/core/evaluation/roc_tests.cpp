/*
 * Checks the ROC area as the share of (1-vec, 0-vec) pairs ranked correctly, a tie counting half,
 * and the curve's points as the threshold falls. The 1-vec scores are the first argument
 * throughout.
 */
#include "evaluation/roc.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(RocArea, MatchesHandCountedPairs) {
    // Of the nine (1-vec, 0-vec) pairs the 1-vec scores higher in 0.9 over
    // all three, 0.6 over 0.4 and 0.1, 0.4 over 0.1, and ties 0.4 with 0.4.
    const std::vector<double> ones{0.9, 0.6, 0.4};
    const std::vector<double> zeros{0.7, 0.4, 0.1};
    // Six pairs won plus half of the tied one, out of nine.
    EXPECT_DOUBLE_EQ(rocArea(ones, zeros), 6.5 / 9.0);
}

TEST(RocArea, PerfectReversedAndTiedRankings) {
    const std::vector<double> high{0.8, 0.9};
    const std::vector<double> low{0.1, 0.2};
    const std::vector<double> tied{0.5, 0.5};
    EXPECT_DOUBLE_EQ(rocArea(high, low), 1.0);
    EXPECT_DOUBLE_EQ(rocArea(low, high), 0.0);
    EXPECT_DOUBLE_EQ(rocArea(tied, tied), 0.5);
}

// An empty class leaves no pairs to divide by.
TEST(RocArea, IsNotANumberWithOneClassOnly) {
    const std::vector<double> some{0.3, 0.7};
    EXPECT_TRUE(std::isnan(rocArea(some, {})));
    EXPECT_TRUE(std::isnan(rocArea({}, some)));
}

TEST(RocCurve, TiedScoresMakeOneDiagonalStep) {
    const std::vector<double> ones{0.9, 0.5};
    const std::vector<double> zeros{0.5, 0.1};
    // Points are (share of 0-vecs, share of 1-vecs) reached so far: 0.9 lifts the curve to (0,
    // 0.5), and the shared 0.5 moves both at once to (0.5, 1).
    const std::vector<RocPoint> expected{{0.0, 0.0}, {0.0, 0.5}, {0.5, 1.0}, {1.0, 1.0}};
    EXPECT_EQ(rocCurve(ones, zeros), expected);
}

}  // namespace
}  // namespace lumora
