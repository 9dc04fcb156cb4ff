#include "pictures/network_picture.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <QSvgRenderer>

#include "support/network_fixtures.h"
#include "support/plane_vectors.h"
#include "pictures/picture_file.h"
#include "pictures/picture_style.h"
#include "pictures/plot_frame.h"
#include "picture_test_support.h"
#include "support/qt_test_application.h"

namespace lumora {
namespace {

using testing::layerOf;
using testing::networkOf;
using testing::planeVectors;
using testing::pixelAt;
using testing::renderOffscreen;

// The engine's XOR network of dimension 2 at strips 0.311 and 0.301 (dmin 1):
// cell 0 is y > 0.0756 and x < 0.9244 around (0, 1), cell 1 its mirror.
NetworkWeights builtXorNetwork() {
    return networkOf(layerOf(4, 3, {-0.0756f, 0, 1, 0.9244f, -1, 0, -0.0756f, 1, 0, 0.9244f, 0, -1}),
                     layerOf(2, 5, {-1.06066f, 0.70711f, 0.70711f, 0, 0, -1.06066f, 0, 0, 0.70711f, 0.70711f}),
                     layerOf(1, 3, {-0.35355f, 0.70711f, 0.70711f}));
}

const VectorSet kXorVectors = planeVectors({0, 1, 1, 0}, {0, 0, 1, 1});
const QSize kSize(900, 640);

TEST(NetworkPicture, XorCornersCarryTheTintOfTheirPnnOutput) {
    const NetworkWeights network = builtXorNetwork();
    const NetworkPictureInput input{network, kXorVectors, BuildOfNetwork{{2, 2}, 0.311f, 0.301f, 1.0f}, DecimalSymbol::Point, {}};
    const QImage image = renderOffscreen(kSize, [&](QPainter& p, QSize s) { paintNetworkPicture(p, s, input); });
    const PlaneFrame frame = networkPlaneFrame(kSize, kXorVectors);

    // Beyond each corner vector, clear of every strip and vector.
    EXPECT_EQ(pixelAt(image, frame.toPixel(-0.1, 1.1)), kOneRegionTint);
    EXPECT_EQ(pixelAt(image, frame.toPixel(1.1, -0.1)), kOneRegionTint);
    EXPECT_EQ(pixelAt(image, frame.toPixel(-0.1, -0.1)), kZeroRegionTint);
    EXPECT_EQ(pixelAt(image, frame.toPixel(1.1, 1.1)), kZeroRegionTint);
    EXPECT_EQ(pixelAt(image, frame.toPixel(0.5, 0.5)), kOneRegionTint);
}

TEST(NetworkPicture, StripsLieOnTheSidesTheCellsUse) {
    const NetworkWeights network = builtXorNetwork();
    const NetworkPictureInput input{network, kXorVectors, BuildOfNetwork{{2, 2}, 0.311f, 0.301f, 1.0f}, DecimalSymbol::Point, {}};
    const QImage image = renderOffscreen(kSize, [&](QPainter& p, QSize s) { paintNetworkPicture(p, s, input); });
    const PlaneFrame frame = networkPlaneFrame(kSize, kXorVectors);
    const StripThresholds t = stripThresholds(1.0f, 0.311f, 0.301f);
    ASSERT_NEAR(t.t1, 0.0776, 1e-4);
    ASSERT_NEAR(t.t0, 0.0751, 1e-4);

    // Hyperplane y = 0.0756 (cell 0 keeps y above it): Strip1 above, Strip0
    // below, both over the 1 region of cell 1.
    const QColor above = pixelAt(image, frame.toPixel(0.5, 0.0756 + t.t1 / 2));
    const QColor below = pixelAt(image, frame.toPixel(0.5, 0.0756 - t.t0 / 2));
    EXPECT_NE(above, kOneRegionTint);
    EXPECT_NE(below, kOneRegionTint);
    EXPECT_GT(above.green() - above.blue(), below.green() - below.blue());
    // Beyond both strips the plain tint again.
    EXPECT_EQ(pixelAt(image, frame.toPixel(0.5, 0.0756 + 1.5 * t.t1)), kOneRegionTint);
}

TEST(NetworkPicture, AnOpenedNetworkHasNoStrips) {
    const NetworkWeights network = builtXorNetwork();
    const NetworkPictureInput input{network, kXorVectors, std::nullopt, DecimalSymbol::Point, {}};
    const QImage image = renderOffscreen(kSize, [&](QPainter& p, QSize s) { paintNetworkPicture(p, s, input); });
    const PlaneFrame frame = networkPlaneFrame(kSize, kXorVectors);
    EXPECT_EQ(pixelAt(image, frame.toPixel(0.5, 0.0756 + 0.04)), kOneRegionTint);
}

TEST(NetworkPicture, HyperplaneLinePassesThroughThePixelsOfItsEquation) {
    // One hyperplane 2x - y + 0.5 = 0, that is y = 2x + 0.5.
    const NetworkWeights network =
        networkOf(layerOf(1, 3, {0.5f, 2, -1}), layerOf(1, 2, {-0.5f, 1}), layerOf(1, 2, {-0.5f, 1}));
    const VectorSet vectors = planeVectors({0, 1}, {1, 0});
    const NetworkPictureInput input{network, vectors, std::nullopt, DecimalSymbol::Point, {}};
    const QImage image = renderOffscreen(kSize, [&](QPainter& p, QSize s) { paintNetworkPicture(p, s, input); });
    const PlaneFrame frame = networkPlaneFrame(kSize, vectors);

    const auto darkest = [&](QPointF centre) {
        int least = 255;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                least = std::min(least, pixelAt(image, centre + QPointF(dx, dy)).lightness());
        return least;
    };
    const double normal = std::hypot(2.0, 1.0);
    for (const double x : {-0.1, 0.05, 0.15, 0.25}) {
        SCOPED_TRACE(x);
        const QPointF on = frame.toPixel(x, 2 * x + 0.5);
        EXPECT_LT(darkest(on), 110);
        // Six pixels away along the line's normal the picture is light.
        const QPointF step = QPointF(2 / normal, 1 / normal) * 6.0;  // pixel y grows downwards
        EXPECT_GT(darkest(on + step), 190);
        EXPECT_GT(darkest(on - step), 190);
    }
}

// The SVG file drawn back over white, as a viewer shows it.
QImage renderedSvg(const QByteArray& svg, QSize size) {
    QSvgRenderer renderer(svg);
    return renderOffscreen(size, [&](QPainter& p, QSize) { renderer.render(&p); });
}

// Pixels outside `plot` that are white in one picture and clearly drawn on
// in the other: lines or bands that ran over the title, legend or axes.
int strayPixelsOutside(const QImage& a, const QImage& b, const QRectF& plot) {
    const QRect inner = plot.toAlignedRect().adjusted(-2, -2, 2, 2);
    int stray = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (inner.contains(x, y)) continue;
            const int la = a.pixelColor(x, y).lightness(), lb = b.pixelColor(x, y).lightness();
            if ((la == 255 && lb < 200) || (lb == 255 && la < 200)) ++stray;
        }
    return stray;
}

TEST(NetworkPicture, SvgAndPngKeepTheBandsAndLinesInsideThePlot) {
    // Steep and shallow hyperplanes far from the centre, whose bands cross
    // every edge of the plot.
    const NetworkWeights network = networkOf(layerOf(3, 3, {0.5f, 2, -1, -0.2f, 0.1f, 1, 0.9f, -1, -0.05f}),
                                             layerOf(1, 4, {-1.5f, 1, -1, 1}), layerOf(1, 2, {-0.5f, 1}));
    const NetworkPictureInput input{network, kXorVectors, BuildOfNetwork{{2, 2}, 0.9f, 0.9f, 1.0f},
                                    DecimalSymbol::Point, "clipped"};
    const PicturePainter paint = [&](QPainter& p, QSize s) { paintNetworkPicture(p, s, input); };
    const QImage png = QImage::fromData(renderPicture(PictureFormat::Png, kSize, paint), "PNG");
    const QImage svg = renderedSvg(renderPicture(PictureFormat::Svg, kSize, paint), kSize);
    ASSERT_EQ(png.size(), kSize);
    const QRectF plot = networkPlaneFrame(kSize, kXorVectors).plot();

    // The two hint their text differently (some 600 pixels here); bands and
    // lines that leave the plot differ by nearly ten thousand.
    EXPECT_LT(strayPixelsOutside(png, svg, plot), 2000);
    // Inside the plot both show the same regions.
    const PlaneFrame frame = networkPlaneFrame(kSize, kXorVectors);
    for (const QPointF at : {frame.toPixel(-0.1, 1.1), frame.toPixel(1.1, 1.1), frame.toPixel(0.5, -0.1)})
        EXPECT_LT(std::abs(pixelAt(png, at).lightness() - pixelAt(svg, at).lightness()), 8);
}

TEST(NetworkPicture, ASmallPictureKeepsItsWholeLegendInside) {
    const NetworkWeights network = builtXorNetwork();
    const QSize small(300, 200);
    const QRectF legend = networkLegendRect(small);
    for (const bool built : {true, false}) {
        SCOPED_TRACE(built);
        const NetworkPictureInput input{network, kXorVectors,
                                        built ? std::optional(BuildOfNetwork{{2, 2}, 0.311f, 0.301f, 1.0f})
                                              : std::nullopt,
                                        DecimalSymbol::Point, {}};
        const QImage image = renderOffscreen(small, [&](QPainter& p, QSize s) { paintNetworkPicture(p, s, input); });
        // Right of the legend and below it, the picture is blank.
        int drawn = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = static_cast<int>(legend.left()); x < small.width(); ++x)
                if ((x > legend.right() + 1 || y > legend.bottom() + 1) && image.pixelColor(x, y).lightness() < 230)
                    ++drawn;
        EXPECT_EQ(drawn, 0);
    }
}

