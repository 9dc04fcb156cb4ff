/*
 * Checks the outputs picture from its numbers to its pixels, and the saving of pictures to files.
 * The drawing tests paint offscreen, ask the frame function for the same picture size where bars,
 * borders and cutoff lines must lie, and then read pixels there, so picture and frame have to
 * agree on the layout. Binning and the split of a network run into classes are checked on plain
 * values, without an image. The file tests write into a temporary folder and read the results
 * back.
 */
#include "pictures/outputs_picture.h"
#include "pictures/picture_layout.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include <QSvgRenderer>

#include "evaluation/evaluation_run.h"
#include "support/network_fixtures.h"
#include "pictures/picture_file.h"
#include "pictures/picture_style.h"
#include "picture_test_support.h"
#include "support/qt_test_application.h"
#include "evaluation/roc.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

using testing::layerOf;
using testing::networkOf;
using testing::renderOffscreen;

// One output and the zero-based index of the bin that must hold it, out of 20 bins 0.05 wide.
struct BinCase {
    const char* name;
    double output;
    int bin;
};

class OutputBin : public ::testing::TestWithParam<BinCase> {};

TEST_P(OutputBin, FallsInTheBinOfItsShownValue) {
    const std::vector<double> one{GetParam().output};
    const OutputHistogram histogram = outputHistogram(one, {}, 20);
    ASSERT_EQ(histogram.bins(), 20);
    EXPECT_EQ(histogram.ones[static_cast<std::size_t>(GetParam().bin)], 1);
}

// A case shows as its name in test listings, not as a dump of its bytes.
void PrintTo(const BinCase& c, std::ostream* os) { *os << c.name; }

