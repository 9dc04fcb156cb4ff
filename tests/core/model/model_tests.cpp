// Decisions and probabilities of a model: binary, one-vs-one voting with its
// tie rules, one-vs-rest, and the scaling applied before the networks.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <numeric>

#include "core/model/model_fixtures.h"
#include "model/model_file.h"

namespace lumora {
namespace {

using testing::constantNetwork;
using testing::modelNetwork;
using testing::threeClassModel;

double logistic(double v) { return static_cast<float>(1.0 / (1.0 + std::exp(-v))); }

TEST(ModelDecisions, BinaryScalesTheRawRowBeforeTheNetworkSeesIt) {
    Model m;
    m.featureCount = 1;
    m.classes = {{"rock", false}, {"mine", false}};
    m.networks = {modelNetwork(1, 0, testing::thresholdNetwork(), {8, 1, 1})};
    // Raw values 0..10 map to 0..1: the network fires from a raw 5 on.
    m.scaling = ScalingParameters{0, 1, {0.0f}, {10.0f}};
    const float raw6[] = {6.0f};
    const float raw4[] = {4.0f};
    EXPECT_EQ(decideRow(m, raw6).label, 1);
    EXPECT_EQ(decideRow(m, raw4).label, 0);
    // Without the scaling a raw 4 would fire: the model's scaling is what decides.
    m.scaling.reset();
    EXPECT_EQ(decideRow(m, raw4).label, 1);

    m.scaling = ScalingParameters{0, 1, {0.0f}, {10.0f}};
    const auto d = decideRow(m, raw6);
    // The SNN's first layer sum is 8 * (0.6 - 0.5) = 0.8.
    const double first = logistic(8.0f * (-0.5f) + 8.0f * 0.6f);
    const double second = logistic(-0.5f + static_cast<float>(first));
    const double out = logistic(-0.5f + static_cast<float>(second));
    EXPECT_NEAR(d.probabilities[1], out, 1e-7);
    EXPECT_NEAR(d.probabilities[0] + d.probabilities[1], 1.0, 1e-12);
}

struct VoteCase {
    const char* name;
    std::vector<float> biases;  // output sums of the networks (1,0), (2,0), (2,1)
    int label;
};

// The case by its name, so that the test is named alike in every build.
void PrintTo(const VoteCase& c, std::ostream* out) { *out << c.name; }

class OneVsOneVotes : public ::testing::TestWithParam<VoteCase> {};

TEST_P(OneVsOneVotes, MostVotesThenLargestConfidenceThenFirstClass) {
    const auto& c = GetParam();
    const Model m = threeClassModel(MultiClass::OneVsOne, c.biases);
    const float row[] = {0.0f, 0.0f};
    const auto d = decideRow(m, row);
    EXPECT_EQ(d.label, c.label);
    EXPECT_NEAR(std::accumulate(d.probabilities.begin(), d.probabilities.end(), 0.0), 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneVsOneVotes,
    ::testing::Values(
        // 1 beats 0, 2 beats 0, 2 beats 1.
        VoteCase{"TwoVotesWin", {1.0f, 1.0f, 1.0f}, 2},
        // 0 beats 1 and 2; 2 beats 1, with a confidence that cannot outweigh votes.
        VoteCase{"VotesOutweighConfidence", {-0.1f, -0.1f, 9.0f}, 0},
        // One vote each (1 over 0, 0 over 2, 2 over 1): 2 has the largest summed confidence,
        // though the first class would win a plain tie.
        VoteCase{"TieGoesToConfidence", {0.5f, -0.1f, 2.0f}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelDecisions, OneVsOneProbabilityIsSummedConfidenceOverPairs) {
    const Model m = threeClassModel(MultiClass::OneVsOne, {0.5f, -0.1f, 2.0f});
    const float row[] = {0.0f, 0.0f};
    const auto d = decideRow(m, row);
    const double a = logistic(0.5), b = logistic(-0.1), c = logistic(2.0);
    EXPECT_NEAR(d.probabilities[0], ((1 - a) + (1 - b)) / 3, 1e-12);
    EXPECT_NEAR(d.probabilities[1], (a + (1 - c)) / 3, 1e-12);
    EXPECT_NEAR(d.probabilities[2], (b + c) / 3, 1e-12);
}

TEST(ModelDecisions, OneVsRestTakesTheHighestOutputAndSharesBySum) {
    const float row[] = {0.0f, 0.0f};
    const auto d = decideRow(threeClassModel(MultiClass::OneVsRest, {-1.0f, 2.0f, 1.0f}), row);
    EXPECT_EQ(d.label, 1);
    const double total = logistic(-1) + logistic(2) + logistic(1);
    EXPECT_NEAR(d.probabilities[1], logistic(2) / total, 1e-12);
    EXPECT_EQ(decideRow(threeClassModel(MultiClass::OneVsRest, {0.0f, 3.0f, 3.0f}), row).label, 1);
}

TEST(ModelDecisions, LabelTextsOfDataBecomeNumbersOnlyWhenWhollyNumbers) {
    EXPECT_EQ(labelFromText("2"), (ClassLabel{"2", true}));
    EXPECT_EQ(labelFromText("2.0"), (ClassLabel{"2", true}));
    EXPECT_EQ(labelFromText("-1.5"), (ClassLabel{"-1.5", true}));
    EXPECT_EQ(labelFromText("Iris-setosa"), (ClassLabel{"Iris-setosa", false}));
    EXPECT_EQ(labelFromText("+1"), (ClassLabel{"1", true}));
    EXPECT_EQ(labelFromText("+-1"), (ClassLabel{"+-1", false}));
    EXPECT_EQ(labelFromText("1 "), (ClassLabel{"1 ", false}));
    EXPECT_EQ(labelFromText("nan"), (ClassLabel{"nan", false}));
    EXPECT_EQ(labelFromText(""), (ClassLabel{"", false}));
}

std::vector<ClassLabel> numberedClasses(int count) {
    std::vector<ClassLabel> classes;
    for (int k = 0; k < count; ++k) classes.push_back({"c" + std::to_string(k), false});
    return classes;
}

// A model's classes are few enough to pair (the count of one-vs-one pairs of
// 65,536 classes overflows an int) and print one to a line: the rule holds
// for a model in memory and for one read from its file.
TEST(ModelClasses, TooManyOrLabelsThatBreakLinesAreRefused) {
    const struct {
        std::vector<ClassLabel> classes;
        std::string why;
    } cases[] = {
        {numberedClasses(65536), "it has 65536 classes, and a model takes at most 1000 (one network per pair of classes)"},
        {numberedClasses(1001), "it has 1001 classes, and a model takes at most 1000"},
        {numberedClasses(1000), "0 networks where 1000 classes need 499500"},
        {{{"rock", false}, {"mi\nne", false}}, "a class label holds a line end or a NUL byte, which no label may"},
        {{{"rock\r", false}, {"mine", false}}, "a class label holds a line end"},
        {{{"rock", false}, {std::string("mi\0ne", 5), false}}, "a class label holds a line end or a NUL byte"},
    };
    for (const auto& c : cases) {
        Model m = threeClassModel(MultiClass::OneVsOne, {1, 1, 1});
        m.classes = c.classes;
        if (c.classes.size() == 2) {
            m.multiClass = MultiClass::Binary;
            m.networks.resize(1);
        } else {
            m.networks.clear();
        }
        EXPECT_EQ(modelProblem(m).find(c.why), 0u) << modelProblem(m);
        if (c.classes.size() == 2) {
            EXPECT_NE(parseModelText(modelFileText(m)).problem.find(c.why), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace lumora
