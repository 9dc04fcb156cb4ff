#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/network_fixtures.h"
#include "support/temp_folder.h"
#include "weights/weight_reader.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

using testing::layerOf;
using testing::networkOf;

constexpr auto kPoint = DecimalSymbol::Point;
constexpr auto kComma = DecimalSymbol::Comma;

WeightFileLoad readText(const testing::TempFolder& folder, const std::string& text, DecimalSymbol decimal = kPoint) {
    const auto path = folder.write("net.hvs", text);
    return ReadWeightFile(path, decimal, decimal == kPoint ? GroupingSymbol::Comma : GroupingSymbol::Point);
}

// Rows of `rows` lines of `cols` values 1, 2, 3, ... continuing from `next`.
std::string block(int rows, int cols, int& next) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0) text += ' ';
            text += std::to_string(next++);
        }
        text += "\r\n";
    }
    return text;
}

struct Shape {
    std::int16_t rows;
    std::int16_t cols;
};

struct ShapeCase {
    const char* name;
    std::vector<Shape> blocks;            // the file's blocks
    std::array<Shape, 3> layers;          // what the reader must make of them
};

class WeightShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// The values run 1, 2, 3 ... through the file, so the layers must hold them
// in file order whichever way the lines were split.
TEST_P(WeightShapeTest, SplitsTheBlocksIntoTheThreeLayers) {
    const auto& c = GetParam();
    const testing::TempFolder folder;
    int next = 1;
    std::string text = "// layers without markers\r\n";
    for (const auto& b : c.blocks) text += block(b.rows, b.cols, next);
    const auto load = readText(folder, text);
    ASSERT_TRUE(load.loaded()) << load.message;
    EXPECT_EQ(load.inputDimension, c.layers[0].cols - 1);
    float expected = 1;
    for (int k = 0; k < 3; ++k) {
        const auto& layer = load.network->layers[static_cast<std::size_t>(k)];
        EXPECT_EQ(layer.rows, c.layers[static_cast<std::size_t>(k)].rows) << "layer " << k + 1;
        EXPECT_EQ(layer.cols, c.layers[static_cast<std::size_t>(k)].cols) << "layer " << k + 1;
        for (const float v : layer.values) ASSERT_EQ(v, expected++);
    }
}

