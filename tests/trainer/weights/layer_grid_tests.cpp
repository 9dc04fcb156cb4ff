// The layer grids' texts and the texts of a build: its time, its failure
// messages and the name its network is proposed under.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "built_network.h"
#include "layer_grid.h"
#include "network_fixtures.h"

namespace lumora {
namespace {

using lumora::testing::layerOf;
using ::testing::ElementsAre;

// Collects a whole row, its number cell included, so that one matcher checks the cells and their
// count together.
std::vector<std::string> row(const GridTexts& grid, int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < grid.columns(); ++c) cells.push_back(grid.at(r, c));
    return cells;
}

TEST(LayerGrid, NeuronsUnderTheValueNumbersWithFourDecimalsAndGrouping) {
    // Two neurons with three values each, listed neuron by neuron. The grid has one row and one
    // column more, for the numbers.
    const LayerMatrix layer = layerOf(2, 3, {-0.3535534f, 0.70711f, 0, 1234.56789f, -98765.4321f, 0.00004f});
    const GridTexts point = layerGridTexts(layer, DecimalSymbol::Point, GroupingSymbol::Comma);
    ASSERT_EQ(point.rows(), 3);
    ASSERT_EQ(point.columns(), 4);
    EXPECT_THAT(row(point, 0), ElementsAre("", "0", "1", "2"));
    EXPECT_THAT(row(point, 1), ElementsAre("1", "-0.3536", "0.7071", "0.0000"));
    // The last digits of -98,765.4297 come from the float, not from the formatting: near 98765
    // floats lie 0.0078125 apart, and the closest to .4321 is .4296875.
    EXPECT_THAT(row(point, 2), ElementsAre("2", "1,234.5679", "-98,765.4297", "0.0000"));
    const GridTexts comma = layerGridTexts(layer, DecimalSymbol::Comma, GroupingSymbol::Point);
    EXPECT_THAT(row(comma, 1), ElementsAre("1", "-0,3536", "0,7071", "0,0000"));
    EXPECT_THAT(row(comma, 2), ElementsAre("2", "1.234,5679", "-98.765,4297", "0,0000"));
}

TEST(BuiltNetwork, TimeShowsTheWholeSecondsPlusOne) {
    BuildOutcome outcome;
    EXPECT_EQ(buildTimeText(outcome), "Time: 0h 0m 1s");
    outcome.minutes = 2;
    outcome.seconds = 13;
    EXPECT_EQ(buildTimeText(outcome), "Time: 0h 2m 14s");
    outcome.hours = 1;
    // The added second does not carry: 59 becomes 60s and the minutes stay at 2.
    outcome.seconds = 59;
    EXPECT_EQ(buildTimeText(outcome), "Time: 1h 2m 60s");
}

TEST(BuiltNetwork, EveryFailedResultHasItsMessage) {
    const std::string data =
        "Error in network construction. Possible cause: Almost identical vectors appear as 1-vec and as 0-vec.";
    EXPECT_EQ(buildErrorMessage(LUMORA_INCONSISTENT), data);
    EXPECT_EQ(buildErrorMessage(LUMORA_NO_PROGRESS), data);
    EXPECT_EQ(buildErrorMessage(LUMORA_OUT_OF_MEMORY), "Not enough memory to build this network.");
    EXPECT_EQ(buildErrorMessage(LUMORA_TOO_LARGE),
              "The network is too large to be shown: a layer has more than 32767 neurons.");
    // A result code without a message of its own falls back to the one about the data.
    EXPECT_EQ(buildErrorMessage(77), data);
}

TEST(BuiltNetwork, ProposedNameReplacesEveryDotVpoOfTheTrimmedCaption) {
    EXPECT_EQ(proposedNetworkName("/app/DATA/sonar.vpo "), "/app/DATA/sonar.hvs");
    // Only the file name's ending changes; the folder called runs.vpo keeps its name. The match is
    // case-sensitive, so the next caption is merely trimmed, and a blank one gives an empty name.
    EXPECT_EQ(proposedNetworkName("  /runs.vpo/xor.vpo"), "/runs.vpo/xor.hvs");
    EXPECT_EQ(proposedNetworkName("/app/DATA/SONAR.VPO "), "/app/DATA/SONAR.VPO");
    EXPECT_EQ(proposedNetworkName("   "), "");
}

}  // namespace
}  // namespace lumora
