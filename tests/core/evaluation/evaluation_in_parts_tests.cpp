/*
 * Runs one small network over generated rows twice, once as a whole and once in parts, and expects
 * the same totals, labels, cells and outputs. The whole run is the reference: its cutoffs are
 * moved afterwards, while the evaluation in parts receives them as arguments. Two further tests
 * cover counts too large for 16 bits and a network whose input dimension differs from that of the
 * rows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "evaluation/evaluation_in_parts.h"
#include "support/network_fixtures.h"

namespace lumora {
namespace {

using testing::layerOf;
using testing::networkOf;

// An SNN whose output grows with the first component; its PNN cuts at 0.
NetworkWeights rampNetwork() {
    // The first layer passes on x alone, and each later layer computes -10 + 20h. With step
    // transfers x >= 0 gives 10 and so 1, and x < 0 gives -10 and so 0; with sigmoids x = 0 stays
    // at exactly 0.5.
    return networkOf(layerOf(1, 3, {0, 1, 0}), layerOf(1, 2, {-10, 20}), layerOf(1, 2, {-10, 20}));
}

// `count` rows spread over the ramp, every third a 1-vec (none when
// `onlyZeroVecs`), so that both kinds succeed and fail.
RowVectors rampRows(int count, bool onlyZeroVecs) {
    RowVectors rows;
    rows.dimension = 2;
    for (int i = 0; i < count; ++i) {
        // For 23 rows, i * 7 % 23 visits each step once in mixed order, from -3 up to about 5.14.
        // Row 0 is a 1-vec at -3, which fails, and row 3 a 1-vec at about 4.77, which succeeds. A
        // count divisible by 7 would repeat values.
        const float x = -3.0f + 0.37f * static_cast<float>((i * 7) % count);
        const std::int8_t output = !onlyZeroVecs && i % 3 == 0 ? 1 : 0;
        rows.add(std::vector<float>{x, 0.0f}, output);
    }
    return rows;
}

struct PartsCase {
    // Becomes the suffix of the test's name, so it must be unique and free of spaces.
    std::string name;
    NetworkKind kind;
    // Empty leaves the cutoff where the evaluation puts it.
    std::optional<int> cutoff1;
    std::optional<int> cutoff0;
    bool onlyZeroVecs = false;
    DecimalSymbol decimal = DecimalSymbol::Point;
};

void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

class EvaluationInParts : public ::testing::TestWithParam<PartsCase> {};

// Parts of any size give exactly what one run over all the rows shows,
// recounts included.
TEST_P(EvaluationInParts, GiveWhatOneRunShows) {
    const auto& c = GetParam();
    const RowVectors rows = rampRows(23, c.onlyZeroVecs);
    const VectorSet whole = vectorSetOfRows(rows, 0, rows.size());
    auto one = c.kind == NetworkKind::PNN ? runPnnEvaluation(rampNetwork(), whole, c.decimal)
                                          : runSnnEvaluation(rampNetwork(), whole, c.decimal);
    ASSERT_TRUE(one);
    if (c.cutoff1) moveCutoff1(*one, whole, *c.cutoff1, c.decimal);
    if (c.cutoff0) moveCutoff0(*one, whole, *c.cutoff0, c.decimal);

    // With 23 rows, size 4 leaves a last part of 3 rows and size 22 a last part of one; size 1
    // makes every part hold a single class.
    for (const std::size_t rowsPerPart : {std::size_t{1}, std::size_t{4}, std::size_t{22}, kRowsPerEvaluationPart}) {
        SCOPED_TRACE(rowsPerPart);
        const auto parted =
            evaluateInParts(rampNetwork(), c.kind, rows, c.cutoff1, c.cutoff0, c.decimal, rowsPerPart);
        ASSERT_TRUE(parted);
        EXPECT_EQ(parted->totals, totalsOf(one->counters, whole));
        EXPECT_EQ(parted->labels, one->labels);
        EXPECT_EQ(parted->cells, one->cells);
        EXPECT_EQ(parted->actualOutputs, one->actualOutputs);
        EXPECT_EQ(parted->cutoff1Labels.successCaption, one->cutoff1Labels.successCaption);
        EXPECT_EQ(parted->cutoff0Labels.failureCaption, one->cutoff0Labels.failureCaption);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluationInParts,
    ::testing::Values(PartsCase{"Pnn", NetworkKind::PNN, {}, {}},
                      PartsCase{"PnnWithoutOneVecs", NetworkKind::PNN, {}, {}, true, DecimalSymbol::Comma},
                      PartsCase{"Snn", NetworkKind::SNN, {}, {}},
                      PartsCase{"SnnCutoff1Moved", NetworkKind::SNN, 60, {}},
                      PartsCase{"SnnBothCutoffsMoved", NetworkKind::SNN, 75, 30, false, DecimalSymbol::Comma},
                      PartsCase{"SnnWithoutOneVecs", NetworkKind::SNN, {}, {}, true},
                      PartsCase{"SnnWithoutOneVecsRecounted", NetworkKind::SNN, 70, {}, true}),
    [](const auto& info) { return info.param.name; });

TEST(EvaluationInParts, CountsBeyondSixteenBits) {
    RowVectors rows;
    rows.dimension = 2;
    // Odd rows are 1-vecs at x = 2 and even rows 0-vecs at x = -2, 40000 of each, so the network
    // answers all of them correctly until row 1 is relabelled.
    for (int i = 0; i < 80000; ++i) rows.add(std::vector<float>{i % 2 ? 2.0f : -2.0f, 0.0f}, std::int8_t(i % 2));
    rows.outputs[1] = 0;  // one 0-vec on the 1 side fails
    const auto parted = evaluateInParts(rampNetwork(), NetworkKind::PNN, rows, {}, {}, DecimalSymbol::Point);
    ASSERT_TRUE(parted);
    EXPECT_EQ(parted->totals, (CounterTotals{39999, 0, 40000, 1, 39999, 40001}));
    EXPECT_EQ(parted->labels.label0a0, "40000/40001");
    EXPECT_EQ(parted->labels.num1a1o0a0, "79999/80000");
    EXPECT_EQ(parted->labels.porc0a0o1a1, "100.00%");  // 99.99875 with two decimals
    EXPECT_EQ(parted->cells.size(), 80000u);
    EXPECT_EQ(parted->cells[1].colour, ColourRole::Failure);
}

TEST(EvaluationInParts, ANetworkOfAnotherDimensionIsNotEvaluated) {
    // Four columns are a bias and three inputs, but the rows have two components, so the result
    // must be empty.
    const auto threeInputs = networkOf(layerOf(1, 4, {0, 1, 1, 1}), layerOf(1, 2, {0, 1}), layerOf(1, 2, {0, 1}));
    EXPECT_FALSE(evaluateInParts(threeInputs, NetworkKind::SNN, rampRows(5, false), {}, {}, DecimalSymbol::Point, 2));
}

}  // namespace
}  // namespace lumora
