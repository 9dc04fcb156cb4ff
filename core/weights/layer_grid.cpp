/*
 * Lays a layer out as text, shifted by one row and one column for the headings.
 */
#include "weights/layer_grid.h"

#include <string>

#include "common/number_text.h"

namespace lumora {

GridTexts layerGridTexts(const LayerMatrix& layer, DecimalSymbol decimal, GroupingSymbol grouping) {
    // The sums are computed as int, so 32767 rows give 32768 without overflow.
    GridTexts grid(layer.rows + 1, layer.cols + 1);
    for (int j = 0; j < layer.cols; ++j) grid.at(0, j + 1) = std::to_string(j);
    for (int i = 0; i < layer.rows; ++i) {
        grid.at(i + 1, 0) = std::to_string(i + 1);
        for (int j = 0; j < layer.cols; ++j) grid.at(i + 1, j + 1) = formatGrouped4(layer.at(i, j), decimal, grouping);
    }
    return grid;
}

}  // namespace lumora
