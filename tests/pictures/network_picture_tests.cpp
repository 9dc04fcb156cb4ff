#include "pictures/network_picture.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/network_fixtures.h"
#include "pictures/picture_style.h"
#include "picture_test_support.h"
#include "support/qt_test_application.h"

namespace lumora {
namespace {

using testing::layerOf;
using testing::networkOf;
using testing::pixelAt;
using testing::renderOffscreen;

VectorSet planeVectors(std::vector<float> ones, std::vector<float> zeros) {
    VectorSet set;
    set.dimension = 2;
    set.numEx = static_cast<std::int16_t>(ones.size() / 2);
    set.numXx = static_cast<std::int16_t>(zeros.size() / 2);
    set.ex = std::move(ones);
    set.xx = std::move(zeros);
    for (std::int16_t i = 0; i < set.numEx + set.numXx; ++i) (i < set.numEx ? set.exRows : set.xxRows).push_back(i);
    return set;
}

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
