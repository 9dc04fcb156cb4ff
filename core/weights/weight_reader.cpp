#include "weights/weight_reader.h"

#include <array>
#include <limits>
#include <tuple>
#include <utility>
#include <new>

#include "common/number_text.h"
#include "common/path_text.h"
#include "common/trim_text.h"
#include "data/line_source.h"
#include "data/vpo_lines.h"

namespace lumora {
namespace {

constexpr int kMaxBlocks = 3;
constexpr int kMaxColumns = std::numeric_limits<std::int16_t>::max();

WeightFileLoad warning(std::string text) {
    WeightFileLoad load;
    load.message = std::move(text);
    return load;
}

WeightFileLoad silentFailure(std::string reason) {
    WeightFileLoad load;
    load.silentReason = std::move(reason);
    return load;
}

// A block the file does not have counts as one line of one value.
struct BlockSize {
    int r = 1;
    int c = 1;
};

BlockSize sizeOf(std::span<const WeightBlock> blocks, std::size_t b) {
    if (b >= blocks.size()) return {};
    return {blocks[b].rows, blocks[b].cols};
}

// `count` lines of `block` from line `first` on, as a layer matrix.
LayerMatrix takeLines(const WeightBlock& block, int first, int count) {
    LayerMatrix layer;
    layer.rows = static_cast<std::int16_t>(count);
    layer.cols = static_cast<std::int16_t>(block.cols);
    const auto begin = block.values.begin() + static_cast<std::ptrdiff_t>(first) * block.cols;
    layer.values.assign(begin, begin + static_cast<std::ptrdiff_t>(count) * block.cols);
    return layer;
}

NetworkWeights threeLayers(LayerMatrix first, LayerMatrix second, LayerMatrix third) {
    NetworkWeights network;
    network.layers = {std::move(first), std::move(second), std::move(third)};
    return network;
}

// A "// Start layer k" or "// End layer k" line as the writers write it.
struct Marker {
    bool start = false;
    int layer = 0;  // 0 for a layer number out of range
};

std::optional<Marker> markerOf(std::string_view line) {
    for (const auto& [prefix, start] :
         {std::pair<std::string_view, bool>{"// Start layer ", true}, {"// End layer ", false}}) {
        if (!line.starts_with(prefix)) continue;
        const std::string_view number = line.substr(prefix.size());
        if (!IsDigitString(number)) return std::nullopt;
        const bool inRange = number.size() == 1 && number[0] >= '1' && number[0] <= '3';
        return Marker{start, inRange ? number[0] - '0' : 0};
    }
    return std::nullopt;
}

// The marker lines of a file.  A file that has any of them must start and
// end layers 1, 2 and 3 in this order, with every data line inside its
// layer's markers and each layer one block: a file cut short, or with lines
// added around its layers, then fails instead of passing as another network.
class MarkerLayers {
public:
    bool any() const { return any_; }

    void onMarker(const Marker& marker) {
        any_ = true;
        const bool expectedStart = next_ % 2 == 0;
        const int expectedLayer = next_ / 2 + 1;
        if (next_ >= 2 * kMaxBlocks || marker.start != expectedStart || marker.layer != expectedLayer) {
            broken_ = true;
            return;
        }
        ++next_;
    }

    // A data line just appended as the last row of `source`.
    void onDataLine(const WeightBlock& source) {
        const bool insideLayer = next_ % 2 == 1;
        if (!insideLayer) {
            broken_ = true;
            return;
        }
        WeightBlock& layer = layers_[static_cast<std::size_t>(next_ / 2)];
        if (layer.rows > 0 && layer.cols != source.cols) {
            broken_ = true;
            return;
        }
        const auto rowStart = source.values.end() - source.cols;
        layer.values.insert(layer.values.end(), rowStart, source.values.end());
        layer.cols = source.cols;
        ++layer.rows;
    }

