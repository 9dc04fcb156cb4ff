// The layer grids' texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/network_fixtures.h"
#include "weights/layer_grid.h"

namespace lumora {
namespace {

using lumora::testing::layerOf;
using ::testing::ElementsAre;

// Collects one grid row, its heading cell in column 0 included, so that a whole row is compared at
// once.
std::vector<std::string> row(const GridTexts& grid, int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < grid.columns(); ++c) cells.push_back(grid.at(r, c));
    return cells;
}

TEST(LayerGrid, NeuronsUnderTheValueNumbersWithFourDecimalsAndGrouping) {
    // Values are given row by row, three to a neuron. The float nearest to -98765.4321 is about
    // -98765.4297, which is why the grid shows those decimals.
    const LayerMatrix layer = layerOf(2, 3, {-0.3535534f, 0.70711f, 0, 1234.56789f, -98765.4321f, 0.00004f});
    const GridTexts point = layerGridTexts(layer, DecimalSymbol::Point, GroupingSymbol::Comma);
    // Two neurons and three values, plus one heading row and one heading column.
    ASSERT_EQ(point.rows(), 3);
    ASSERT_EQ(point.columns(), 4);
    EXPECT_THAT(row(point, 0), ElementsAre("", "0", "1", "2"));
    EXPECT_THAT(row(point, 1), ElementsAre("1", "-0.3536", "0.7071", "0.0000"));
    EXPECT_THAT(row(point, 2), ElementsAre("2", "1,234.5679", "-98,765.4297", "0.0000"));
    const GridTexts comma = layerGridTexts(layer, DecimalSymbol::Comma, GroupingSymbol::Point);
    EXPECT_THAT(row(comma, 1), ElementsAre("1", "-0,3536", "0,7071", "0,0000"));
    EXPECT_THAT(row(comma, 2), ElementsAre("2", "1.234,5679", "-98.765,4297", "0,0000"));
}

}  // namespace
}  // namespace lumora
