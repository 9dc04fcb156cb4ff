/*
 * Turns a text file of numbers into the three layer matrices of a network. Lines are stripped of
 * comments and gathered into blocks, a new one starting wherever the number of values per line
 * changes. Neighbouring layers of equal width therefore land in one block, and the split
 * afterwards finds their borders from the row and column counts alone. Problems with the content
 * come back as a message, while failures to open or read the file or to get memory come back as a
 * silent reason.
 */
#include "weights/weight_reader.h"

#include <limits>
#include <new>

#include "common/number_text.h"
#include "data/line_source.h"
#include "data/vpo_lines.h"

namespace lumora {
namespace {

constexpr int kMaxBlocks = 3;
constexpr int kMaxColumns = std::numeric_limits<std::int16_t>::max();

// The UTF-8 bytes are copied one by one, since `u8string()` gives a string of another character
// type in C++20.
std::string pathText(const std::filesystem::path& path) {
    const auto utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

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
    // A width of 1 keeps a missing block from meeting a case that asks for at least 2 columns.
    int r = 1;
    int c = 1;
};

BlockSize sizeOf(std::span<const WeightBlock> blocks, std::size_t b) {
    if (b >= blocks.size()) return {};
    return {blocks[b].rows, blocks[b].cols};
}

// `count` lines of `block` from line `first` on, as a layer matrix.
LayerMatrix takeLines(const WeightBlock& block, int first, int count) {
    // Values lie line after line, so line `first` starts at `first * cols`. The caller must keep
    // `first + count` within the block's rows.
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

WeightFileLoad readLines(LineSource& lines, const std::string& path, DecimalSymbol decimal,
                         GroupingSymbol grouping) {
    std::vector<WeightBlock> blocks;
    std::string line;
    std::size_t previousCount = 0;
    int dataLines = 0;
    while (dataLines < kMaxWeightLines && lines.next(line)) {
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
        // Widths 3, 3, 4, 5 make three blocks; a further change of width, even back to 3, would
        // need a fourth and is refused.
        if (blocks.empty() || count != previousCount) {
            if (blocks.size() == kMaxBlocks) return warning("Only three layers allowed in NN file. Check file.");
            blocks.emplace_back();
        }
        previousCount = count;
        if (!ParseWeightRow(fields, blocks.back(), decimal))
            return warning("Only numeric characters allowed outside comments. Check file " + path);
        ++dataLines;
    }
    // A read error also ends the loop above, so it is checked before the blocks count as a whole
    // file.
    if (lines.failed()) return silentFailure(lines.errorDescription());

    auto network = SplitLayers(blocks);
    if (!network) return warning("Inconsistent number of rows and columns in " + path + " file. Check file.");
    WeightFileLoad load;
    load.inputDimension = network->inputDimension();
    load.network = std::move(network);
    return load;
}

}  // namespace

// The row's width is not compared with the block's, so the caller must start a new block when it
// changes. A bad field takes back the values already added from its row, leaving the block as it
// was.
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
    // A layer's lines hold one value more than the layer before has neurons, which ties the counts
    // together. Examples as rows x columns: A is 5x3, 4x6, 1x5; B is 5x3, 1x4, where the first
    // block splits into 2 and 3 lines; C is 3x3, 4x4, whose last line is the third layer; D is 5x3
    // alone, split into 2, 2 and 1.
    const auto [r1, c1] = sizeOf(blocks, 0);
    const auto [r2, c2] = sizeOf(blocks, 1);
    const auto [r3, c3] = sizeOf(blocks, 2);

    // A: three line lengths, one block per layer.
    if (c3 == r2 + 1 && r3 == 1 && c2 == r1 + 1 && c1 >= 2 && c2 >= 2 && c3 >= 2)
        return threeLayers(takeLines(blocks[0], 0, r1), takeLines(blocks[1], 0, r2), takeLines(blocks[2], 0, 1));
    // B: as many inputs as first-layer neurons.
    if (r1 == (c1 - 1) + (c2 - 1) && r2 == 1 && c1 >= 2 && c2 >= 2)
        return threeLayers(takeLines(blocks[0], 0, c1 - 1), takeLines(blocks[0], c1 - 1, c2 - 1),
                           takeLines(blocks[1], 0, 1));
    // C: as many first-layer as second-layer neurons.
    if (c2 == r1 + 1 && r2 == c2 && c1 >= 2 && c2 >= 2)
        return threeLayers(takeLines(blocks[0], 0, r1), takeLines(blocks[1], 0, c2 - 1),
                           takeLines(blocks[1], c2 - 1, 1));
    // D: all three widths agree.
    if (r1 == 2 * (c1 - 1) + 1 && c1 >= 2)
        return threeLayers(takeLines(blocks[0], 0, c1 - 1), takeLines(blocks[0], c1 - 1, c1 - 1),
                           takeLines(blocks[0], 2 * (c1 - 1), 1));
    return std::nullopt;
}

WeightFileLoad ReadWeightFile(const std::filesystem::path& path, DecimalSymbol decimal, GroupingSymbol grouping) {
    std::string error;
    const auto file = openForReading(path, error);
    if (!file) return silentFailure(error);
    // `file` stays open until this call returns; the path goes along for the message texts.
    return ReadWeightFile(file.get(), pathText(path), decimal, grouping);
}

WeightFileLoad ReadWeightFile(std::FILE* file, const std::string& path, DecimalSymbol decimal,
                              GroupingSymbol grouping) {
    try {
        LineSource lines(file);
        return readLines(lines, path, decimal, grouping);
    } catch (const std::bad_alloc&) {
        return silentFailure("not enough memory");
    }
}

}  // namespace lumora