// A case shows as its name in test listings, not as a dump of its bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Shapes, WeightShapeTest,
    ::testing::Values(
        // 3 inputs, 2 first-layer and 3 second-layer neurons: three widths.
        ShapeCase{"A", {{2, 4}, {3, 3}, {1, 4}}, {{{2, 4}, {3, 3}, {1, 4}}}},
        // 2 inputs, 2 first-layer, 3 second-layer neurons: layers 1 and 2 in one block.
        ShapeCase{"B", {{5, 3}, {1, 4}}, {{{2, 3}, {3, 3}, {1, 4}}}},
        // 3 inputs, 2 first-layer, 2 second-layer neurons: layers 2 and 3 in one block.
        ShapeCase{"C", {{2, 4}, {3, 3}}, {{{2, 4}, {2, 3}, {1, 3}}}},
        // 2 inputs, 2 and 2 neurons: a single block.
        ShapeCase{"D", {{5, 3}}, {{{2, 3}, {2, 3}, {1, 3}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WeightReader, WithoutMarkersOnlyLineLengthsCount) {
    const testing::TempFolder folder;
    const auto load = readText(folder,
                               "// Start of the network\n"
                               "\t-0.5   1 1  // a comment\n"
                               "\n   \n"
                               "1.5 -1 -1\r"
                               "-1.5 1 1\r\n"
                               "// Endlayer 1\n"
                               "-0.5 +1");
    ASSERT_TRUE(load.loaded()) << load.message;
    EXPECT_EQ(*load.network, testing::xorNetwork());
    EXPECT_EQ(load.inputDimension, 2);
}

TEST(WeightReader, CommaSymbolFiles) {
    const testing::TempFolder folder;
    const auto load = readText(folder, "-0,5 1 1\r\n1,5 -1 -1\r\n-1,5 1 1\r\n-0,5 1\r\n", kComma);
    ASSERT_TRUE(load.loaded()) << load.message;
    EXPECT_EQ(*load.network, testing::xorNetwork());
    EXPECT_EQ(readText(folder, "-0.5 1 1\r\n1.5 -1 -1\r\n-1.5 1 1\r\n-0.5 1\r\n", kComma).message,
              "Check file format.");
}

struct FailureCase {
    const char* name;
    std::string text;
    std::string message;  // "{path}" stands for the file's path
};

class WeightFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WeightFailureTest, ShowsItsWarning) {
    const auto& c = GetParam();
    const testing::TempFolder folder;
    const auto load = readText(folder, c.text);
    EXPECT_FALSE(load.loaded());
    std::string expected = c.message;
    if (const auto at = expected.find("{path}"); at != std::string::npos)
        expected.replace(at, 6, (folder.path() / "net.hvs").string());
    EXPECT_EQ(load.message, expected);
}

const std::string kXorLines = "-0.5 1 1\r\n1.5 -1 -1\r\n-1.5 1 1\r\n-0.5 1\r\n";

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Failures, WeightFailureTest,
    ::testing::Values(
        FailureCase{"SingleField", kXorLines + "5\r\n", "Check file format"},
        FailureCase{"NotAComponent", "5 x\r\n" + kXorLines, "Check file format."},
        FailureCase{"GroupingSymbol", "1,5 2\r\n", "Check file format."},
        FailureCase{"FourthBlock", "1 2\r\n1 2 3\r\n1 2 3 4\r\n1 2 3 4 5\r\n",
                    "Only three layers allowed in NN file. Check file."},
        FailureCase{"FourthBlockBeforeAnyBadField", "1 2\r\n1 2 3\r\n1 2 3 4\r\n1 2\r\n5\r\n",
                    "Only three layers allowed in NN file. Check file."},
        FailureCase{"NoNumber", "1 -.\r\n", "Only numeric characters allowed outside comments. Check file {path}"},
        FailureCase{"BeyondFloatRange", "1 1" + std::string(39, '0') + "\r\n",
                    "Only numeric characters allowed outside comments. Check file {path}"},
        // 3 inputs, 2 first-layer, 4 second-layer neurons and two output lines.
        FailureCase{"TwoOutputLines", "1 2 3 4\r\n1 2 3 4\r\n" + std::string("1 2 3\r\n1 2 3\r\n1 2 3\r\n1 2 3\r\n") +
                                          "1 2 3 4 5\r\n1 2 3 4 5\r\n",
                    "Inconsistent number of rows and columns in {path} file. Check file."},
        FailureCase{"NoDataLine", "// Start layer 1\r\n// End layer 1\r\n",
                    "Inconsistent number of rows and columns in {path} file. Check file."},
        // Blocks beyond those a shape uses make the file no network.
        FailureCase{"ShapeBThenAnotherBlock", "1 2 3\r\n1 2 3\r\n1 2 3\r\n1 2 3\r\n1 2 3\r\n1 2 3 4\r\n1 2\r\n",
                    "Inconsistent number of rows and columns in {path} file. Check file."},
        FailureCase{"ShapeCWithTwoOutputLines", "1 2 3 4\r\n1 2 3 4\r\n1 2 3\r\n1 2 3\r\n1 2 3\r\n1 2 3 4 5 6\r\n",
                    "Inconsistent number of rows and columns in {path} file. Check file."},
        FailureCase{"ShapeDThenJunkLines", kXorLines.substr(0, kXorLines.rfind("-0.5")) + "-0.5 1 1\r\n7 7\r\n7 7\r\n",
                    "Inconsistent number of rows and columns in {path} file. Check file."}),
    [](const auto& info) { return std::string(info.param.name); });

// Marked files: every layer started and ended in order, each layer one block
// between its own markers.
class MarkedFileTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MarkedFileTest, IsANetworkOnlyWhenItsMarkersAreComplete) {
    const auto& c = GetParam();
    const testing::TempFolder folder;
    const auto load = readText(folder, c.text);
    if (c.message.empty()) {
        ASSERT_TRUE(load.loaded()) << load.message;
        EXPECT_EQ(*load.network, testing::xorNetwork());
        return;
    }
    EXPECT_FALSE(load.loaded());
    EXPECT_EQ(load.message, "Inconsistent number of rows and columns in " + (folder.path() / "net.hvs").string() +
                                " file. Check file.");
}

const std::string kLayer1 = "-0.5 1 1\r\n1.5 -1 -1\r\n";
const std::string kLayer2 = "-1.5 1 1\r\n";
const std::string kLayer3 = "-0.5 1\r\n";
std::string marked(int k, const std::string& lines) {
    return "// Start layer " + std::to_string(k) + "\r\n" + lines + "// End layer " + std::to_string(k) + "\r\n";
}
const std::string kMarkedXor = marked(1, kLayer1) + marked(2, kLayer2) + marked(3, kLayer3);

