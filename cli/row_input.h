// The inputs of convert, predict, scale and cv: vpo files through the
// system's readers, and CSV, sparse and table files through the foreign
// reader, all as rows in file order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/command_support.h"
#include "data/row_vectors.h"

namespace lumora::cli {

struct RowInput {
    RowVectors rows;
    std::vector<int> lines;          // the file line of each row (empty when unknown)
    std::vector<std::string> notes;  // what was read and left out, for standard error
    std::string failure;             // not empty: the input was rejected (exit 1)
    std::string usage;               // not empty: a usage error (exit 2)
    bool rowsNotRead = false;
    // Foreign files only: what convert reports.
    std::string positive;
    int duplicatesDropped = 0;
};

// Whether `path` is read as a vpo file: its extension, or standard input
// without --format.
bool readsAsVpo(const std::filesystem::path& path, const InputChoice& choice);

// Every row with its designated output; a foreign file's labels become 1
// and 0, its exact duplicates are dropped, and a vector with two labels is
// a failure that names both lines.
RowInput readLabelledRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols);

// Rows of `dimension` components, each with or without an output (a row of
// one more field has one).
RowInput readRowsOfDimension(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                             int dimension);

// The notes of a read, printed unless -q.
void printNotes(const RowInput& input, const CommandRun& run);

}  // namespace lumora::cli
