/*
 * Builds grids of cell texts from small vector sets and compares them row by row. A grid has a
 * header row, then one row per vector in file order with its ordinal, its ordinal within its kind,
 * its components and its desired output. The test grid adds an AO column that starts out empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/vector_grid.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> row(const GridTexts& grid, int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < grid.columns(); ++c) cells.push_back(grid.at(r, c));
    return cells;
}

// Rows in file order: 0-vec, 1-vec, 1-vec, 0-vec.
VectorSet mixedSet() {
    VectorSet set;
    set.dimension = 2;
    set.numEx = 2;
    set.numXx = 2;
    // Vectors of one kind lie back to back, here two floats each, and exRows names the file row of
    // each: (0.5, -1.25) is row 1 and (12, 0.00004) is row 2. The grid must merge both kinds by
    // these indices.
    set.ex = {0.5f, -1.25f, 12.0f, 0.00004f};
    set.xx = {0.0f, 1.0f, -0.00006f, 3.14159f};
    set.exRows = {1, 2};
    set.xxRows = {0, 3};
    return set;
}

TEST(VectorGrid, TestGridRowsFollowTheFileWithOrdinalsPerKind) {
    const auto grid = testGridTexts(mixedSet(), DecimalSymbol::Point);
    ASSERT_EQ(grid.rows(), 5);
    ASSERT_EQ(grid.columns(), 7);
    EXPECT_THAT(row(grid, 0), ElementsAre("", "", "", "1", "2", "DO", "AO"));
    EXPECT_THAT(row(grid, 1), ElementsAre("1", "", "1", "0.0000", "1.0000", "0", ""));
    EXPECT_THAT(row(grid, 2), ElementsAre("2", "1", "", "0.5000", "-1.2500", "1", ""));
    // Four decimals are rounded, not cut: 0.00004 shows as 0.0000 and -0.00006 below as -0.0001.
    EXPECT_THAT(row(grid, 3), ElementsAre("3", "2", "", "12.0000", "0.0000", "1", ""));
    EXPECT_THAT(row(grid, 4), ElementsAre("4", "", "2", "-0.0001", "3.1416", "0", ""));
}

TEST(VectorGrid, DataGridHasNoActualOutputColumnAndCommasFollowTheSymbol) {
    const auto grid = dataGridTexts(mixedSet(), DecimalSymbol::Comma);
    ASSERT_EQ(grid.columns(), 6);
    EXPECT_THAT(row(grid, 0), ElementsAre("", "", "", "1", "2", "DO"));
    EXPECT_THAT(row(grid, 2), ElementsAre("2", "1", "", "0,5000", "-1,2500", "1"));
}

TEST(VectorGrid, ATestSetOfOnlyZeroVecsLeavesTheOneVecOrdinalsEmpty) {
    VectorSet set;
    set.dimension = 2;
    set.numXx = 2;
    set.xx = {1, 2, 3, 4};
    set.xxRows = {0, 1};
    const auto grid = testGridTexts(set, DecimalSymbol::Point);
    EXPECT_THAT(row(grid, 1), ElementsAre("1", "", "1", "1.0000", "2.0000", "0", ""));
    EXPECT_THAT(row(grid, 2), ElementsAre("2", "", "2", "3.0000", "4.0000", "0", ""));
}

TEST(VectorGrid, DigitColumnsWidenAtEachNewDigit) {
    // The width follows the number of digits, so it changes from 9 to 10 and from 99 to 100. Four
    // and five digits share 520.
    const std::pair<std::int16_t, int> cases[] = {{0, 200},   {9, 200},   {10, 300},  {99, 300},
                                                  {100, 420}, {999, 420}, {1000, 520}, {10001, 520}};
    for (const auto& [count, twips] : cases) EXPECT_EQ(DigitColumnWidth(count), twips) << count;
}

}  // namespace
}  // namespace lumora