INSTANTIATE_TEST_SUITE_P(
    Markers, MarkedFileTest,
    ::testing::Values(
        // Layers 1 and 2 have equal widths, yet the markers keep them apart.
        FailureCase{"Complete", kMarkedXor, ""},
        FailureCase{"IndentedWithTabsAndComments", "\t// Start layer 1 \r\n" + kLayer1 + "// End layer 1\r\n// note\r\n" +
                                                       marked(2, kLayer2) + marked(3, kLayer3) + "\r\n",
                    ""},
        FailureCase{"ThirdLayerNotEnded", marked(1, kLayer1) + marked(2, kLayer2) + "// Start layer 3\r\n" + kLayer3,
                    "!"},
        FailureCase{"ThirdLayerMissing", marked(1, kLayer1) + marked(2, kLayer2 + kLayer3), "!"},
        FailureCase{"OutOfOrder", marked(2, kLayer1) + marked(1, kLayer2) + marked(3, kLayer3), "!"},
        FailureCase{"UnknownLayer", kMarkedXor + "// Start layer 4\r\n// End layer 4\r\n", "!"},
        FailureCase{"LineBetweenLayers", marked(1, kLayer1) + "7 7 7\r\n" + marked(2, kLayer2) + marked(3, kLayer3),
                    "!"},
        FailureCase{"LineAfterTheLastLayer", kMarkedXor + "7 7\r\n", "!"},
        FailureCase{"LineBeforeTheFirstLayer", "7 7 7\r\n" + kMarkedXor, "!"},
        FailureCase{"LayerOfTwoWidths", marked(1, kLayer1) + marked(2, kLayer2) + marked(3, kLayer3 + "1 2 3\r\n"),
                    "!"},
        FailureCase{"ShapesDoNotChain", marked(1, kLayer1) + marked(2, kLayer2 + kLayer2) + marked(3, kLayer3), "!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a written file before the end of its last marker is
// rejected: none passes as a smaller network.
TEST(WeightReader, ATruncatedWrittenFileIsNeverANetwork) {
    const testing::TempFolder folder;
    const NetworkWeights network =
        networkOf(layerOf(4, 3, {-0.5f, 1, 1, 1.5f, -1, -1, 0.25f, 2, -3, 1, 1, 1}),
                  layerOf(2, 5, {-1.5f, 1, 1, 0, 0, 0.5f, 0, 0, 1, 1}), layerOf(1, 3, {-0.5f, 1, 1}));
    const std::string text = hvsFileText(network, kPoint);
    ASSERT_TRUE(readText(folder, text).loaded());
    int accepted = 0;
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        const auto load = readText(folder, text.substr(0, cut));
        const bool complete = cut >= text.size() - 2;  // only the last line end is missing
        EXPECT_EQ(load.loaded(), complete) << "cut at " << cut << " of " << text.size();
        accepted += load.loaded() ? 1 : 0;
    }
    EXPECT_EQ(accepted, 2);
}

TEST(WeightReader, AMissingFileFailsSilentlyWithAReason) {
    const auto load = ReadWeightFile("/nonexistent/net.hvs", kPoint, GroupingSymbol::Comma);
    EXPECT_FALSE(load.loaded());
    EXPECT_TRUE(load.message.empty());
    EXPECT_FALSE(load.silentReason.empty());
}

// Lines after the 10001st data line are not read: here they would be a
// fourth block and a format error.  Shape B: 10000 lines of 2 values hold a
// one-neuron first layer and 9999 cells, line 10001 the output neuron.
TEST(WeightReader, ReadsAtMost10001DataLines) {
    const testing::TempFolder folder;
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "1 2\r\n";
    for (int i = 0; i < 10000; ++i) text += i == 0 ? "1" : " 1";
    text += "\r\n1 2 3\r\nnot numbers\r\n";
    const auto load = readText(folder, text);
    ASSERT_TRUE(load.loaded()) << load.message;
    EXPECT_EQ(load.network->layers[1].rows, 9999);
    EXPECT_EQ(load.network->layers[2].cols, 10000);
}

// A written file reads back as the same network, also where neighbouring
// layers have equal widths and their lines run together.  The values have
// four decimals, so nothing is lost to rounding.
TEST(WeightFileRoundTrip, WrittenNetworksReadBackWhole) {
    const auto values = [](int count, float scale) {
        std::vector<float> v;
        for (int i = 0; i < count; ++i) v.push_back(static_cast<float>((i * 7919 % 20001) - 10000) * scale / 10000.0f);
        return v;
    };
    const std::vector<NetworkWeights> networks = {
        networkOf(layerOf(3, 5, values(15, 1)), layerOf(2, 4, values(8, 3)), layerOf(1, 3, values(3, 100))),  // A
        networkOf(layerOf(2, 3, values(6, 1)), layerOf(3, 3, values(9, 1)), layerOf(1, 4, values(4, 1))),      // B
        networkOf(layerOf(2, 4, values(8, 1)), layerOf(2, 3, values(6, 1)), layerOf(1, 3, values(3, 1))),      // C
        networkOf(layerOf(2, 3, values(6, 1)), layerOf(2, 3, values(6, 1)), layerOf(1, 3, values(3, 1))),      // D
        networkOf(layerOf(1, 3, values(3, 1)), layerOf(1, 2, values(2, 1)), layerOf(1, 2, values(2, 1))),      // C, H = C = 1
    };
    const testing::TempFolder folder;
    for (const auto decimal : {kPoint, kComma}) {
        for (std::size_t i = 0; i < networks.size(); ++i) {
            // Values through text: what the file can hold.
            NetworkWeights expected = networks[i];
            const auto path = folder.path() / ("net" + std::to_string(i) + ".hvs");
            ASSERT_TRUE(GuardarArchivoMatrices(path, expected, decimal));
            const auto load =
                ReadWeightFile(path, decimal, decimal == kPoint ? GroupingSymbol::Comma : GroupingSymbol::Point);
            ASSERT_TRUE(load.loaded()) << "network " << i << ": " << load.message;
            EXPECT_EQ(*load.network, expected) << "network " << i;
            EXPECT_EQ(load.inputDimension, expected.inputDimension());
        }
    }
}

}  // namespace
}  // namespace lumora