    // The three layers, when the markers were complete and in order.
    std::optional<std::span<const WeightBlock>> layers() const {
        if (broken_ || next_ != 2 * kMaxBlocks) return std::nullopt;
        return std::span<const WeightBlock>(layers_);
    }

private:
    bool any_ = false;
    bool broken_ = false;
    int next_ = 0;  // index of the next expected marker: start 1, end 1, start 2, ...
    std::array<WeightBlock, kMaxBlocks> layers_;
};

// Three marked layers as a network: the layer shapes must chain.
std::optional<NetworkWeights> markedNetwork(std::span<const WeightBlock> layers) {
    const auto& [first, second, third] = std::tie(layers[0], layers[1], layers[2]);
    if (first.rows < 1 || first.cols < 2 || second.rows < 1 || second.cols != first.rows + 1 || third.rows != 1 ||
        third.cols != second.rows + 1)
        return std::nullopt;
    return SplitLayers(layers);
}

WeightFileLoad readLines(LineSource& lines, const std::string& path, DecimalSymbol decimal,
                         GroupingSymbol grouping) {
    const std::string inconsistent = "Inconsistent number of rows and columns in " + path + " file. Check file.";
    std::vector<WeightBlock> blocks;
    MarkerLayers markers;
    std::string line;
    std::size_t previousCount = 0;
    int dataLines = 0;
    while (dataLines < kMaxWeightLines && lines.next(line)) {
        if (const auto marker = markerOf(trimSpaces(line, " \t"))) markers.onMarker(*marker);
        StripComment(line);
        if (line.empty()) continue;
        const auto fields = splitFields(line);
        if (fields.size() == 1) return warning("Check file format");

        std::size_t count = 0;
        for (const auto field : fields) {
            if (field.empty()) continue;
            if (!IsComponentToken(field, decimal, grouping)) return warning("Check file format.");
            ++count;
        }
        if (blocks.empty() || count != previousCount) {
            if (blocks.size() == kMaxBlocks) return warning("Only three layers allowed in NN file. Check file.");
            blocks.emplace_back();
        }
        previousCount = count;
        if (!ParseWeightRow(fields, blocks.back(), decimal))
            return warning("Only numeric characters allowed outside comments. Check file " + path);
        markers.onDataLine(blocks.back());
        ++dataLines;
    }
    if (lines.failed()) return silentFailure(lines.errorDescription());
    if (lines.lineTooLong()) return warning("Check file format.");

    std::optional<NetworkWeights> network;
    if (markers.any()) {
        if (const auto layers = markers.layers()) network = markedNetwork(*layers);
    } else {
        network = SplitLayers(blocks);
    }
    if (!network) return warning(inconsistent);
    WeightFileLoad load;
    load.inputDimension = network->inputDimension();
    load.network = std::move(network);
    return load;
}

}  // namespace

bool ParseWeightRow(std::span<const std::string_view> fields, WeightBlock& block, DecimalSymbol decimal) {
    const std::size_t start = block.values.size();
    for (const auto field : fields) {
        if (field.empty()) continue;
        const auto value = parseComponent(field, decimal);
        if (!value) {
            block.values.resize(start);
            return false;
        }
        block.values.push_back(*value);
    }
    const int count = static_cast<int>(block.values.size() - start);
    if (block.rows == 0) block.cols = count;
    ++block.rows;
    return true;
}

std::optional<NetworkWeights> SplitLayers(std::span<const WeightBlock> blocks) {
    if (blocks.empty() || blocks.size() > kMaxBlocks) return std::nullopt;
    for (const auto& block : blocks)
        if (block.cols > kMaxColumns) return std::nullopt;  // beyond a layer's 16-bit column count
    const auto [r1, c1] = sizeOf(blocks, 0);
    const auto [r2, c2] = sizeOf(blocks, 1);
    const auto [r3, c3] = sizeOf(blocks, 2);

    // Each shape uses every block it is matched with: a file with lines
    // beyond them (a second output line, junk after the network) is no
    // network of that shape.
    const std::size_t count = blocks.size();
    // A: three line lengths, one block per layer.
    if (count == 3 && c3 == r2 + 1 && r3 == 1 && c2 == r1 + 1 && c1 >= 2 && c2 >= 2 && c3 >= 2)
        return threeLayers(takeLines(blocks[0], 0, r1), takeLines(blocks[1], 0, r2), takeLines(blocks[2], 0, 1));
    // B: as many inputs as first-layer neurons.
    if (count == 2 && r1 == (c1 - 1) + (c2 - 1) && r2 == 1 && c1 >= 2 && c2 >= 2)
        return threeLayers(takeLines(blocks[0], 0, c1 - 1), takeLines(blocks[0], c1 - 1, c2 - 1),
                           takeLines(blocks[1], 0, 1));
    // C: as many first-layer as second-layer neurons.
    if (count == 2 && c2 == r1 + 1 && r2 == c2 && c1 >= 2 && c2 >= 2)
        return threeLayers(takeLines(blocks[0], 0, r1), takeLines(blocks[1], 0, c2 - 1),
                           takeLines(blocks[1], c2 - 1, 1));
    // D: all three widths agree.
    if (count == 1 && r1 == 2 * (c1 - 1) + 1 && c1 >= 2)
        return threeLayers(takeLines(blocks[0], 0, c1 - 1), takeLines(blocks[0], c1 - 1, c1 - 1),
                           takeLines(blocks[0], 2 * (c1 - 1), 1));
    return std::nullopt;
}

WeightFileLoad ReadWeightFile(const std::filesystem::path& path, DecimalSymbol decimal, GroupingSymbol grouping) {
    return readFileAt(
        path, [&](std::FILE* file) { return ReadWeightFile(file, pathText(path), decimal, grouping); },
        [](const std::string& error) { return silentFailure(error); });
}

WeightFileLoad ReadWeightFile(std::FILE* file, const std::string& path, DecimalSymbol decimal,
                              GroupingSymbol grouping) {
    return readFileLines(
        file, [&](LineSource& lines) { return readLines(lines, path, decimal, grouping); },
        [] {
            WeightFileLoad load = silentFailure("not enough memory");
            load.outOfMemory = true;
            return load;
        });
}

}  // namespace lumora
