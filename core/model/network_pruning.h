// Smaller networks with the same answers, or with chosen cells taken out.
#pragma once

#include <span>
#include <vector>

#include "weights/network_weights.h"

namespace lumora {

// Drops the first-layer neurons that no cell reads (their second-layer
// column is all zero): the outputs, Heaviside and sigmoid, stay the same.
NetworkWeights withoutUnreadNeurons(const NetworkWeights& network);

// Keeps the cells (second-layer neurons) whose `keep` is true, at least one,
// with the output row rebuilt as the OR of those, normalised as the build
// normalises it; first-layer neurons no kept cell reads are dropped.
NetworkWeights withCells(const NetworkWeights& network, const std::vector<bool>& keep);

// How deep a row lies in the network's cells: for each cell the smallest
// signed distance of the (already scaled) row to the inner side of its
// half-spaces, and the largest of these over the cells.  Positive inside a
// cell, negative outside every one; it follows the Heaviside output and,
// unlike it, says how far the row is from the border.
double cellMargin(const NetworkWeights& network, std::span<const float> row);

// For each cell, the rows (already scaled) it takes in: a row is inside a
// cell when every one of the cell's half-spaces holds it.
std::vector<std::vector<bool>> rowsInCells(const NetworkWeights& network, std::span<const float> rows);

}  // namespace lumora
