// The texts of a build: its time, its failure messages and the name its
// network is proposed under.
#include <gtest/gtest.h>

#include "binding/build_failure.h"
#include "binding/built_network.h"

namespace lumora {
namespace {

// The one second is added without a carry into the minutes, so 59 shows as 60s. An untouched
// outcome has zero times and shows 1s.
TEST(BuiltNetwork, TimeShowsTheWholeSecondsPlusOne) {
    BuildOutcome outcome;
    EXPECT_EQ(buildTimeText(outcome), "Time: 0h 0m 1s");
    outcome.minutes = 2;
    outcome.seconds = 13;
    EXPECT_EQ(buildTimeText(outcome), "Time: 0h 2m 14s");
    outcome.hours = 1;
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
    // A result with no message of its own, here 77, falls back to the text for unsuitable data.
    EXPECT_EQ(buildErrorMessage(77), data);
}

TEST(BuiltNetwork, ProposedNameReplacesTheDotVpoExtensionOfTheTrimmedCaption) {
    // Blanks at both ends go before the extension is looked for, so the one after sonar.vpo does
    // not hide it. The folder /runs.vpo keeps its name, upper case is no match, and a blank
    // caption gives an empty name.
    EXPECT_EQ(proposedNetworkName("/app/DATA/sonar.vpo "), "/app/DATA/sonar.hvs");
    EXPECT_EQ(proposedNetworkName("  /runs.vpo/xor.vpo"), "/runs.vpo/xor.hvs");
    EXPECT_EQ(proposedNetworkName("/app/DATA/SONAR.VPO "), "/app/DATA/SONAR.VPO");
    EXPECT_EQ(proposedNetworkName("   "), "");
}

}  // namespace
}  // namespace lumora
