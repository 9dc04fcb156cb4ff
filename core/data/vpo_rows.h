// vpo files read as rows for lumora-cli: the vpo line grammar without the
// window's row limit, and messages that name the file, the line and the
// field.  The window keeps its own readers (vpo_reader.h) and their texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/number_format.h"

namespace lumora {

struct VpoRowsRequest {
    // Rows must have this many components; empty: the first row's count.
    std::optional<int> dimension;
    // A row of exactly `dimension` fields has no output (needs `dimension`).
    bool outputOptional = false;
};

struct VpoRows {
    int dimension = 0;
    std::vector<float> values;                        // rows x dimension
    std::vector<std::optional<std::int8_t>> outputs;  // 1, 0, or none
    std::vector<int> lines;                           // 1-based file lines
    std::string error;  // not empty: the file was rejected; says where and why

    bool ok() const { return error.empty(); }
};

// Reads every data row of `file` from its current position; `name` is the
// file's name in messages.  An output is all digits of value 0 or 1 (as the
// training reader takes it).  Components are limited to 32767 per row.
VpoRows readVpoRows(std::FILE* file, const std::string& name, DecimalSymbol decimal, GroupingSymbol grouping,
                    const VpoRowsRequest& request);

}  // namespace lumora
