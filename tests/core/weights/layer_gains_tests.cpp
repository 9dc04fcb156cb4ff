/*
 * Checks how the gain g3 follows from an error setting, and how a network's file name is taken
 * apart. The gain tests start from gains as a build leaves them, apply SetAdjustError, and compare
 * g3 and the label it returns. The name tests need no files on disk: they pass plain strings and
 * expect the extension with its kind, or the path without its extension.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "weights/layer_gains.h"
#include "weights/network_file_name.h"

namespace lumora {
namespace {

// The setting a counts hundredths, so 5 shows as "E=0.05 ". The label's trailing space is part of
// the expected text.
struct AdjustCase {
    std::int16_t a;
    std::int16_t secondLayerNeurons;
    double g3;
    const char* label;
};

class AdjustErrorTest : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(AdjustErrorTest, SetsG3AndTheLabel) {
    const auto& c = GetParam();
    // g1 and g2 get distinct values, so a change or a swap would show, while g3 starts at a value
    // that every case must replace.
    LayerGains gains{2.0f, 3.0f, 50.912f};
    EXPECT_EQ(SetAdjustError(gains, c.a, c.secondLayerNeurons), c.label);
    // The expected value is computed in double and narrowed once, and the comparison is exact.
    EXPECT_EQ(gains.g3, static_cast<float>(c.g3));
    EXPECT_EQ(gains.g1, 2.0f);
    EXPECT_EQ(gains.g2, 3.0f);
}

// Cases show as their inputs in test listings, not as dumps of their bytes.
void PrintTo(const AdjustCase& c, std::ostream* os) { *os << "a = " << c.a << ", C = " << c.secondLayerNeurons; }

// The expected gains follow 8 * sqrt(C) * ln((100 - a) / a), but never below 1. For a = 5 and C =
// 4 that is 8 * 2 * ln(19), about 47.1. For a = 49 and C = 1 it is about 0.32, so 1 is expected.
INSTANTIATE_TEST_SUITE_P(
    ErrorValues, AdjustErrorTest,
    ::testing::Values(AdjustCase{10, 1, 8.0 * std::log(9.0), "E=0.10 "},                 // 17.578
                      AdjustCase{5, 4, 16.0 * std::log(19.0), "E=0.05 "},
                      AdjustCase{1, 9, 24.0 * std::log(99.0), "E=0.01 "},
                      AdjustCase{49, 1, 1.0, "E=0.49 "},                                 // 8 ln(51/49) < 1
                      AdjustCase{49, 100, 80.0 * std::log(51.0 / 49.0), "E=0.49 "}));    // 3.2

TEST(AdjustError, FromTheEnginesG3ToTheFormulaAndBack) {
    // H = 1, C = 1: the engine gives 36 sqrt(2); the E bar moved to 5 and back to 10 gives 8 ln 9.
    auto gains = gainsAfterBuild(15.567f, 15.567f, 50.912f);
    // The build's own gain is kept until the setting is first moved. Returning to the initial
    // setting then gives the formula's value, not 50.912 again.
    EXPECT_EQ(gains.g3, 50.912f);
    SetAdjustError(gains, 5, 1);
    SetAdjustError(gains, kInitialAdjustValue, 1);
    EXPECT_NEAR(gains.g3, 17.578f, 0.001f);
    EXPECT_STREQ(kInitialAdjustLabel, "E=0.10 ");
}

// Extension and kind are both empty when the name is not recognised.
struct KindCase {
    const char* name;
    const char* extension;
    const char* kind;
};

class NetworkFileKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(NetworkFileKindTest, ExactCaseSensitiveExtension) {
    const auto& c = GetParam();
    const auto result = NetworkFileKind(c.name);
    EXPECT_EQ(result.extension, c.extension);
    EXPECT_EQ(result.kind, c.kind);
}

// The brackets make leading and trailing spaces visible in the listing.
void PrintTo(const KindCase& c, std::ostream* os) { *os << '[' << c.name << ']'; }

// Blanks around the name are ignored, but case is not, and a dot in a folder name does not count.
// A name that is nothing but the extension is still recognised.
INSTANTIATE_TEST_SUITE_P(Names, NetworkFileKindTest,
                         ::testing::Values(KindCase{"/data/sonar.hvs ", ".hvs", "PNN"},
                                           KindCase{"  /data/sonar.sgm", ".sgm", "SNN"},
                                           KindCase{"/data/sonar.HVS", "", ""},
                                           KindCase{"/data.hvs/sonar", "", ""},
                                           KindCase{"sonar", "", ""},
                                           KindCase{".hvs", ".hvs", "PNN"}));

TEST(StripExtension, DropsTheLastExtensionOfTheFileName) {
    EXPECT_EQ(StripExtension("/data/sonar_train.hvs"), "/data/sonar_train");
    EXPECT_EQ(StripExtension("/data/sonar.train.hvs "), "/data/sonar.train");  // the trailing space goes with it
    EXPECT_EQ(StripExtension("/data/sonar"), "/data/sonar");
    // With no extension to drop, the text comes back unchanged, trailing space included.
    EXPECT_EQ(StripExtension("/data/sonar "), "/data/sonar ");
    // A dot in a folder name is no extension.
    EXPECT_EQ(StripExtension("/home/me/lumora.v2/DATA/sonar"), "/home/me/lumora.v2/DATA/sonar");
    // Backslashes separate folders too, so the dot in Lumora.v2 is not taken for an extension.
    EXPECT_EQ(StripExtension("C:\\Lumora.v2\\DATA\\sonar"), "C:\\Lumora.v2\\DATA\\sonar");
}

}  // namespace
}  // namespace lumora
