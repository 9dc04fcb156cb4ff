// Thresholds moved to the middle of their gaps.  The build puts each
// hyperplane just beyond the nearest vector it cuts away, so a new row a
// little past that vector already falls on the far side; in the middle of
// the gap between the nearest training projections on its two sides the
// hyperplane leaves every training vector where it was (the network's
// outputs on them do not change) and leaves room on both sides.
#pragma once

#include <span>

#include "weights/network_weights.h"

namespace lumora {

// The network with each first-layer bias moved so that the hyperplane lies
// halfway between the highest activation below 0 and the lowest at or above
// 0 over `vectors` (count x dimension, the vectors it was built on); a
// neuron with every vector on one side keeps its bias.
[[nodiscard]] NetworkWeights withCentredThresholds(const NetworkWeights& network, std::span<const float> vectors);

}  // namespace lumora
