// The engine's result as the current network: the one conversion from what
// runEngine returned to the network state of the main window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "binding/engine_binding.h"
#include "data/training_selection.h"
#include "weights/layer_gains.h"
#include "weights/network_weights.h"

namespace lumora {

// What is known of the build of a network built in this session: which
// vectors it used and the strips it was given.  An opened network has none.
struct BuildOfNetwork {
    Selection selection;
    float strip1 = 0;
    float strip0 = 0;
    float dmin = 0;
};

// The three layers of a successful build (result 0), shaped as returned.
NetworkWeights networkFromBuild(const BuildOutcome& outcome);

// The gains of a successful build, each not greater than 1 replaced by 1;
// g3 is the engine's until the E control moves (SetAdjustError).
LayerGains gainsFromBuild(const BuildOutcome& outcome);

// "Time: 0h 2m 14s" for a build of 2 minutes 13.4 seconds: the engine's
// whole seconds plus one, so that no build shows 0 seconds.
std::string buildTimeText(const BuildOutcome& outcome);

// The name a network built from the training file of this caption is saved
// under: the caption without its leading and trailing blanks, every ".vpo"
// in it (folders included, case-sensitively) replaced by ".hvs".
std::string proposedNetworkName(std::string_view inputCaption);

}  // namespace lumora