TEST(PlotClip, LinesAndPolygonsAreCutToThePlot) {
    const QRectF plot(10, 10, 100, 50);
    struct LineCase {
        QLineF line;
        std::optional<QLineF> inside;
    };
    for (const auto& [line, inside] : {LineCase{{0, 35, 200, 35}, QLineF(10, 35, 110, 35)},
                                       LineCase{{20, 20, 30, 30}, QLineF(20, 20, 30, 30)},
                                       LineCase{{60, 0, 60, 100}, QLineF(60, 10, 60, 60)},
                                       LineCase{{0, 0, 200, 0}, std::nullopt},
                                       LineCase{{0, 70, 50, 130}, std::nullopt}}) {
        SCOPED_TRACE(line.x1());
        const auto cut = clippedToPlot(line, plot);
        ASSERT_EQ(cut.has_value(), inside.has_value());
        if (!inside) continue;
        EXPECT_NEAR(cut->x1(), inside->x1(), 1e-9);
        EXPECT_NEAR(cut->y1(), inside->y1(), 1e-9);
        EXPECT_NEAR(cut->x2(), inside->x2(), 1e-9);
        EXPECT_NEAR(cut->y2(), inside->y2(), 1e-9);
    }
    const QPolygonF band = clippedToPlot(QPolygonF({{-1000, 30}, {1000, 30}, {1000, 40}, {-1000, 40}}), plot);
    EXPECT_EQ(band.boundingRect(), QRectF(10, 30, 100, 10));
}

