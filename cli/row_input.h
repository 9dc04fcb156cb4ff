// The input layer of lumora-cli: every command reads its rows here, from a
// vpo, CSV, sparse ("label index:value") or whitespace table file, or from
// standard input for "-".  The same options (--format, --label-column,
// --positive, --header) mean the same in every command.
//
// Unlike the window's readers, nothing here stops at a row limit, and every
// message names the file, the 1-based line and field, and what was expected.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/command_support.h"
#include "data/foreign_table.h"
#include "data/row_vectors.h"
#include "data/vector_set.h"
#include "weights/weight_reader.h"

namespace lumora::cli {

// Whether a command needs each row's label.
enum class LabelNeed {
    Required,  // every row has one (build, evaluate, cv, convert, scale fitting its parameters)
    Optional,  // a row of `dimension` fields has none, one of dimension + 1 has one (predict, scale --restore)
};

// What happens to a row that cannot be used (a missing value, a wrong field
// count, a value that is no number).
enum class BadRowPolicy {
    Skip,         // left out; a note names its line and why (training data)
    Fail,         // the read fails, naming the line and why
    KeepAsEmpty,  // kept in its place with `usable` false and zeros as values (predict --missing empty)
};

struct InputRequest {
    LabelNeed labels = LabelNeed::Required;
    std::optional<int> dimension;  // rows must have this many components (a network's, a parameter file's)
    BadRowPolicy badRows = BadRowPolicy::Skip;
};

// The rows of one input, in file order.
struct InputRows {
    int dimension = 0;
    std::vector<float> values;                       // size() x dimension, row after row
    std::vector<std::optional<std::string>> labels;  // each row's label text; none when it has none
    std::vector<int> lines;                          // each row's 1-based line in its file
    std::vector<bool> usable;                        // false only under BadRowPolicy::KeepAsEmpty
    std::vector<std::string> reasons;                // why a row is not usable (empty for usable rows)
    std::vector<std::string> featureNames;           // one per component when a header named them
    bool vpo = false;                                // read as a vpo file (labels are "1" and "0")
    std::optional<TableFormat> format;               // a foreign file's format
    std::vector<std::string> header;                 // a foreign file's header fields, when it had a header

    std::vector<std::string> notes;  // what was read and left out, for standard error (-q silences them)
    std::string failure;             // not empty: the input was rejected (exit 1)
    std::string usage;               // not empty: a usage error (exit 2)

    bool ok() const { return failure.empty() && usage.empty(); }
    std::size_t size() const { return lines.size(); }
    std::span<const float> row(std::size_t i) const {
        const auto n = static_cast<std::size_t>(dimension);
        return std::span(values).subspan(i * n, n);
    }
};

// Reads `path` ("-": standard input) as `request` asks.  When ok(), every
// row of the result is a row of the file (none beyond it), and at least one
// row is there.
InputRows readInputRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                        const InputRequest& request);

// Labels as 1 and 0.  `positive` names the label that becomes 1; without
// it "1" when there are at most two classes, or the only label other than
// 0 and -1 of two.  Labels are one class when they are the same text or the
// same number ("1", "1.0" and "1e0").
struct BinaryOutputs {
    std::vector<std::optional<std::int8_t>> outputs;  // per row; none for a row without a label
    std::string positive;                             // the label that became 1
    std::vector<std::string> classes;                 // every label, in order of first appearance
    std::string usage;                                // not empty: which label is 1 cannot be told
};
BinaryOutputs binaryOutputs(const InputRows& rows, const std::optional<std::string>& positive);

// Labelled rows as 1-vecs and 0-vecs, what build, cv, convert and scale
// take: a foreign file's exact duplicates are dropped and a vector with two
// labels is a failure that names both lines (a vpo file is taken as it is,
// as the window takes it).
struct RowInput {
    RowVectors rows;
    std::vector<int> lines;          // the file line of each row
    std::vector<std::string> featureNames;
    std::vector<std::string> notes;  // for standard error, unless -q
    std::string failure;             // not empty: the input was rejected (exit 1)
    std::string usage;               // not empty: a usage error (exit 2)
    std::string positive;            // the label that became 1
    int duplicatesDropped = 0;

    bool ok() const { return failure.empty() && usage.empty(); }
};
RowInput readLabelledRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols);

// Rows of `dimension` components, each with its output when it has a label
// (mapped to 1/0 as binaryOutputs does); rows that cannot be used fail.
RowInput readRowsOfDimension(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                             int dimension);

// The rows as the engine and the evaluation take them.  Their counts and
// row indices are 16-bit: more than 32767 rows, or components, are refused
// with that reason in `problem`.  Rows without an output are refused too.
std::optional<VectorSet> vectorSetOf(const RowVectors& rows, std::string& problem);

// A test set for an evaluation: every row labelled, of `dimension`
// components, mapped to 1/0 with --positive; a row that cannot be used
// fails the read (a skipped row would change the scores).
struct TestInput {
    RowVectors rows;                // every row, in file order, each with its output
    std::optional<VectorSet> set;   // readTestVectors only
    std::vector<int> lines;  // the file line of each row, in file order
    std::vector<std::string> notes;
    std::string failure;
    std::string usage;
    std::string positive;

    bool ok() const { return failure.empty() && usage.empty(); }
};
TestInput readTestRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols, int dimension);
// The same, with the rows as one set (refused past its 16-bit counts).
TestInput readTestVectors(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                          int dimension);

// A network file, or standard input for "-" (whose kind --pnn or --snn
// then names).
WeightFileLoad readNetworkInput(const std::filesystem::path& path, Symbols symbols);

// The usage error when more than one input is standard input; empty else.
std::string standardInputProblem(const std::vector<std::filesystem::path>& inputs);

// Whether `path` is read as a vpo file: --format vpo, its extension, or
// standard input without --format.
bool readsAsVpo(const std::filesystem::path& path, const InputChoice& choice);

// The notes of a read, printed unless -q.
void printNotes(const std::vector<std::string>& notes, const CommandRun& run);
inline void printNotes(const RowInput& input, const CommandRun& run) { printNotes(input.notes, run); }
inline void printNotes(const InputRows& input, const CommandRun& run) { printNotes(input.notes, run); }

}  // namespace lumora::cli
