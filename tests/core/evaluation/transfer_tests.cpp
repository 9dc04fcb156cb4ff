#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "evaluation/network_evaluation.h"
#include "evaluation/transfer.h"
#include "support/network_fixtures.h"

namespace lumora {
namespace {

using testing::layerOf;
using testing::networkOf;

TEST(Heaviside, FiresFromZeroOn) {
    EXPECT_EQ(Heaviside(0.0f), 1.0f);
    EXPECT_EQ(Heaviside(-0.0f), 1.0f);
    EXPECT_EQ(Heaviside(-0.0000001f), 0.0f);
    EXPECT_EQ(Heaviside(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(Sigmoide, ClampsOutsideThirteenPointEight) {
    EXPECT_EQ(Sigmoide(0.0f), 0.5f);
    EXPECT_EQ(Sigmoide(13.81f), 0.9999f);
    EXPECT_EQ(Sigmoide(-13.81f), 0.0001f);
    EXPECT_GT(Sigmoide(13.8f), 0.9999f);  // just inside: closer to 1 than the clamp
}

// A network whose SNN output is Sigmoide(v) for every vector: the first two
// layers ignore their inputs, the output neuron's sum is its bias v.
NetworkWeights constantSum(float v) {
    return networkOf(layerOf(1, 3, {0, 0, 0}), layerOf(1, 2, {0, 0}), layerOf(1, 2, {v, 0}));
}

struct ConversionCase {
    float v;
    std::int16_t tenThousandths;
};

class SnnConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(SnnConversionTest, RoundsDownToTenThousandths) {
    const float vector[] = {0.3f, -0.7f};
    EXPECT_EQ(snnOutputTenThousandths(constantSum(GetParam().v), vector), GetParam().tenThousandths)
        << "v = " << GetParam().v;
}

// A case shows as its sum in test listings, not as a dump of its bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << "v = " << c.v; }

INSTANTIATE_TEST_SUITE_P(Outputs, SnnConversionTest,
                         ::testing::Values(ConversionCase{0.0f, 5000}, ConversionCase{13.8f, 9999},
                                           ConversionCase{13.81f, 9998},  // the clamp 0.9999 lies below 0.9999
                                           ConversionCase{50.0f, 9998}, ConversionCase{-9.21f, 1},
                                           ConversionCase{-10.0f, 0}, ConversionCase{-13.8f, 0},
                                           ConversionCase{-50.0f, 0}));

TEST(SnnConversion, ANetworkWhoseSumsOverflowGivesZero) {
    // inf - inf in the output neuron: NaN, which must not become an arbitrary integer.
    const auto network = networkOf(layerOf(1, 3, {0, 0, 0}), layerOf(1, 2, {0, 0}),
                                   layerOf(1, 2, {-std::numeric_limits<float>::infinity(),
                                                  std::numeric_limits<float>::infinity()}));
    const float vector[] = {1, 1};
    EXPECT_EQ(snnOutputTenThousandths(network, vector), 0);
}

TEST(MatrizNHPorVector, SumsBiasFirstThenInputsInOrderIn32Bits) {
    // In 32 bits -1 + 1e8 is 1e8 and the sum ends at exactly 0, so the neuron
    // fires; in double, or from the last input down, it ends at -1.
    const auto w = layerOf(1, 4, {0, -1, 1e8f, -1e8f});
    const float x[] = {1, 1, 1};
    const auto y = Matriz_NH_PorVector(w, x);
    ASSERT_EQ(y.size(), 2u);
    EXPECT_EQ(y[0], 0.0f);
    EXPECT_EQ(y[1], 0.0f);  // the spare
    const auto network = networkOf(w, layerOf(1, 2, {-0.5f, 1}), layerOf(1, 2, {-0.5f, 1}));
    EXPECT_EQ(pnnOutput(network, x), 1);
}

TEST(TransferVectors, TheSpareElement) {
    std::vector<float> y = {-1, 2, 0};
    HeavisideVect(y);
    EXPECT_THAT(y, ::testing::ElementsAre(0, 1, 1));  // the spare 0 fires too, unread
    std::vector<float> z = {0, 0};
    SigmoideVect(z);
    EXPECT_THAT(z, ::testing::ElementsAre(0.5f, 0));
}

TEST(PnnEvaluators, TheXorNetworkOnTheFourCorners) {
    VectorSet test;
    test.dimension = 2;
    test.numEx = 2;
    test.numXx = 3;
    test.ex = {0, 1, 1, 0};
    test.xx = {0, 0, 1, 1, 0.25f, 0.25f};  // 0.25 + 0.25 - 0.5 is exactly 0: that hyperplane fires
    test.exRows = {0, 1};
    test.xxRows = {2, 3, 4};
    const auto network = testing::xorNetwork();
    EXPECT_EQ(EvaluarRedPerceptronEnEjemplos(network, test, 0), 1);
    EXPECT_EQ(EvaluarRedPerceptronEnEjemplos(network, test, 1), 1);
    EXPECT_EQ(EvaluarRedPerceptronEnXjemplos(network, test, 0), 0);
    EXPECT_EQ(EvaluarRedPerceptronEnXjemplos(network, test, 1), 0);
    EXPECT_EQ(EvaluarRedPerceptronEnXjemplos(network, test, 2), 1);
    // Sigmoid transfers through the same layers, for (0, 1) and (0, 0).
    EXPECT_EQ(EvaluarRedSigmoideEnteraEnEjemplos(network, test, 0), 4841);
    EXPECT_EQ(EvaluarRedSigmoideEnteraEnXjemplos(network, test, 0), 4810);
}

}  // namespace
}  // namespace lumora
