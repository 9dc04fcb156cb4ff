/*
 * Pins down the text of an evaluation file byte for byte and how it reaches the disk. The helpers
 * build a small vector set, lay it out as a grid of texts and put the outputs of a hand-made run
 * into it. The tests then compare the column width, the text and the written file with literals.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "evaluation/eva_file.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

constexpr auto kPoint = DecimalSymbol::Point;

// Row 0 of the file is the 1-vec and row 1 the 0-vec. The dimension is read from ex before ex is
// moved away.
VectorSet twoVectors(std::vector<float> ex, std::vector<float> xx) {
    VectorSet set;
    set.dimension = static_cast<std::int16_t>(ex.size());
    set.numEx = 1;
    set.numXx = 1;
    set.ex = std::move(ex);
    set.xx = std::move(xx);
    set.exRows = {0};
    set.xxRows = {1};
    return set;
}

EvaluationRun runWithTexts(std::vector<std::string> texts) {
    EvaluationRun run;
    for (auto& text : texts) run.cells.push_back({std::move(text), ColourRole::Normal});
    return run;
}

// The grid has to exist before setActualOutputs can fill in its AO texts, one per vector in file
// row order.
GridTexts evaluatedGrid(const VectorSet& set, std::vector<std::string> outputs) {
    GridTexts grid = testGridTexts(set, kPoint);
    setActualOutputs(grid, runWithTexts(std::move(outputs)));
    return grid;
}

TEST(EvaFile, TwoVectorsAfterAnSnnRunPaddedToTheWidestCell) {
    const auto grid = evaluatedGrid(twoVectors({0, 1}, {1, 1}), {"0.9985", "0.0312"});
    EXPECT_EQ(CalcularMaxLenGridEva(grid), 6);
    EXPECT_EQ(evaFileText(grid),
              "       |    1|     2|     DO|    AO| \r\n"
              "     1 |0.0000 1.0000      1 0.9985 \r\n"
              "     2 |1.0000 1.0000      0 0.0312 \r\n");
}

// -12.5000 has 8 characters, so even the one-character DO and AO texts are padded to 8.
TEST(EvaFile, ALongComponentWidensEveryColumn) {
    const auto grid = evaluatedGrid(twoVectors({-12.5f, 1}, {1, 1}), {"1", "0"});
    EXPECT_EQ(CalcularMaxLenGridEva(grid), 8);
    EXPECT_EQ(evaFileText(grid),
              "         |      1|       2|       DO|      AO| \r\n"
              "       1 |-12.5000   1.0000        1        1 \r\n"
              "       2 |  1.0000   1.0000        0        0 \r\n");
}

TEST(EvaFile, FixedColumnsCountTowardsTheWidth) {
    GridTexts grid = evaluatedGrid(twoVectors({0, 1}, {1, 1}), {"1", "0"});
    grid.at(1, 1) = "1234567";
    EXPECT_EQ(CalcularMaxLenGridEva(grid), 7);
}

// At width 6, header 9 takes five spaces and header 10 four, which keeps both six characters wide.
TEST(EvaFile, TwoDigitComponentHeadersTakeOneSpaceLess) {
    const auto grid = evaluatedGrid(twoVectors(std::vector<float>(13, 0.5f), std::vector<float>(13, 0.5f)),
                                    {"1", "1"});
    const auto text = evaFileText(grid);
    EXPECT_THAT(text, ::testing::StartsWith("       |    1|     2|     3|     4|     5|     6|     7|     8|     9|"
                                            "    10|    11|    12|    13|     DO|    AO| \r\n"));
}

TEST(EvaFile, WriteReplacesTheFileOrReportsWhy) {
    const testing::TempFolder folder;
    const auto grid = evaluatedGrid(twoVectors({0, 1}, {1, 1}), {"1", "0"});
    const auto path = folder.write("result.eva", "old");
    ASSERT_TRUE(WriteEvaFile(path, grid));
    EXPECT_EQ(testing::readFile(path), evaFileText(grid));
    // The folder "missing" is never created, so the file cannot be opened there.
    const auto failed = WriteEvaFile(folder.path() / "missing" / "result.eva", grid);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.reason.empty());
}

}  // namespace
}  // namespace lumora