// The inexact case guards against rounding: in doubles 0.15 / 0.05 comes out just under 3, so
// cutting off the quotient would pick bin 2 instead of 3. An output of 1.0 would compute to index
// 20, one past the end, and must land in the last bin, 19.
INSTANTIATE_TEST_SUITE_P(Edges, OutputBin,
                         ::testing::Values(BinCase{"Zero", 0.0, 0}, BinCase{"JustBelowAnEdge", 0.0499, 0},
                                           BinCase{"OnAnEdge", 0.05, 1}, BinCase{"OnAnEdgeInexact", 0.15, 3},
                                           BinCase{"Highest", 0.9999, 19}, BinCase{"One", 1.0, 19}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixels of `colour` in the column at x, counted upwards from the plot's bottom.
int columnHeight(const QImage& image, double x, double bottom, const QColor& colour) {
    int height = 0;
    // The count stops at the first pixel that is not exactly this colour, so an empty bin gives 0,
    // and anything drawn across a bar would shorten it.
    for (int y = static_cast<int>(bottom) - 1; y >= 0 && image.pixelColor(static_cast<int>(x), y) == colour; --y)
        ++height;
    return height;
}

TEST(OutputsPicture, BarHeightsAreTheCountsPerBin) {
    OutputsPictureInput input;
    input.ones = {0.95, 0.97, 0.9512, 0.5, 0.62, 0.63, 0.12};
    input.zeros = {0.02, 0.03, 0.12, 0.13, 0.14, 0.11, 0.55, 0.96};
    const QSize size(1000, 480);
    const QImage image = renderOffscreen(size, [&](QPainter& p, QSize s) { paintOutputsPicture(p, s, input); });
    const OutputHistogram histogram = outputHistogram(input.ones, input.zeros);
    const HistogramFrame frame = outputsHistogramFrame(size, histogram);
    // Fixes two bins by hand before the loop relies on the histogram for its expected counts:
    // 0.95, 0.97 and 0.9512 share bin 19, and the four 0-vecs from 0.11 to 0.14 share bin 2. It
    // also ties the default bin count to 20.
    ASSERT_EQ(histogram.ones[19], 3);
    ASSERT_EQ(histogram.zeros[2], 4);

    for (int bin = 0; bin < histogram.bins(); ++bin) {
        for (const bool ones : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "bin " << bin << (ones ? " 1-vecs" : " 0-vecs"));
            // Empty bins are measured too; their count of 0 demands that no bar is drawn.
            const int count = (ones ? histogram.ones : histogram.zeros)[static_cast<std::size_t>(bin)];
            const QRectF bar = frame.bar(bin, ones, count);
            const int measured = columnHeight(image, bar.center().x(), frame.plot.bottom(),
                                              ones ? kPictureOneVec : kPictureZeroVec);
            // One pixel of tolerance, because a bar's height need not be a whole number of pixel
            // rows.
            EXPECT_NEAR(measured, count * frame.pixelsPerVector, 1.0);
        }
    }
}

TEST(OutputsPicture, OutputsOfAnSnnRunAreSortedByClass) {
    // One input, outputs rising with it: the classes rank as 0.9, 0.6, 0.4
    // against 0.7, 0.4, 0.1, whose area is 6.5 of 9 pairs by hand.
    const NetworkWeights network =
        networkOf(layerOf(1, 2, {-5, 10}), layerOf(1, 2, {-5, 10}), layerOf(1, 2, {-5, 10}));
    VectorSet test;
    test.dimension = 1;
    test.numEx = 3;
    test.numXx = 3;
    test.ex = {0.9f, 0.6f, 0.4f};
    test.xx = {0.7f, 0.4f, 0.1f};
    // The classes alternate in row order, so the outputs have to be sorted back into their class
    // by these row numbers.
    test.exRows = {0, 2, 4};
    test.xxRows = {1, 3, 5};
    const auto run = runSnnEvaluation(network, test, DecimalSymbol::Point);
    ASSERT_TRUE(run);
    const OutputsPictureInput input = outputsOfRun(*run, test, DecimalSymbol::Point);
    ASSERT_EQ(input.ones.size(), 3u);
    ASSERT_EQ(input.zeros.size(), 3u);
    EXPECT_GT(input.ones[0], input.ones[1]);
    // Both vectors have the input 0.4, so their outputs must be exactly equal. The area depends on
    // that tie counting half: 0.9 beats three 0-vecs, 0.6 beats two, and 0.4 beats one and ties
    // one, which makes 3 + 2 + 1.5 = 6.5.
    EXPECT_EQ(input.ones[2], input.zeros[1]);
    EXPECT_DOUBLE_EQ(rocArea(input.ones, input.zeros), 6.5 / 9.0);
    EXPECT_FLOAT_EQ(static_cast<float>(input.cutoff1), 0.9f);
}

TEST(OutputsPicture, CutoffLabelsStandClearOfTheirLines) {
    const QSize size(1000, 480);
    const double em = pictureEm(size);
    const QRectF plot = outputsHistogramFrame(size, outputHistogram({}, {})).plot;
    struct Case {
        double cutoff1, cutoff0;
    };
    // The last pair puts the lines close to the plot's two edges, where a label has little room on
    // one side.
    for (const auto& [cutoff1, cutoff0] : {Case{0.5, 0.1}, Case{0.9, 0.49}, Case{0.99, 0.01}}) {
        SCOPED_TRACE(cutoff1);
        OutputsPictureInput input;
        input.cutoff1 = cutoff1;
        input.cutoff0 = cutoff0;
        const QImage image = testing::renderOffscreen(size, [&](QPainter& p, QSize s) { paintOutputsPicture(p, s, input); });
        // Each label's row: nothing drawn within a third of an em on
        // either side of its line, beyond the line's own width.
        for (const auto& [cutoff, row] : {std::pair{cutoff1, 0}, std::pair{cutoff0, 1}}) {
            const double x = plot.left() + cutoff * plot.width();
            // The label rows span 0.2 to 1.5 em and 1.6 to 2.9 em below the plot's top, so the two
            // scans never overlap.
            const double top = plot.top() + (0.2 + 1.4 * row) * em;
            int touching = 0;
            for (int y = static_cast<int>(top); y < top + 1.3 * em; ++y)
                for (const int side : {-1, 1})
                    for (int dx = 3; dx < 0.35 * em; ++dx)
                        touching += image.pixelColor(static_cast<int>(x) + side * dx, y).lightness() < 200;
            EXPECT_EQ(touching, 0) << "cutoff " << cutoff;
        }
    }
}

TEST(OutputsPicture, TheRocTitleStandsClearOfTheHistogramsBorder) {
    for (const QSize size : {QSize(900, 440), QSize(600, 300), QSize(1800, 880)}) {
        SCOPED_TRACE(size.width());
        const double em = pictureEm(size);
        // The frame comes from an empty histogram while the picture holds three outputs, so the
        // plot rectangle must depend on the size and not on the counts.
        const QRectF plot = outputsHistogramFrame(size, outputHistogram({}, {})).plot;
        OutputsPictureInput input;
        input.ones = {0.9, 0.8};
        input.zeros = {0.1};
        const QImage image = testing::renderOffscreen(size, [&](QPainter& p, QSize s) { paintOutputsPicture(p, s, input); });
        // Half an em right of the histogram's right border, down its height:
        // nothing drawn.
        int drawn = 0;
        // Starts three pixels right of the border and stays two rows off its ends, so that the
        // border's own width is not counted.
        for (int y = static_cast<int>(plot.top()) + 2; y < plot.bottom() - 2; ++y)
            for (int x = static_cast<int>(plot.right()) + 3; x < plot.right() + 0.5 * em; ++x)
                drawn += image.pixelColor(x, y).lightness() < 200;
        EXPECT_EQ(drawn, 0);
    }
}

TEST(PictureFile, FormatFollowsTheExtension) {
    EXPECT_EQ(pictureFormatOf("a/b.png"), PictureFormat::Png);
    EXPECT_EQ(pictureFormatOf("b.SVG"), PictureFormat::Svg);
    EXPECT_EQ(pictureFormatOf("b.jpg"), std::nullopt);
    // A bare name without a dot has no extension, even if it spells a format.
    EXPECT_EQ(pictureFormatOf("png"), std::nullopt);
}

TEST(PictureFile, WritesPngAndSvgAndNothingForAnotherExtension) {
    const testing::TempFolder folder;
    OutputsPictureInput input;
    input.ones = {0.9, 0.8};
    input.zeros = {0.1};
    input.title = "SNN outputs";
    const PicturePainter paint = [&](QPainter& p, QSize s) { paintOutputsPicture(p, s, input); };

    const auto png = folder.path() / "outputs.png";
    ASSERT_TRUE(savePicture(png, QSize(600, 300), paint));
    const QImage read(QString::fromStdString(png.string()));
    EXPECT_EQ(read.size(), QSize(600, 300));

    const auto svg = folder.path() / "outputs.svg";
    ASSERT_TRUE(savePicture(svg, QSize(600, 300), paint, QStringLiteral("SNN outputs")));
    std::ifstream file(svg);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // The text is given both as the picture's title and as the last argument of savePicture, so
    // finding it in either place satisfies this check.
    EXPECT_NE(text.find("SNN outputs"), std::string::npos);
    // Its size in pixels, as the PNG's: a viewer shows both alike.
    EXPECT_NE(text.find("width=\"600px\""), std::string::npos);
    EXPECT_NE(text.find("height=\"300px\""), std::string::npos);
    EXPECT_EQ(text.find("mm\""), std::string::npos);
    // Reads the file back through Qt as well, since the default size is what a viewer starts from.
    EXPECT_EQ(QSvgRenderer(QString::fromStdString(svg.string())).defaultSize(), QSize(600, 300));

    const auto other = folder.path() / "outputs.jpg";
    EXPECT_FALSE(savePicture(other, QSize(600, 300), paint));
    // A refused format must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(other));
}

}  // namespace
}  // namespace lumora