TEST(NetworkPicture, SidesComeFromTheCellsAndUnusedNeuronsHaveNone) {
    // Neuron 1 is used negatively by cell 0, neuron 0 by nobody.
    const NetworkWeights network = networkOf(layerOf(3, 3, {0, 1, 0, 0, 0, 1, 0, 1, 1}),
                                             layerOf(2, 4, {-0.5f, 0, -1, 0, -0.5f, 0, 1, 1}), layerOf(1, 3, {-0.5f, 1, 1}));
    const std::vector<HyperplaneSides> sides = hyperplaneSides(network);
    ASSERT_EQ(sides.size(), 3u);
    EXPECT_FALSE(sides[0].positive || sides[0].negative);
    EXPECT_TRUE(sides[1].positive && sides[1].negative);
    EXPECT_TRUE(sides[2].positive && !sides[2].negative);
}

TEST(NetworkPicture, DminOfTheSelectionAndDimensionProblems) {
    // Only the selected vectors count: (0, 1) is the nearest 0-vec of all.
    const VectorSet vectors = planeVectors({0, 0, 3, 4}, {6, 8, 0, 1});
    EXPECT_FLOAT_EQ(smallestDistance(vectors, {2, 2}), 1.0f);
    EXPECT_FLOAT_EQ(smallestDistance(vectors, {2, 1}), 5.0f);
    EXPECT_FLOAT_EQ(smallestDistance(vectors, {1, 1}), 10.0f);

    EXPECT_TRUE(networkPictureProblem(builtXorNetwork(), kXorVectors).empty());
    const NetworkWeights threeInputs =
        networkOf(layerOf(1, 4, {0, 1, 1, 1}), layerOf(1, 2, {-0.5f, 1}), layerOf(1, 2, {-0.5f, 1}));
    EXPECT_NE(networkPictureProblem(threeInputs, kXorVectors).find("input dimension 3"), std::string::npos);
}

}  // namespace
}  // namespace lumora
