/*
 * Checks how many 1-vecs and 0-vecs of a training set may be selected, how many are selected at
 * first, and how the strip bar values become widths. Each case feeds both set sizes to the two
 * selection functions and compares the results with fixed numbers.
 */
#include <gtest/gtest.h>

#include "training_selection.h"

namespace lumora {
namespace {

struct SelectionCase {
    std::int16_t numEx;
    std::int16_t numXx;
    SelectionLimits limits;
    Selection defaults;
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, LimitsAndDefaults) {
    const auto& c = GetParam();
    const auto limits = ComputeSelectionLimits(c.numEx, c.numXx);
    EXPECT_EQ(limits.maxOnes, c.limits.maxOnes);
    EXPECT_EQ(limits.maxZeros, c.limits.maxZeros);
    EXPECT_EQ(limits.together, c.limits.together);
    const auto defaults = ComputeDefaultSelection(c.numEx, c.numXx);
    EXPECT_EQ(defaults.ones, c.defaults.ones);
    EXPECT_EQ(defaults.zeros, c.defaults.zeros);
}

// Each kind is capped at 299 and both together at 300. With 100 and 10000 vectors the defaults are
// 100 and 200: the smaller kind is taken whole and the larger fills up to 300. With 400 of each,
// both get 150.
INSTANTIATE_TEST_SUITE_P(TrainingSets, SelectionTest,
                         ::testing::Values(SelectionCase{100, 100, {100, 100, 200}, {100, 100}},
                                           SelectionCase{400, 400, {299, 299, 300}, {150, 150}},
                                           SelectionCase{100, 10000, {100, 299, 300}, {100, 200}},
                                           SelectionCase{10000, 20, {299, 20, 300}, {280, 20}},
                                           SelectionCase{1, 300, {1, 299, 300}, {1, 299}},
                                           SelectionCase{1, 10000, {1, 299, 300}, {1, 299}},
                                           SelectionCase{150, 151, {150, 151, 300}, {150, 150}},
                                           SelectionCase{299, 1, {299, 1, 300}, {299, 1}}));

TEST(StripWidth, IsTheBarValueInThousandths) {
    EXPECT_EQ(stripWidth(kDefaultStrip1Thousandths), 0.311f);
    EXPECT_EQ(stripWidth(kDefaultStrip0Thousandths), 0.301f);
    EXPECT_EQ(stripWidth(kMinStripThousandths), 0.001f);
    EXPECT_EQ(stripWidth(kMaxStripThousandths), 0.999f);
}

}  // namespace
}  // namespace lumora
