/*
 * Turns the three weight matrices into the text of an hvs or sgm file and saves it. Both formats
 * take one path: the text of layers 1 to 3 is built whole in memory, and only then handed over to
 * replace the file. They differ only in the gains, which are all 1 for hvs. The public width
 * functions measure with the same helper as the writer, so their result matches the columns of the
 * file.
 */
#include "weights/weight_writer.h"

#include <algorithm>
#include <new>

#include "common/number_text.h"

namespace lumora {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kMinFieldWidth = 6;

// Gain 1 leaves every value as it is, so the hvs file is the sgm file of
// unit gains.
constexpr LayerGains kUnitGains{1.0f, 1.0f, 1.0f};

float scaledValue(float gain, float value) { return gain * value; }

// Formats each value once just to measure it, so a single long value widens the whole layer:
// 123.4567 takes 8 characters, and 0.5000 then gets two spaces of padding.
std::int16_t layerFieldWidth(const LayerMatrix& layer, float gain, DecimalSymbol decimal) {
    std::size_t width = kMinFieldWidth;
    std::string text;
    for (const float value : layer.values) {
        text.clear();
        appendFixed4(text, scaledValue(gain, value), decimal);
        width = std::max(width, text.size());
    }
    return static_cast<std::int16_t>(width);
}

void appendLayer(std::string& out, const LayerMatrix& layer, int k, float gain, DecimalSymbol decimal) {
    const auto width = static_cast<std::size_t>(layerFieldWidth(layer, gain, decimal));
    const std::string number = std::to_string(k);
    out += "// Start layer " + number;
    out += kCrLf;
    std::string text;
    for (int i = 0; i < layer.rows; ++i) {
        const auto row = layer.row(i);
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (j > 0) out += ' ';
            text.clear();
            appendFixed4(text, scaledValue(gain, row[j]), decimal);
            // Padding comes before the text, so the columns align on the right. The min keeps the
            // unsigned difference from wrapping around if a text were longer than the width.
            out.append(width - std::min(width, text.size()), ' ');
            out += text;
        }
        out += kCrLf;
    }
    out += "// End layer " + number;
    out += kCrLf;
}

std::string weightFileText(const NetworkWeights& network, const LayerGains& gains, DecimalSymbol decimal) {
    std::string out;
    for (int k = 1; k <= kLayerCount; ++k) appendLayer(out, network.layer(k), k, gains.forLayer(k), decimal);
    return out;
}

WriteOutcome saveText(const std::filesystem::path& path, const NetworkWeights& network, const LayerGains& gains,
                      DecimalSymbol decimal) {
    // Building the text can run out of memory before replaceFileContents is even called; the
    // caller then gets a failed outcome instead of an exception.
    try {
        return replaceFileContents(path, weightFileText(network, gains, decimal));
    } catch (const std::bad_alloc&) {
        return {false, "not enough memory", true};
    }
}

}  // namespace

std::int16_t CalcularMaxLenGrid(const NetworkWeights& network, int k, DecimalSymbol decimal) {
    return layerFieldWidth(network.layer(k), 1.0f, decimal);
}

std::int16_t CalcularMaxLenModifGrid(const NetworkWeights& network, const LayerGains& gains, int k,
                                     DecimalSymbol decimal) {
    return layerFieldWidth(network.layer(k), gains.forLayer(k), decimal);
}

std::string hvsFileText(const NetworkWeights& network, DecimalSymbol decimal) {
    return weightFileText(network, kUnitGains, decimal);
}

std::string sgmFileText(const NetworkWeights& network, const LayerGains& gains, DecimalSymbol decimal) {
    return weightFileText(network, gains, decimal);
}

WriteOutcome GuardarArchivoMatrices(const std::filesystem::path& path, const NetworkWeights& network,
                                    DecimalSymbol decimal) {
    return saveText(path, network, kUnitGains, decimal);
}

WriteOutcome GuardarArchivoMatricesModif(const std::filesystem::path& path, const NetworkWeights& network,
                                         const LayerGains& gains, DecimalSymbol decimal) {
    return saveText(path, network, gains, decimal);
}

}  // namespace lumora
