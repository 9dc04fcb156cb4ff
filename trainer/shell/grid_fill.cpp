/*
 * Fills the vector, test and layer grids from plain texts, then colours and sizes their cells.
 * Each fill resets the model first, which wipes earlier colours, alignments and widths, and styles
 * the new cells afterwards with repainting switched off. Grid row 0 is the header, so a vector's
 * stored row r stands in grid row r + 1. The model's setters do not tell the view anything, so the
 * functions that alter an already filled grid end with a call to changed.
 */
#include "shell/grid_fill.h"

#include <algorithm>
#include <span>

#include "data/vector_grid.h"
#include "weights/layer_grid.h"

namespace lumora {
namespace {

// Texts, widths, ordinal colours and alignment common to both grids.
void fillVectors(GridView& view, GridTexts texts, const VectorSet& set, const DisplayColors& colors,
                 const GridColumnWidths& widths) {
    GridModel& grid = view.grid();
    // The three columns that stay in view say what they count; their
    // widths grow to the headers.
    texts.at(0, kRowNumberColumn) = kRowNumberHeader;
    texts.at(0, kOneVecOrdinalColumn) = kOneVecOrdinalHeader;
    texts.at(0, kZeroVecOrdinalColumn) = kZeroVecOrdinalHeader;
    // The headers have to be in the texts before they are moved into the model, and everything
    // below has to follow the reset, which puts widths and alignments back to their defaults.
    grid.reset(std::move(texts), colors);
    const int dimension = set.dimension;
    const int designated = designatedOutputColumn(dimension);
    // The cast narrows the total to 16 bits, so the two kinds together may not exceed 32767
    // vectors.
    view.setColumnWidthTwips(kRowNumberColumn, DigitColumnWidth(static_cast<std::int16_t>(set.numEx + set.numXx)));
    view.setColumnWidthTwips(kOneVecOrdinalColumn, DigitColumnWidth(set.numEx));
    view.setColumnWidthTwips(kZeroVecOrdinalColumn, DigitColumnWidth(set.numXx));
    for (int column = kFirstComponentColumn; column < designated; ++column)
        view.setColumnWidthTwips(column, widths.component);
    view.setColumnWidthTwips(designated, widths.designatedOutput);
    // Runs to the last column, so a test grid's actual outputs are centred along with the
    // designated ones.
    for (int column = designated; column < grid.columns(); ++column) grid.setColumnAlignment(column, Qt::AlignCenter);
    for (const auto row : set.exRows) grid.setInk(row + 1, kOneVecOrdinalColumn, ColourRole::OneVec);
    for (const auto row : set.xxRows) grid.setInk(row + 1, kZeroVecOrdinalColumn, ColourRole::ZeroVec);
}

// Designated outputs of the vectors with ordinals first + 1 to last.
void inkDesignatedOutputs(GridModel& grid, std::span<const std::int16_t> rows, int column, int first, int last,
                          ColourRole ink) {
    // Ordinals count from 1 and the span from 0: first 2 and last 5 colour ordinals 3, 4 and 5,
    // read from rows[2] to rows[4]. The caller keeps last within the size of rows.
    for (int ordinal = first + 1; ordinal <= last; ++ordinal)
        grid.setInk(rows[static_cast<std::size_t>(ordinal - 1)] + 1, column, ink);
}

// One kind's part of a selection change.
void markKind(GridModel& grid, std::span<const std::int16_t> rows, int column, int from, int to, ColourRole ink) {
    // Going from 7 to 10 colours ordinals 8 to 10, and going from 10 to 7 sets the same three back
    // to Normal. Equal counts touch nothing.
    if (to > from) inkDesignatedOutputs(grid, rows, column, from, to, ink);
    if (to < from) inkDesignatedOutputs(grid, rows, column, to, from, ColourRole::Normal);
}

}  // namespace

void fillDataGrid(GridView& view, const VectorSet& set, Selection selection, const DisplayColors& colors,
                  const GridColumnWidths& widths, DecimalSymbol decimal) {
    view.setUpdatesEnabled(false);
    fillVectors(view, dataGridTexts(set, decimal), set, colors, widths);
    // Starting from an empty selection makes each selected vector count as joining, so one routine
    // serves both the first marking and later changes.
    markSelection(view.grid(), set, {}, selection);
    view.setUpdatesEnabled(true);
    view.scrollToColumn(designatedOutputColumn(set.dimension));
    // With the header in row 0, the number of vectors is also the index of the last row: 60 and 40
    // vectors end in row 100.
    view.scrollToRow(set.numEx + set.numXx);
}

void markSelection(GridModel& grid, const VectorSet& set, Selection from, Selection to) {
    const int column = designatedOutputColumn(set.dimension);
    markKind(grid, set.exRows, column, from.ones, to.ones, ColourRole::OneVec);
    markKind(grid, set.xxRows, column, from.zeros, to.zeros, ColourRole::ZeroVec);
    // One notice covers the whole column, because the recoloured rows can be scattered over the
    // grid.
    grid.changed(1, grid.rows() - 1, column, column);
}

void fillTestGrid(GridView& view, const VectorSet& set, const DisplayColors& colors, const GridColumnWidths& widths,
                  DecimalSymbol decimal) {
    view.setUpdatesEnabled(false);
    fillVectors(view, testGridTexts(set, decimal), set, colors, widths);
    GridModel& grid = view.grid();
    const int designated = designatedOutputColumn(set.dimension);
    for (const auto row : set.exRows) {
        // Only 1-vecs get the test background, and only behind their ordinal; the 0-vec loop below
        // sets text colour alone.
        grid.setPaper(row + 1, kOneVecOrdinalColumn, Paper::TestCell);
        grid.setInk(row + 1, designated, ColourRole::OneVec);
    }
    for (const auto row : set.xxRows) grid.setInk(row + 1, designated, ColourRole::ZeroVec);
    // The column starts at the PNN width; renderGrids sets the SNN width when an update asks for
    // it.
    view.setColumnWidthTwips(actualOutputColumn(set.dimension), widths.pnnActualOutput);
    view.setUpdatesEnabled(true);
    view.scrollToColumn(actualOutputColumn(set.dimension));
}

void fillLayerGrid(GridView& view, const LayerMatrix& layer, const DisplayColors& colors,
                   const GridColumnWidths& widths, DecimalSymbol decimal, GroupingSymbol grouping) {
    view.setUpdatesEnabled(false);
    view.grid().reset(layerGridTexts(layer, decimal, grouping), colors);
    view.setColumnWidthTwips(0, DigitColumnWidth(layer.rows));
    // Column 0 holds the neuron numbers, and the loop stops before the last column, which keeps
    // the default width from the reset.
    for (int column = 1; column < layer.cols; ++column) view.setColumnWidthTwips(column, widths.component);
    view.setUpdatesEnabled(true);
    view.scrollToRow(layer.rows);
    view.scrollToColumn(layer.cols - 1);
}

void showActualOutputs(GridModel& grid, const EvaluationRun& run, bool withTexts) {
    const int column = grid.columns() - 1;
    // The shorter of the run and the grid decides, so neither is read past its end. A grid without
    // rows gives -1, which skips both the loop and the notice.
    const int rows = std::min(static_cast<int>(run.cells.size()), grid.rows() - 1);
    for (int index = 0; index < rows; ++index) {
        const ActualOutputCell& cell = run.cells[static_cast<std::size_t>(index)];
        if (withTexts) grid.setText(index + 1, column, cell.text);
        grid.setInk(index + 1, column, cell.colour);
    }
    // The notice also makes the view refit the column, since new texts may be wider than it.
    if (rows > 0) grid.changed(1, rows, column, column);
}

void clearActualOutputs(GridModel& grid) {
    // With no rows below the header there is nothing to empty, and the range passed to changed
    // would end before it starts.
    if (grid.rows() < 2) return;
    const int column = grid.columns() - 1;
    for (int row = 1; row < grid.rows(); ++row) {
        grid.setText(row, column, {});
        grid.setInk(row, column, ColourRole::Normal);
    }
    grid.changed(1, grid.rows() - 1, column, column);
}

}  // namespace lumora
