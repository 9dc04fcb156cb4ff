/*
 * Checks the text that the weight writer makes of a three-layer network, then the saving of that
 * text to disk. The XOR text is the shared reference: the plain form must equal it byte for byte,
 * the comma form is derived from it, and the saved files are read back against it. The gain-scaled
 * form is checked with its own numbers and, for gains of 1, against the plain form.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "support/network_fixtures.h"
#include "support/temp_folder.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

using testing::layerOf;
using testing::networkOf;
using testing::xorNetwork;

constexpr auto kPoint = DecimalSymbol::Point;
constexpr auto kComma = DecimalSymbol::Comma;

// Ends every line with CR LF, the last one too, so an expected text built here also pins the final
// line break.
std::string lines(std::initializer_list<std::string_view> texts) {
    std::string out;
    for (const auto text : texts) {
        out += text;
        out += "\r\n";
    }
    return out;
}

// Each layer holds a negative value, so its width is 7: -0.5000 fills it and 1.0000 gets one space
// of padding, besides the single space between values.
const std::string kXorHvs = lines({"// Start layer 1", "-0.5000  1.0000  1.0000", " 1.5000 -1.0000 -1.0000",
                                   "// End layer 1", "// Start layer 2", "-1.5000  1.0000  1.0000", "// End layer 2",
                                   "// Start layer 3", "-0.5000  1.0000", "// End layer 3"});

TEST(HvsFile, XorNetworkByteForByte) { EXPECT_EQ(hvsFileText(xorNetwork(), kPoint), kXorHvs); }

TEST(HvsFile, CommaSymbolChangesOnlyTheValues) {
    std::string expected = kXorHvs;
    std::replace(expected.begin(), expected.end(), '.', ',');
    EXPECT_EQ(hvsFileText(xorNetwork(), kComma), expected);
}

// Each layer has its own width: at least 6, the longest value text else.
TEST(HvsFile, WidthsAreSetPerLayerAndValuesRounded) {
    const auto network = networkOf(layerOf(1, 3, {0.5f, 1.23456f, 2}),           // all short: width 6
                                   layerOf(1, 2, {-0.25f, 123.0f}),              // 123.0000 widens only layer 2
                                   layerOf(1, 2, {9.99996f, -0.00004f}));        // rounds up to 10; a negative value keeps its sign
    EXPECT_EQ(CalcularMaxLenGrid(network, 1, kPoint), 6);
    EXPECT_EQ(CalcularMaxLenGrid(network, 2, kPoint), 8);
    EXPECT_EQ(CalcularMaxLenGrid(network, 3, kPoint), 7);
    EXPECT_EQ(hvsFileText(network, kPoint),
              lines({"// Start layer 1", "0.5000 1.2346 2.0000", "// End layer 1", "// Start layer 2",
                     " -0.2500 123.0000", "// End layer 2", "// Start layer 3", "10.0000 -0.0000", "// End layer 3"}));
}

TEST(HvsFile, OneNegativeValueWidensItsWholeLayer) {
    const auto network = networkOf(layerOf(2, 2, {1, 2, 3, -4}), layerOf(1, 3, {1, 2, 3}), layerOf(1, 2, {1, 2}));
    // -4.0000 takes 7 characters, and the width holds for the first row too, which has no negative
    // value.
    EXPECT_EQ(CalcularMaxLenGrid(network, 1, kPoint), 7);
    EXPECT_THAT(hvsFileText(network, kPoint), ::testing::StartsWith(lines({"// Start layer 1", " 1.0000  2.0000",
                                                                           " 3.0000 -4.0000", "// End layer 1"})));
}

TEST(SgmFile, EachLayerIsScaledByItsGainAndWidensAccordingly) {
    const LayerGains gains{100.0f, 1.0f, 2.5f};
    // The longest product decides: -1 x 100 gives -100.0000, 9 characters, where the unscaled
    // layer needs 7.
    EXPECT_EQ(CalcularMaxLenModifGrid(xorNetwork(), gains, 1, kPoint), 9);
    EXPECT_EQ(sgmFileText(xorNetwork(), gains, kPoint),
              lines({"// Start layer 1", " -50.0000  100.0000  100.0000", " 150.0000 -100.0000 -100.0000",
                     "// End layer 1", "// Start layer 2", "-1.5000  1.0000  1.0000", "// End layer 2",
                     "// Start layer 3", "-1.2500  2.5000", "// End layer 3"}));
}

TEST(SgmFile, ProductsAreRoundedTo32BitsBeforeFormatting) {
    // 3 x 0.00045f is 0.0013499999... exactly but 0.00135000003 as a float.
    const auto network = networkOf(layerOf(1, 2, {0.00045f, 1}), layerOf(1, 2, {1, 1}), layerOf(1, 2, {1, 1}));
    // The line breaks on both sides tie the match to a whole row; the exact product would have
    // given 0.0013.
    EXPECT_THAT(sgmFileText(network, {3.0f, 1.0f, 1.0f}, kPoint), ::testing::HasSubstr("\r\n0.0014 3.0000\r\n"));
}

TEST(SgmFile, AClampedGainWritesItsLayerAsTheHvsFileDoes) {
    // Too small, not a number and negative: each gain comes out as 1, which leaves the products
    // equal to the weights.
    const auto gains = gainsAfterBuild(0.5f, NAN, -3.0f);
    EXPECT_EQ(gains.g1, 1.0f);
    EXPECT_EQ(gains.g2, 1.0f);
    EXPECT_EQ(gains.g3, 1.0f);
    EXPECT_EQ(sgmFileText(xorNetwork(), gains, kComma), hvsFileText(xorNetwork(), kComma));
}

TEST(WeightFileSave, WritesTheTextAndReplacesAnOlderFile) {
    const testing::TempFolder folder;
    // The old file is longer than the new text, so a tail left from it would fail the comparison.
    const auto path = folder.write("net.hvs", std::string(5000, 'o'));
    ASSERT_TRUE(GuardarArchivoMatrices(path, xorNetwork(), kPoint));
    EXPECT_EQ(testing::readFile(path), kXorHvs);
    const auto sgm = folder.path() / "net.sgm";
    ASSERT_TRUE(GuardarArchivoMatricesModif(sgm, xorNetwork(), {1, 1, 1}, kPoint));
    EXPECT_EQ(testing::readFile(sgm), kXorHvs);
}

TEST(WeightFileSave, AFailedSaveReportsWhyAndChangesNothing) {
    const testing::TempFolder folder;
    // A directory under the target's name makes the save fail.
    std::filesystem::create_directory(folder.path() / "net.hvs");
    const auto outcome = GuardarArchivoMatrices(folder.path() / "net.hvs", xorNetwork(), kPoint);
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "net.hvs"));
    // One entry means that the failed save left no temporary or partial file beside the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace lumora
