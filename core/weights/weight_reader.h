// The reader of hvs and sgm files.  It finds the three layers by the number
// of values per line, not by the marker lines; the kind of the network comes
// from the command that opened the file, not from the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/number_format.h"
#include "weights/network_weights.h"

namespace lumora {

// Consecutive data lines with equally many values: an r x c matrix.
struct WeightBlock {
    int rows = 0;
    int cols = 0;
    std::vector<float> values;
};

struct WeightFileLoad {
    std::optional<NetworkWeights> network;  // empty on failure
    std::int16_t inputDimension = 0;        // values of the first data line minus 1
    std::string message;                    // the warning to show; empty for a silent failure
    std::string silentReason;               // why a silent failure failed: the system's reason
    // The silent failure was a lack of memory; nothing else changed.
    bool outOfMemory = false;

    bool loaded() const { return network.has_value(); }
};

// At most this many data lines are read; the rest of a file is ignored.
inline constexpr int kMaxWeightLines = 10001;

// Reads a network from `path` with the given symbols.  Only a regular file
// is opened.  A file that cannot be opened or read, or that changes size
// while it is read, fails silently with the system's reason in
// `silentReason`.
//
// A file with marker lines ("// Start layer k", "// End layer k") must mark
// all three layers in order, each layer one block between its own markers;
// otherwise it is "Inconsistent number of rows and columns in ...".  A file
// without markers is matched by its line lengths (SplitLayers).
WeightFileLoad ReadWeightFile(const std::filesystem::path& path, DecimalSymbol decimal, GroupingSymbol grouping);
// The same on a file that is already open; `path` is the name its messages give.
WeightFileLoad ReadWeightFile(std::FILE* file, const std::string& path, DecimalSymbol decimal,
                              GroupingSymbol grouping);

// Converts the non-empty fields of one data line and appends them as the
// block's new last row; the first line fixes the block's column count.
// False when a field is no 32-bit number.
bool ParseWeightRow(std::span<const std::string_view> fields, WeightBlock& block, DecimalSymbol decimal);

// Matches up to three blocks to the layers by the first fitting shape:
// A three blocks, one per layer; B layers 1 and 2 in block 1; C layers 2 and
// 3 in block 2; D all three in block 1.  A shape fits only when the file has
// exactly its blocks.  Empty when none fits.
std::optional<NetworkWeights> SplitLayers(std::span<const WeightBlock> blocks);

}  // namespace lumora
