#include <gtest/gtest.h>

#include <string>

#include "evaluation/saved_precision.h"
#include "support/network_fixtures.h"
#include "support/plane_vectors.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

using testing::layerOf;
using testing::networkOf;
using testing::planeVectors;

// One hyperplane 0.00006 - x = 0 between a 1-vec at x = 0.00003 and a 0-vec
// at x = 0.00009: four decimals move it to 0.0001, past the 0-vec.
NetworkWeights closeNetwork() {
    return networkOf(layerOf(1, 3, {0.00006f, -1, 0}), layerOf(1, 2, {-0.5f, 1}), layerOf(1, 2, {-0.5f, 1}));
}
const VectorSet kClose = planeVectors({0.00003f, 0}, {0.00009f, 0, 0.5f, 0});

TEST(SavedPrecision, AnHvsFileThatLosesAnAnswerOnTheTrainingVectorsIsFound) {
    const auto answers = compareSavedAnswers(closeNetwork(), hvsFileText(closeNetwork(), DecimalSymbol::Point),
                                             NetworkKind::PNN, kClose, {1, 2}, DecimalSymbol::Point);
    EXPECT_TRUE(answers.changes());
    EXPECT_EQ(answers.vectors, 3);
    EXPECT_EQ(answers.rightAsBuilt, 3);
    EXPECT_EQ(answers.rightAsSaved, 2);
    EXPECT_EQ(answers.changed, 1);
    EXPECT_EQ(savedPrecisionWarning(answers, "net.hvs"),
              "The network was saved to net.hvs, but the file keeps only four decimals of every weight. With them, "
              "the saved network answers 1 of the 3 training vectors differently from the network as built: 2 "
              "instead of 3 are right. This happens when 1-vecs and 0-vecs lie very close together (closer than "
              "about 0.0001).");
}

// Only the vectors the network was built from count.
TEST(SavedPrecision, AVectorOutsideTheSelectionDoesNotCount) {
    const auto answers = compareSavedAnswers(closeNetwork(), hvsFileText(closeNetwork(), DecimalSymbol::Point),
                                             NetworkKind::PNN, planeVectors({0.00003f, 0}, {0.5f, 0, 0.00009f, 0}),
                                             {1, 1}, DecimalSymbol::Point);
    EXPECT_FALSE(answers.changes());
    EXPECT_EQ(answers.vectors, 2);
}

// The gains of an sgm file make the same network's values large enough for
// four decimals; a well-separated network loses nothing in either file, in
// either number format.
TEST(SavedPrecision, FilesThatKeepEveryAnswer) {
    const LayerGains gains{100000.0f, 50.0f, 40.0f};
    const auto xor2 = testing::xorNetwork();
    const VectorSet xorVectors = planeVectors({0, 1, 1, 0}, {0, 0, 1, 1});
    for (const auto decimal : {DecimalSymbol::Point, DecimalSymbol::Comma}) {
        SCOPED_TRACE(decimal == DecimalSymbol::Point ? "point" : "comma");
        const auto sgm = compareSavedAnswers(scaledNetwork(closeNetwork(), gains),
                                             sgmFileText(closeNetwork(), gains, decimal), NetworkKind::SNN, kClose,
                                             {1, 2}, decimal);
        EXPECT_FALSE(sgm.changes());
        EXPECT_EQ(sgm.rightAsSaved, 3);
        const auto hvs = compareSavedAnswers(xor2, hvsFileText(xor2, decimal), NetworkKind::PNN, xorVectors, {2, 2},
                                             decimal);
        EXPECT_FALSE(hvs.changes());
        EXPECT_EQ(hvs.rightAsSaved, 4);
    }
}

// An sgm file whose first layer keeps its small values: the steep second
// layer turns the rounded hyperplane into a 0-vec output past the cutoff.
TEST(SavedPrecision, AnSgmAnswerThatCrossesACutoffIsAChange) {
    const LayerGains gains{1.0f, 1000000.0f, 40.0f};
    const auto answers = compareSavedAnswers(scaledNetwork(closeNetwork(), gains),
                                             sgmFileText(closeNetwork(), gains, DecimalSymbol::Point),
                                             NetworkKind::SNN, kClose, {1, 2}, DecimalSymbol::Point);
    EXPECT_TRUE(answers.changes());
    EXPECT_EQ(answers.rightAsBuilt, 3);
    EXPECT_EQ(answers.rightAsSaved, 2);
}

}  // namespace
}  // namespace lumora
