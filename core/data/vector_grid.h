// The cell texts of the two vector grids: the training set's data grid and
// the test set's grid.  The window copies them into its grid controls; the
// eva writer writes the test grid's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/grid_texts.h"
#include "common/number_format.h"
#include "data/vector_set.h"

namespace lumora {

// Columns: 0 the grid row number, 1 the ordinal of a 1-vec, 2 the ordinal of
// a 0-vec, 3 to d + 2 the components, then the designated output.
inline constexpr int kRowNumberColumn = 0;
inline constexpr int kOneVecOrdinalColumn = 1;
inline constexpr int kZeroVecOrdinalColumn = 2;
inline constexpr int kFirstComponentColumn = 3;
inline int designatedOutputColumn(int dimension) { return dimension + kFirstComponentColumn; }
// The test grid's last column.
inline int actualOutputColumn(int dimension) { return dimension + kFirstComponentColumn + 1; }

// Width in twips of a column of whole numbers up to `count` (row numbers,
// ordinals, neuron numbers): 200 below 10, 300 below 100, 420 below 1000,
// otherwise 520.
int DigitColumnWidth(std::int16_t count);

// The training set's grid: n + 1 rows, d + 4 columns.  The vector of data
// row r stands on grid row r + 1; components read "0.0000" with `decimal`;
// the designated-output column is headed "DO" and holds "1" or "0".
GridTexts dataGridTexts(const VectorSet& set, DecimalSymbol decimal);

// The test set's grid: the data grid's columns and an empty actual-output
// column headed "AO", d + 5 columns in all.
GridTexts testGridTexts(const VectorSet& set, DecimalSymbol decimal);

}  // namespace lumora
