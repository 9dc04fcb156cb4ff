/*
 * Checks how many 1-vecs and 0-vecs can be picked from a training set. ComputeSelectionLimits
 * turns the two counts into a limit per kind and one for both together, and
 * ComputeDefaultSelection gives the starting pair. SelectOnes and SelectZeros then take a pair,
 * the limits and a new bar value and return the adjusted pair. The strip widths behind the bars
 * are checked last.
 */
#include <gtest/gtest.h>

#include "data/training_selection.h"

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

// A case shows as its counts in test listings, not as a dump of its bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.numEx << " 1-vecs, " << c.numXx << " 0-vecs"; }

// Each kind is capped at 299 and both together at 300. The defaults split 300 evenly when both
// kinds suffice; otherwise the scarce kind is taken whole and the other fills up: 100 and 10000
// give 100 and 200, 10000 and 20 give 280 and 20.
INSTANTIATE_TEST_SUITE_P(TrainingSets, SelectionTest,
                         ::testing::Values(SelectionCase{100, 100, {100, 100, 200}, {100, 100}},
                                           SelectionCase{400, 400, {299, 299, 300}, {150, 150}},
                                           SelectionCase{100, 10000, {100, 299, 300}, {100, 200}},
                                           SelectionCase{10000, 20, {299, 20, 300}, {280, 20}},
                                           SelectionCase{1, 300, {1, 299, 300}, {1, 299}},
                                           SelectionCase{1, 10000, {1, 299, 300}, {1, 299}},
                                           SelectionCase{150, 151, {150, 151, 300}, {150, 150}},
                                           SelectionCase{299, 1, {299, 1, 300}, {299, 1}}));

struct BarMove {
    SelectionLimits limits;
    Selection before;
    bool onesBar;
    std::int16_t value;
    Selection after;
};

TEST(SelectionBars, RaisingOneKindLowersTheOtherToStayWithinTheCommonLimit) {
    // Moving ones from 150 to 200 would make 350 with the 150 zeros, so zeros drop to 100. At 120
    // the sum is 270 and zeros are not raised to fill the gap.
    const BarMove moves[] = {
        {{299, 299, 300}, {150, 150}, true, 200, {200, 100}},   // raised past T: lowered
        {{299, 299, 300}, {150, 150}, true, 120, {120, 150}},   // lowered: the other stays
        {{299, 299, 300}, {150, 150}, true, 150, {150, 150}},
        {{100, 299, 300}, {100, 200}, false, 299, {1, 299}},
        {{100, 299, 300}, {100, 200}, false, 200, {100, 200}},
        {{100, 100, 200}, {50, 50}, true, 100, {100, 50}},      // T = M1 + M0: never lowered
        {{299, 299, 300}, {1, 299}, true, 2, {2, 298}},
    };
    for (const auto& m : moves) {
        const Selection after = m.onesBar ? SelectOnes(m.before, m.limits, m.value)
                                          : SelectZeros(m.before, m.limits, m.value);
        EXPECT_EQ(after.ones, m.after.ones) << m.value;
        EXPECT_EQ(after.zeros, m.after.zeros) << m.value;
    }
}

TEST(StripWidth, IsTheBarValueInThousandths) {
    // The comparison is exact, so the conversion has to give the very float that the literal
    // gives.
    EXPECT_EQ(stripWidth(kDefaultStrip1Thousandths), 0.311f);
    EXPECT_EQ(stripWidth(kDefaultStrip0Thousandths), 0.301f);
    EXPECT_EQ(stripWidth(kMinStripThousandths), 0.001f);
    EXPECT_EQ(stripWidth(kMaxStripThousandths), 0.999f);
}

}  // namespace
}  // namespace lumora
