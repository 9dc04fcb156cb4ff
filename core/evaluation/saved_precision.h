// Whether a weight file, which keeps four decimals of every value, still
// answers the vectors the network was built from as the network in memory
// does.  Networks whose 1-vecs and 0-vecs lie closer than about 1e-4 need
// more decimals than the file holds; the format stays as it is, and the
// saver is warned.
#pragma once

#include <string>
#include <string_view>

#include "common/number_format.h"
#include "data/training_selection.h"
#include "data/vector_set.h"
#include "weights/layer_gains.h"
#include "weights/network_weights.h"

namespace lumora {

struct SavedAnswers {
    int vectors = 0;       // the training vectors the network was built from
    int rightAsBuilt = 0;  // those the network in memory gets right
    int rightAsSaved = 0;  // those the network read back from the file gets right
    int changed = 0;       // those whose result differs between the two
    bool readBack = true;  // false when the file's text is no network of this shape

    bool changes() const { return changed > 0 || !readBack; }
};

// Evaluates the first `selection.ones` 1-vecs and `selection.zeros` 0-vecs of
// `training` with `inMemory` and with the network that `fileText` (an hvs or
// sgm file's text) reads back as, both as the window's Evaluate command of
// `kind` counts them: PNN outputs 1 or 0, SNN outputs against the initial
// cutoffs 0.90 and 0.10.  For an sgm file `inMemory` is the network scaled
// by its gains (`scaledNetwork`).
SavedAnswers compareSavedAnswers(const NetworkWeights& inMemory, std::string_view fileText, NetworkKind kind,
                                 const VectorSet& training, Selection selection, DecimalSymbol decimal);

// The network of an sgm file in full precision: every value of layer k times
// gain k, as a 32-bit product.
NetworkWeights scaledNetwork(const NetworkWeights& network, const LayerGains& gains);

// The warning after a save that changed answers, in plain words; `file` is
// the saved file's name.
std::string savedPrecisionWarning(const SavedAnswers& answers, std::string_view file);

}  // namespace lumora
