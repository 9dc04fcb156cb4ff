// The vector grids of the data and test panels, filled from the plain grid
// texts: widths, text colours, backgrounds, alignment and the scrolling
// after a fill.
#pragma once

#include "common/number_format.h"
#include "data/training_selection.h"
#include "data/vector_set.h"
#include "evaluation/evaluation_run.h"
#include "shell/display_constants.h"
#include "shell/grid_view.h"
#include "weights/network_weights.h"

namespace lumora {

// The headers of the three columns that stay in view: the row number and
// each vector's ordinal among its kind.  They are no longer than the
// shortest cell an eva file lines up, so they leave its columns as they are.
inline constexpr char kRowNumberHeader[] = "Row";
inline constexpr char kOneVecOrdinalHeader[] = "1-vec";
inline constexpr char kZeroVecOrdinalHeader[] = "0-vec";

// The training set's grid.  The designated outputs of the first
// selection.ones 1-vecs and selection.zeros 0-vecs, the vectors a build
// uses, get their kind's colour.  Scrolls to the designated-output column
// and the last row.
void fillDataGrid(GridView& grid, const VectorSet& set, Selection selection, const DisplayColors& colors,
                  const GridColumnWidths& widths, DecimalSymbol decimal);

// Recolours the designated outputs of the data grid from one selection to
// another: the vectors that join the selection take their kind's colour,
// those that leave it the normal text colour.
void markSelection(GridModel& grid, const VectorSet& set, Selection from, Selection to);

// The test set's grid, with an empty actual-output column 380 twips wide;
// every designated output in its kind's colour.  Scrolls sideways to the
// actual-output column.
void fillTestGrid(GridView& grid, const VectorSet& set, const DisplayColors& colors, const GridColumnWidths& widths,
                  DecimalSymbol decimal);

// Empties the actual-output column (the test grid's last) below the header,
// in the normal text colour.
void clearActualOutputs(GridModel& grid);

// An evaluation run's actual outputs in the test grid's last column: their
// colours, and their texts unless only the colours changed (a recount).
void showActualOutputs(GridModel& grid, const EvaluationRun& run, bool withTexts);

// A layer grid: a row per neuron under the value numbers, a column per
// value beside the neuron numbers.  The value columns are 850 twips wide but
// the last, which keeps the default width.  Scrolls to the last neuron and
// the last values.
void fillLayerGrid(GridView& grid, const LayerMatrix& layer, const DisplayColors& colors,
                   const GridColumnWidths& widths, DecimalSymbol decimal, GroupingSymbol grouping);

}  // namespace lumora
