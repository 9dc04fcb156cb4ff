// The readers of vpo files: the training set and the test set.  They return
// the new set or the messages to show, in order; the window only shows them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "data/vector_set.h"

namespace lumora {

struct ReaderMessage {
    std::string text;
    bool warning = true;
};

struct VectorSetLoad {
    std::optional<VectorSet> set;          // the new set; empty on failure
    std::vector<ReaderMessage> messages;   // what to show on failure, in order
    // After a successful load: the file holds data rows after the first
    // kMaxDataRows, which were not read.  The set is complete as far as it
    // goes; callers tell the user that the rest of the file was left out.
    bool rowsNotRead = false;
    // The failure was a lack of memory (`messages` holds kNotEnoughMemoryToRead);
    // nothing else changed.
    bool outOfMemory = false;

    bool loaded() const { return set.has_value(); }
};

// At most this many data rows are read; the rest of a file is ignored (and
// reported through VectorSetLoad::rowsNotRead).
inline constexpr int kMaxDataRows = 10001;

inline constexpr char kNotEnoughMemoryToRead[] = "Not enough memory to read this file.";

// Reads a training set: outputs 0 or 1 (leading zeros allowed), all rows of
// one dimension of at least 2, at least one 1-vec and one 0-vec.
//
// Both readers open only regular files (the FILE* forms also take standard
// input); a file that cannot be opened or read, or that changes size while
// it is read, gives the open-failure message with the system's reason.  A
// line longer than kMaxLineLength is a format error.
VectorSetLoad readTrainingSet(const std::filesystem::path& path, DecimalSymbol decimal, GroupingSymbol grouping);

// Reads a test set for a network of `inputDimension` inputs: outputs exactly
// "1" or "0", at least one vector of any kind.
VectorSetLoad readTestSet(const std::filesystem::path& path, DecimalSymbol decimal, GroupingSymbol grouping,
                          std::int16_t inputDimension);

// The same readers on a file that is already open, read from its current
// position; `path` is the name the training reader's messages give.
VectorSetLoad readTrainingSet(std::FILE* file, const std::string& path, DecimalSymbol decimal,
                              GroupingSymbol grouping);
VectorSetLoad readTestSet(std::FILE* file, DecimalSymbol decimal, GroupingSymbol grouping,
                          std::int16_t inputDimension);

}  // namespace lumora
