/*
 * Lays out a VectorSet as a table of strings. Both public grid functions go through
 * vectorGridTexts, which sizes the grid, writes the headings and row numbers, and then calls
 * fillKind once per kind. The set stores the two kinds apart, so the stored row indices put each
 * vector back in its place in the file.
 */
#include "data/vector_grid.h"

#include <span>

#include "common/number_text.h"

namespace lumora {
namespace {

// The rows of one kind of vector: ordinals in their column, components, and
// the designated output.
void fillKind(GridTexts& grid, std::span<const float> values, std::span<const std::int16_t> dataRows, int dimension,
              bool oneVecs, DecimalSymbol decimal) {
    const int ordinalColumn = oneVecs ? kOneVecOrdinalColumn : kZeroVecOrdinalColumn;
    const auto width = static_cast<std::size_t>(dimension);
    for (std::size_t k = 0; k < dataRows.size(); ++k) {
        // Grid row 0 holds the headings, so data row 0 lands on grid row 1.
        const int row = dataRows[k] + 1;
        grid.at(row, ordinalColumn) = std::to_string(k + 1);
        // The k-th vector of this kind starts at k * dimension, so values and dataRows must be in
        // the same order.
        const auto vector = values.subspan(k * width, width);
        for (int j = 0; j < dimension; ++j)
            grid.at(row, kFirstComponentColumn + j) = formatFixed4(vector[static_cast<std::size_t>(j)], decimal);
        grid.at(row, designatedOutputColumn(dimension)).assign(1, oneVecs ? '1' : '0');
    }
}

GridTexts vectorGridTexts(const VectorSet& set, DecimalSymbol decimal, bool withActualOutput) {
    const int dimension = set.dimension;
    const int vectors = set.numEx + set.numXx;
    // One more row for the headings. With 2 components the designated output is column 5, which
    // makes 6 columns, or 7 with the actual output.
    GridTexts grid(vectors + 1, designatedOutputColumn(dimension) + (withActualOutput ? 2 : 1));
    for (int j = 1; j <= dimension; ++j) grid.at(0, kFirstComponentColumn + j - 1) = std::to_string(j);
    grid.at(0, designatedOutputColumn(dimension)) = "DO";
    if (withActualOutput) grid.at(0, actualOutputColumn(dimension)) = "AO";
    for (int row = 1; row <= vectors; ++row) grid.at(row, kRowNumberColumn) = std::to_string(row);
    fillKind(grid, set.ex, set.exRows, dimension, true, decimal);
    fillKind(grid, set.xx, set.xxRows, dimension, false, decimal);
    return grid;
}

}  // namespace

int DigitColumnWidth(std::int16_t count) {
    if (count < 10) return 200;
    if (count < 100) return 300;
    if (count < 1000) return 420;
    return 520;
}

GridTexts dataGridTexts(const VectorSet& set, DecimalSymbol decimal) { return vectorGridTexts(set, decimal, false); }

GridTexts testGridTexts(const VectorSet& set, DecimalSymbol decimal) { return vectorGridTexts(set, decimal, true); }

}  // namespace lumora
