/*
 * Runs small networks over vector sets whose outputs are known in advance and checks the cell
 * texts, colours, counters and captions that result. The SNN tests use a network that can be
 * inverted, so that a vector can be made for a wanted output right at a cutoff. A finished run is
 * then recounted under other cutoffs, which updates the same run object in place. The PNN tests
 * use an XOR network, whose outputs are plain 0 or 1 and need no cutoff.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "evaluation/evaluation_run.h"
#include "evaluation/network_evaluation.h"
#include "support/network_fixtures.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using testing::layerOf;
using testing::networkOf;

constexpr auto kPoint = DecimalSymbol::Point;
constexpr auto kComma = DecimalSymbol::Comma;

// An SNN whose output grows with the first component over nearly all of
// (0, 1): each layer spreads its input's sigmoid over (-10, 10).
NetworkWeights rampNetwork() {
    // Each value list starts with the bias: the first layer passes on the first component and
    // ignores the second, the other two compute -10 + 20 * s from the sigmoid s before them.
    return networkOf(layerOf(1, 3, {0, 1, 0}), layerOf(1, 2, {-10, 20}), layerOf(1, 2, {-10, 20}));
}

// Inverse of the sigmoid, finite only for p strictly between 0 and 1.
double logit(double p) { return std::log(p / (1 - p)); }

// A vector for which rampNetwork() outputs b ten-thousandths.
std::vector<float> vectorWithOutput(std::int16_t b) {
    // The half step aims at the middle of the interval that is cut down to b, so float rounding
    // cannot tip it into a neighbour. It also keeps b = 0 reachable: logit(0.00005) is about
    // -9.90, still inside (-10, 10), and gives about 0.0048 for the second layer.
    const double output = (b + 0.5) / 10000.0;
    const double secondLayer = (logit(output) + 10) / 20;
    const double firstLayer = (logit(secondLayer) + 10) / 20;
    std::vector<float> v = {static_cast<float>(logit(firstLayer)), 0.0f};
    // Checks the fixture itself, so a wrong inversion shows up here and not as a puzzling cutoff
    // failure later.
    EXPECT_EQ(snnOutputTenThousandths(rampNetwork(), v), b) << "fixture";
    return v;
}

// File rows: 1-vec, 0-vec, 0-vec, 1-vec, 0-vec, with outputs shown as
// 0.9000, 0.1000, 0.1001, 0.8999 and 0.0001 (from 0).
VectorSet cutoffEdges() {
    VectorSet set;
    set.dimension = 2;
    set.numEx = 2;
    set.numXx = 3;
    for (const std::int16_t b : {9000, 8999}) {
        const auto v = vectorWithOutput(b);
        set.ex.insert(set.ex.end(), v.begin(), v.end());
    }
    for (const std::int16_t b : {1000, 1001, 0}) {
        const auto v = vectorWithOutput(b);
        set.xx.insert(set.xx.end(), v.begin(), v.end());
    }
    // Together the two row lists must name each file row from 0 to 4 once, as they decide where a
    // vector's cell goes.
    set.exRows = {0, 3};
    set.xxRows = {1, 2, 4};
    return set;
}

std::vector<std::string> cellTexts(const EvaluationRun& run) {
    std::vector<std::string> texts;
    for (const auto& cell : run.cells) texts.push_back(cell.text);
    return texts;
}

std::vector<ColourRole> cellColours(const EvaluationRun& run) {
    std::vector<ColourRole> colours;
    for (const auto& cell : run.cells) colours.push_back(cell.colour);
    return colours;
}

// The first six texts are the successes and the last six the failures, each as 1-vecs, 0-vecs and
// both together, with count before percentage.
std::vector<std::string> allLabels(const CounterLabels& l) {
    return {l.label1a1, l.porc1a1, l.label0a0,   l.porc0a0, l.num1a1o0a0, l.porc0a0o1a1,
            l.label1a0, l.porc1a0, l.label0a1,   l.porc0a1, l.num1a0o0a1, l.porc1a0o0a1};
}

// Green and blue mark a right answer for a 1-vec and a 0-vec, orange a wrong one of either class.
constexpr auto kGreen = ColourRole::OneVec;
constexpr auto kBlue = ColourRole::ZeroVec;
constexpr auto kOrange = ColourRole::Failure;

// The raw output behind 0.1000 is about 0.10005, above the cutoff of 0.10, yet the cell is blue:
// the comparison uses the four decimals shown. 0.1001 and 0.8999 miss their cutoffs by one last
// digit.
TEST(SnnRun, CutoffsAreInclusiveOnTheShownValues) {
    const auto test = cutoffEdges();
    const auto run = runSnnEvaluation(rampNetwork(), test, kPoint);
    ASSERT_TRUE(run);
    EXPECT_THAT(cellTexts(*run), ElementsAre("0.9000", "0.1000", "0.1001", "0.8999", "0.0001"));
    EXPECT_THAT(cellColours(*run), ElementsAre(kGreen, kBlue, kOrange, kOrange, kBlue));
    // The stored numbers are the shown values as well, not the raw network outputs.
    EXPECT_THAT(run->actualOutputs, ElementsAre(0.9f, 0.1f, 0.1001f, 0.8999f, 0.0001f));
    EXPECT_THAT(allLabels(run->labels), ElementsAre("1/2", "50.00%", "2/3", "66.67%", "3/5", "60.00%",  //
                                                    "1/2", "50.00%", "1/3", "33.33%", "2/5", "40.00%"));
    EXPECT_EQ(run->cutoff1Labels.successCaption, "1 --> [0.90, 1)");
    EXPECT_EQ(run->cutoff0Labels.successCaption, "0 --> (0, 0.10]");
}

TEST(SnnRun, CommaSymbolInOutputsPercentagesAndCutoffs) {
    const auto test = cutoffEdges();
    const auto run = runSnnEvaluation(rampNetwork(), test, kComma);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->cells[0].text, "0,9000");
    EXPECT_EQ(run->cells[0].colour, kGreen);
    EXPECT_EQ(run->labels.porc0a0, "66,67%");
    // The comma symbol changes just the number; the comma that separates the interval's ends
    // stays.
    EXPECT_EQ(run->cutoff1Labels.failureCaption, "1 --> (0, 0,90)");
    EXPECT_EQ(run->cutoff0Labels.failureCaption, "0 --> (0,10, 1)");
}

TEST(SnnRun, RecountsChangeColoursAndCountersButNoText) {
    const auto test = cutoffEdges();
    auto run = *runSnnEvaluation(rampNetwork(), test, kPoint);
    const auto texts = cellTexts(run);

    // At 0.50 the 1-vec with 0.8999 passes too, which makes 2/2 and, with the two right 0-vecs,
    // 4/5.
    EXPECT_EQ(moveCutoff1(run, test, 30, kPoint), 50);  // snaps to 50
    EXPECT_EQ(run.cutoff1Labels.successCaption, "1 --> [0.50, 1)");
    EXPECT_EQ(run.cutoff1Labels.barWidthTwips, 1200);
    EXPECT_THAT(cellColours(run), ElementsAre(kGreen, kBlue, kOrange, kGreen, kBlue));
    EXPECT_EQ(run.labels.label1a1, "2/2");
    EXPECT_EQ(run.labels.porc1a1, "100.00%");
    EXPECT_EQ(run.labels.porc1a0, "0.00%");
    EXPECT_EQ(run.labels.num1a1o0a0, "4/5");

    // 0.1001 now lies within (0, 0.49], so all three 0-vecs are right and no failure is left.
    EXPECT_EQ(moveCutoff0(run, test, 50, kPoint), 49);  // 50 or more snaps to 49
    EXPECT_EQ(run.cutoff0Labels.successCaption, "0 --> (0, 0.49]");
    EXPECT_EQ(run.counters.n0a0, 3);
    EXPECT_EQ(run.labels.porc1a0o0a1, "0.00%");

    // At 0.05 just the 0-vec with 0.0001 still passes. The 1-vec cells keep the colours of the
    // earlier move to 0.50, since this recount leaves them alone.
    RecountZeroVecs(run, test, 5, kPoint);
    EXPECT_THAT(cellColours(run), ElementsAre(kGreen, kOrange, kOrange, kGreen, kBlue));
    EXPECT_EQ(run.labels.label0a1, "2/3");
    EXPECT_EQ(cellTexts(run), texts);
}

TEST(SnnRun, EmptyClassReadsDoubleZeroAfterTheRunAndAFormattedZeroAfterARecount) {
    VectorSet test = cutoffEdges();
    test.numEx = 0;
    test.ex.clear();
    test.exRows.clear();
    // With the 1-vecs gone the 0-vecs are renumbered, so that the rows run from 0 without gaps.
    test.xxRows = {0, 1, 2};
    auto run = *runSnnEvaluation(rampNetwork(), test, kComma);
    EXPECT_EQ(run.labels.label1a1, "0/0");
    // This text keeps its point even though the run uses the comma; the recount below formats its
    // zero with the chosen symbol.
    EXPECT_EQ(run.labels.porc1a1, "00.00%");
    EXPECT_EQ(run.labels.porc1a0, "00.00%");
    RecountOneVecs(run, test, 70, kComma);
    EXPECT_EQ(run.labels.porc1a1, "0,00%");
    EXPECT_EQ(run.labels.porc1a0, "0,00%");
}

TEST(PnnRun, CountsAndTheFixedZeroText) {
    VectorSet test;
    test.dimension = 2;
    test.numEx = 2;
    test.numXx = 1;
    test.ex = {0, 1, 1, 0};
    test.xx = {1, 1};
    // The first 1-vec belongs to row 2 and the second to row 0, so the cells come out right only
    // if they follow the rows and not the order of storage.
    test.exRows = {2, 0};
    test.xxRows = {1};
    auto network = testing::xorNetwork();
    for (const auto decimal : {kPoint, kComma}) {
        const auto run = runPnnEvaluation(network, test, decimal);
        ASSERT_TRUE(run);
        EXPECT_THAT(cellTexts(*run), ElementsAre("1", "0", "1"));
        EXPECT_THAT(cellColours(*run), ElementsAre(kGreen, kBlue, kGreen));
        // A zero percentage is formatted like every other one: 0,00% beside 100,00%.
        const char* const all = decimal == kPoint ? "100.00%" : "100,00%";
        const char* const none = decimal == kPoint ? "0.00%" : "0,00%";
        EXPECT_THAT(allLabels(run->labels),
                    ElementsAre("2/2", all, "1/1", all, "3/3", all, "0/2", none, "0/1", none, "0/3", none));
    }
    // Bias 0.5 and weight -1 give 0.5 for a 0 from the layer before and -0.5 for a 1, which swaps
    // the two answers.
    network.layers[2].values = {0.5f, -1};  // the output neuron inverted: everything fails
    const auto inverted = runPnnEvaluation(network, test, kPoint);
    EXPECT_THAT(cellColours(*inverted), ElementsAre(kOrange, kOrange, kOrange));
    EXPECT_EQ(inverted->labels.porc1a0, "100.00%");
    EXPECT_EQ(inverted->labels.porc1a1, "0.00%");
}

TEST(PnnRun, WithoutZeroVecsBothZeroVecPercentagesReadZero) {
    VectorSet test;
    test.dimension = 2;
    test.numEx = 3;
    // (1, 1) is listed as a 1-vec here, but XOR answers 0 for it, hence 2/3.
    test.ex = {0, 1, 1, 0, 1, 1};
    test.exRows = {0, 1, 2};
    const auto run = runPnnEvaluation(testing::xorNetwork(), test, kComma);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->labels.label1a1, "2/3");
    EXPECT_EQ(run->labels.porc1a1, "66,67%");
    EXPECT_EQ(run->labels.label0a0, "0/0");
    EXPECT_EQ(run->labels.porc0a0, "0,00%");
    EXPECT_EQ(run->labels.porc0a1, "0,00%");
}

TEST(EvaluationRuns, ANetworkOfAnotherDimensionIsNotEvaluated) {
    const auto test = cutoffEdges();
    // Four values in the first layer are a bias and three weights, while the vectors have two
    // components.
    const auto threeInputs = networkOf(layerOf(1, 4, {0, 1, 1, 1}), layerOf(1, 2, {0, 1}), layerOf(1, 2, {0, 1}));
    EXPECT_FALSE(runPnnEvaluation(threeInputs, test, kPoint));
    EXPECT_FALSE(runSnnEvaluation(threeInputs, test, kPoint));
}

TEST(Cutoffs, LabelsAndSnaps) {
    EXPECT_EQ(ShowCutoff0(5, kPoint).cutoffText, "0.05");
    EXPECT_EQ(ShowCutoff0(10, kPoint).cutoffText, "0.10");
    EXPECT_EQ(ShowCutoff0(49, kComma).cutoffText, "0,49");
    // The bar takes 24 twips per hundredth: 10 gives 240 and 90 gives 2160.
    EXPECT_EQ(ShowCutoff0(10, kPoint).barWidthTwips, 240);
    const auto c1 = ShowCutoff1(90, kPoint);
    EXPECT_EQ(c1.successCaption, "1 --> [0.90, 1)");
    EXPECT_EQ(c1.failureCaption, "1 --> (0, 0.90)");
    EXPECT_EQ(c1.barWidthTwips, 2160);
    // Cutoff 1 stays at 50 or above and cutoff 0 at 49 or below, so no output can count as both
    // classes.
    EXPECT_EQ(effectiveCutoff1(49), 50);
    EXPECT_EQ(effectiveCutoff1(50), 50);
    EXPECT_EQ(effectiveCutoff1(99), 99);
    EXPECT_EQ(effectiveCutoff0(50), 49);
    EXPECT_EQ(effectiveCutoff0(49), 49);
    EXPECT_EQ(effectiveCutoff0(1), 1);
}

}  // namespace
}  // namespace lumora
