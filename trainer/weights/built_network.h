// The engine's result as the current network: the one conversion from what
// runEngine returned to the network state of the main window.
#pragma once

#include "engine_binding.h"
#include "layer_gains.h"
#include "network_weights.h"

namespace lumora {

// The three layers of a successful build (result 0), shaped as returned.
NetworkWeights networkFromBuild(const BuildOutcome& outcome);

// The gains of a successful build, each not greater than 1 replaced by 1;
// g3 is the engine's until the E control moves (SetAdjustError).
LayerGains gainsFromBuild(const BuildOutcome& outcome);

}  // namespace lumora
