// Calibrated probabilities from a network's cell margin, and networks made
// smaller without changing their answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "core/model/model_fixtures.h"
#include "evaluation/network_evaluation.h"
#include "model/calibration.h"
#include "model/model_file.h"
#include "model/network_pruning.h"

namespace lumora {
namespace {

// Checks the path from a network's cell margin to a probability, and the reductions of a network
// that must keep its answers. The curve is fitted first to random and to separated margins; a
// hand-built network of two cells then serves the pruning, margin and model tests. Pruning is
// judged by comparing the smaller network's outputs with the full one's. The last test puts that
// network in a model, adds a curve and follows it through a decision, the file text and the
// parser.
TEST(Platt, RecoversTheCurveTheRowsWereDrawnFrom) {
    std::mt19937 random(5);
    std::normal_distribution<double> spread(0.0, 1.5);
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    const PlattScaling truth{-2.0, 0.5};
    constexpr std::size_t kRows = 20000;
    std::vector<double> margins;
    // A plain bool array, because std::vector<bool> packs its bits and cannot be viewed as a
    // std::span<const bool>.
    const auto positive = std::make_unique<bool[]>(kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        margins.push_back(spread(random));
        positive[i] = draw(random) < truth.probability(margins.back());
    }
    const PlattScaling fitted = fitPlatt(margins, std::span<const bool>(positive.get(), kRows));
    EXPECT_NEAR(fitted.a, truth.a, 0.1);
    EXPECT_NEAR(fitted.b, truth.b, 0.06);
    // At margin 0 only b counts, and it enters the exponent with a plus sign; a negative a
    // therefore makes the probability rise with the margin.
    EXPECT_NEAR(truth.probability(0.0), 1.0 / (1.0 + std::exp(0.5)), 1e-15);
}

TEST(Platt, SeparatedRowsGiveAFiniteCurveBetweenTheSmoothedTargets) {
    const double margins[] = {-3, -2, -1, 1, 2, 3};
    const bool positive[] = {false, false, false, true, true, true};
    const PlattScaling s = fitPlatt(margins, positive);
    ASSERT_TRUE(std::isfinite(s.a) && std::isfinite(s.b));
    EXPECT_LT(s.a, 0);
    // Three of each: the targets are 1/5 and 4/5, which bound how sure it gets.
    EXPECT_GT(s.probability(3), 0.7);
    EXPECT_LT(s.probability(3), 0.999);
    // The margins mirror each other around 0 with opposite labels, so the curve has to cross one
    // half there.
    EXPECT_NEAR(s.probability(0), 0.5, 1e-6);
}

// Two inputs; neuron 0: x >= 0.5, neuron 1 (read by no cell), neuron 2:
// y >= 0.5.  Cell 0 is {x >= 0.5, y < 0.5}, cell 1 is {x < 0.5, y >= 0.5}.
NetworkWeights twoCells() {
    NetworkWeights w;
    // Each row holds its bias first, then one weight per input: neuron 0 is -0.5 + 1*x + 0*y.
    w.layers[0] = {3, 3, {-0.5f, 1, 0, 0.25f, 0.6f, 0.8f, -0.5f, 0, 1}};
    // Brings the two nonzero weights of a row to unit length, since k*k + k*k = 1.
    const float k = static_cast<float>(1 / std::sqrt(2.0));
    w.layers[1] = {2, 4, {-0.5f * k, k, 0, -k, 0.5f * k, -k, 0, k}};
    // An OR of the cells: one firing gives -0.5k + k = 0.5k, above zero, and none gives -0.5k.
    w.layers[2] = {1, 3, {-0.5f * k, k, k}};
    return w;
}

TEST(Pruning, UnreadNeuronsGoAndTheAnswersStay) {
    const NetworkWeights full = twoCells();
    const NetworkWeights smaller = withoutUnreadNeurons(full);
    EXPECT_EQ(smaller.layers[0].rows, 2);
    // One column for the bias and one for each of the two neurons left.
    EXPECT_EQ(smaller.layers[1].cols, 3);
    const LayerGains gains{20, 30, 40};
    // Values on both sides of the 0.5 thresholds, two of them close by. Equality can be exact
    // because both cells give the removed neuron weight 0.
    for (const float x : {0.1f, 0.45f, 0.55f, 0.9f})
        for (const float y : {0.1f, 0.45f, 0.55f, 0.9f}) {
            const float row[] = {x, y};
            EXPECT_EQ(pnnValue(smaller, row), pnnValue(full, row)) << x << " " << y;
            EXPECT_EQ(snnValue(smaller, gains, row), snnValue(full, gains, row)) << x << " " << y;
            EXPECT_EQ(cellMargin(smaller, row), cellMargin(full, row));
        }
}

TEST(Pruning, CellsTakenOutNoLongerFireAndTheOutputIsTheirOr) {
    const NetworkWeights one = withCells(twoCells(), {false, true});
    EXPECT_EQ(one.layers[1].rows, 1);
    EXPECT_EQ(one.layers[0].rows, 2);  // the neurons of cell 1
    // With a single cell left the OR needs no scaling: -0.5 + 1 when it fires, -0.5 when it does
    // not.
    EXPECT_THAT(one.layers[2].values, ::testing::ElementsAre(-0.5f, 1.0f));
    const float inCell0[] = {0.9f, 0.1f};
    const float inCell1[] = {0.1f, 0.9f};
    EXPECT_EQ(pnnValue(twoCells(), inCell0), 1.0f);
    EXPECT_EQ(pnnValue(one, inCell0), 0.0f);
    EXPECT_EQ(pnnValue(one, inCell1), 1.0f);
    // Three rows of two inputs laid end to end; the result has one list per cell, with one flag
    // per row.
    const auto inside = rowsInCells(twoCells(), std::vector<float>{0.9f, 0.1f, 0.1f, 0.9f, 0.9f, 0.9f});
    EXPECT_THAT(inside, ::testing::ElementsAre(std::vector<bool>{true, false, false},
                                               std::vector<bool>{false, true, false}));
}

TEST(CellMargin, IsTheDepthInTheDeepestCell) {
    const NetworkWeights w = twoCells();
    const float deep0[] = {0.9f, 0.2f};     // cell 0: min(0.4, 0.3)
    const float outside[] = {0.8f, 0.7f};   // cell 0: -0.2; cell 1: -0.3
    // The smallest distance to a side counts within a cell, the largest result across cells: cell
    // 1 gives min(-0.4, -0.3) = -0.4, so cell 0's 0.3 stands.
    EXPECT_NEAR(cellMargin(w, deep0), 0.3, 1e-6);
    EXPECT_NEAR(cellMargin(w, outside), -0.2, 1e-6);
}

TEST(CalibratedModel, ProbabilitiesComeFromTheMarginAndTravelInTheFile) {
    Model m;
    m.program = "test";
    m.featureCount = 2;
    m.classes = {{"no", false}, {"yes", false}};
    m.strip1 = m.strip0 = 0.3;
    m.networks = {testing::modelNetwork(1, 0, twoCells())};
    const float deep0[] = {0.9f, 0.2f};
    // Taken before the curve is set, so that the later comparison shows the curve is really used.
    const double uncalibrated = decideRow(m, deep0).probabilities[1];
    m.networks[0].calibration = PlattScaling{-10.0, 1.0};
    const ModelDecision d = decideRow(m, deep0);
    EXPECT_EQ(d.label, 1);  // the label stays the PNN's
    // The margin is 0.3, so the exponent is -3 + 1 = -2 and the probability about 0.881.
    EXPECT_NEAR(d.probabilities[1], 1.0 / (1.0 + std::exp(-10.0 * 0.3 + 1.0)), 1e-6);
    EXPECT_NE(d.probabilities[1], uncalibrated);
    EXPECT_NEAR(d.probabilities[0] + d.probabilities[1], 1.0, 1e-12);

    const std::string text = modelFileText(m);
    EXPECT_THAT(text, ::testing::HasSubstr(R"("calibration": {)"));
    const auto read = parseModelText(text);
    ASSERT_TRUE(read.model) << read.problem;
    EXPECT_EQ(read.model->networks[0].calibration, m.networks[0].calibration);

    // A file without it is read as before; one of an unknown kind is refused.
    m.networks[0].calibration.reset();
    const std::string plain = modelFileText(m);
    EXPECT_THAT(plain, ::testing::Not(::testing::HasSubstr("calibration")));
    ASSERT_TRUE(parseModelText(plain).model);
    std::string other = text;
    // Edits the text written while the curve was still set; the 7 characters replaced are platt
    // with its two quotes.
    other.replace(other.find("\"platt\""), 7, "\"isotonic\"");
    const auto refused = parseModelText(other);
    EXPECT_FALSE(refused.model);
    EXPECT_THAT(refused.problem, ::testing::HasSubstr("calibration \"isotonic\""));
}

}  // namespace
}  // namespace lumora
