// The hvs and sgm weight files: the three layers as text, one neuron per
// line, between "// Start layer k" and "// End layer k" marker lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/number_format.h"
#include "common/replace_file.h"
#include "weights/layer_gains.h"
#include "weights/network_weights.h"

namespace lumora {

// The field width of layer k (1 to 3) in an hvs file: the longest "0.0000"
// text of its values, at least 6.
std::int16_t CalcularMaxLenGrid(const NetworkWeights& network, int k, DecimalSymbol decimal);

// The same for an sgm file, over the values scaled by the layer's gain.
std::int16_t CalcularMaxLenModifGrid(const NetworkWeights& network, const LayerGains& gains, int k,
                                     DecimalSymbol decimal);

// The whole text of the hvs file of `network`; every line ends with CR LF.
std::string hvsFileText(const NetworkWeights& network, DecimalSymbol decimal);

// The whole text of the sgm file: as hvs, each value of layer k multiplied by
// gain k (a 32-bit product).
std::string sgmFileText(const NetworkWeights& network, const LayerGains& gains, DecimalSymbol decimal);

// Write the files.  An existing file is replaced only once the new one is
// complete; a failed save leaves it as it was.
WriteOutcome GuardarArchivoMatrices(const std::filesystem::path& path, const NetworkWeights& network,
                                    DecimalSymbol decimal);
WriteOutcome GuardarArchivoMatricesModif(const std::filesystem::path& path, const NetworkWeights& network,
                                         const LayerGains& gains, DecimalSymbol decimal);

}  // namespace lumora
