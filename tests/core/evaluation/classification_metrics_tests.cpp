/*
 * Checks the classification metrics against results worked out by hand: scores from four counts,
 * stratified fold assignment, and mean with deviation. Fold tests cover both the balance between
 * classes and the exact assignment for a given seed, so a change in how folds are drawn shows up
 * even when the balance survives.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "evaluation/classification_metrics.h"

namespace lumora {
namespace {

TEST(ClassificationScores, HandComputedCase) {
    // 8 of 10 1-vecs read as 1, 3 of 20 0-vecs read as 1.
    const auto s = scoresOf({8, 2, 3, 17});
    EXPECT_DOUBLE_EQ(s.accuracy, 25.0 / 30);
    EXPECT_DOUBLE_EQ(s.precision, 8.0 / 11);
    EXPECT_DOUBLE_EQ(s.recall, 8.0 / 10);
    // F1 is 2 * 8 / (2 * 8 + 2 + 3), with the 2 missed and 3 wrongly accepted vectors.
    EXPECT_DOUBLE_EQ(s.f1, 16.0 / 21);
    // Without 1-vecs or positive answers, precision and recall are both 0/0.
    const auto none = scoresOf({0, 0, 0, 5});
    EXPECT_TRUE(std::isnan(none.precision));
    EXPECT_TRUE(std::isnan(none.recall));
    EXPECT_DOUBLE_EQ(none.accuracy, 1.0);
}

TEST(StratifiedFolds, EveryFoldHoldsItsShareOfBothClassesAndTheSeedFixesThem) {
    std::vector<bool> ones;
    for (int i = 0; i < 103; ++i) ones.push_back(i % 3 == 0);  // 35 1-vecs, 68 0-vecs
    const auto folds = stratifiedFolds(ones, 5, 11);
    EXPECT_EQ(folds, stratifiedFolds(ones, 5, 11));
    EXPECT_NE(folds, stratifiedFolds(ones, 5, 12));
    std::vector<int> onesIn(5), zerosIn(5);
    for (std::size_t i = 0; i < ones.size(); ++i) (ones[i] ? onesIn : zerosIn)[static_cast<std::size_t>(folds[i])]++;
    for (int f = 0; f < 5; ++f) {
        // 35 / 5 is exactly 7, while 68 / 5 leaves three folds with 14 0-vecs and two with 13.
        EXPECT_EQ(onesIn[static_cast<std::size_t>(f)], 7) << f;
        EXPECT_GE(zerosIn[static_cast<std::size_t>(f)], 13) << f;
        EXPECT_LE(zerosIn[static_cast<std::size_t>(f)], 14) << f;
    }
}

// The rule the Python package repeats (its StratifiedFolds gives these too).
TEST(StratifiedFolds, FollowTheRuleOtherProgramsRepeat) {
    EXPECT_EQ(stratifiedClassFolds({0, 0, 0, 1, 1}, 2, 2, 0), (std::vector<int>{0, 0, 1, 0, 1}));
    EXPECT_EQ(stratifiedClassFolds({0, 1, 0, 2, 1, 0, 2, 1, 0}, 3, 3, 7), (std::vector<int>{1, 2, 0, 1, 1, 2, 0, 0, 2}));
}

TEST(MeanAndDeviation, SampleDeviation) {
    const std::vector<double> values{2, 4, 4, 4, 5, 5, 7, 9};
    const auto m = meanAndDeviation(values);
    EXPECT_DOUBLE_EQ(m.mean, 5);
    // The squared distances from 5 add up to 32, divided by 8 - 1.
    EXPECT_DOUBLE_EQ(m.deviation, std::sqrt(32.0 / 7));
    EXPECT_DOUBLE_EQ(meanAndDeviation(std::vector<double>{3}).deviation, 0);
}

}  // namespace
}  // namespace lumora
