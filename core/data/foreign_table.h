// Labelled vectors from other tools: CSV (comma, semicolon or tab separated,
// quoted fields, an optional header row), the sparse "label index:value"
// format, and whitespace tables.  Numbers are always written with "." and
// may carry exponents; labels are any text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

enum class TableFormat { Csv, Libsvm, Table };

struct TableReadOptions {
    TableFormat format = TableFormat::Csv;
    std::optional<int> labelColumn;  // 1-based; empty: the last (libsvm: always the first token)
    bool labelFirst = false;
    std::optional<bool> header;  // empty: a first row that is not all numbers is a header
    // Rows of exactly this many values have no label; rows of one more have
    // one.  Empty: every row has a label.
    std::optional<int> unlabelledDimension;
};

struct TableRow {
    std::vector<float> values;
    std::optional<std::string> label;
    int line = 0;  // 1-based line of the file
};

struct SkippedRow {
    int line = 0;
    std::string reason;  // "missing value", "wrong field count", ...
};

struct ForeignTable {
    std::vector<TableRow> rows;
    int dimension = 0;
    bool hadHeader = false;
    std::vector<std::string> featureNames;  // the header's names of the components, when it had one per component
    std::vector<std::string> header;        // the header's fields as they were, when it had one
    std::vector<SkippedRow> skipped;
    std::string error;  // not empty: the file could not be read at all; names the line (and field)

    bool ok() const { return error.empty(); }
};

// The format of a file named `name` whose first non-empty line is
// `firstLine`: its extension (.csv, .libsvm, .svm), else a "k:v" field
// makes it sparse, a comma, semicolon or tab CSV, anything else a table.
TableFormat guessTableFormat(std::string_view name, std::string_view firstLine);

// Reads every line of `file`.  A byte-order mark before the first line is
// skipped.  Rows take their field count from the header, or else from the
// most common count; rows of another count are skipped, each named.  A line
// longer than kMaxForeignLineLength, a value beyond single precision or a
// row of more than kMostForeignComponents components make the read fail.
ForeignTable readForeignTable(std::FILE* file, const TableReadOptions& options);

// A failed read's message with the file's name: "NAME, line 3: ..." when
// the error names its line, else "Could not read NAME: ...".
std::string tableReadFailure(std::string_view name, const ForeignTable& table);

inline constexpr std::size_t kMaxForeignLineLength = 16u << 20;
inline constexpr int kMostForeignComponents = 32767;

// A number as other tools write it: optional sign, digits with ".", an
// optional exponent.  A value that rounds to the largest single value
// (3.4028235e38) is that value; one beyond it is an overflow, and one too
// small for a normal single value reads as 0.
struct ForeignNumber {
    std::optional<float> value;
    bool overflow = false;  // a number, but beyond single precision
};
ForeignNumber readForeignNumber(std::string_view text);

// readForeignNumber's value: empty for no number and for an overflow.
std::optional<float> parseForeignNumber(std::string_view text);

// Labels as 1-vecs and 0-vecs: the rows in order, each with its output.
struct BinaryRows {
    std::vector<const TableRow*> rows;
    std::vector<bool> ones;
    std::string positive;                // the label that became 1
    std::vector<std::string> classes;    // every label, in order of first appearance
    std::string error;                   // not empty: a usage error (which label is 1?)
};

// `positive` names the label that becomes 1; without it "1" when there are
// at most two classes, or the only label other than 0 and -1 of two.  Two
// labels are the same class when they are the same text or the same number
// ("1", "1.0" and "1e0").
BinaryRows binaryLabels(const ForeignTable& table, const std::optional<std::string>& positive);

// Rows that repeat a vector: the same label is a copy (dropped, counted),
// different labels a conflict no network can meet (listed by line).
struct DuplicateReport {
    std::vector<std::size_t> kept;  // indices into BinaryRows::rows
    int dropped = 0;
    std::vector<std::pair<int, int>> conflicts;  // file lines of the two rows
};
DuplicateReport findDuplicates(const BinaryRows& rows);

}  // namespace lumora
