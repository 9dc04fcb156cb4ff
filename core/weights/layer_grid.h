// The cell texts of a layer grid: one row per neuron, one column per value.
#pragma once

#include "common/grid_texts.h"
#include "common/number_format.h"
#include "weights/network_weights.h"

namespace lumora {

// R + 1 rows and V + 1 columns for a layer of R neurons of V values: row 0
// holds the value numbers 0 (the bias) to V - 1 over columns 1 to V, column
// 0 the neuron numbers 1 to R; each value reads with four decimals and
// digit grouping, as 1,234.5678 or -0,3536.
GridTexts layerGridTexts(const LayerMatrix& layer, DecimalSymbol decimal, GroupingSymbol grouping);

}  // namespace lumora
