/*
 * Turns a file or standard input into rows of floats with labels, line numbers and notes, and on
 * request into 1/0 outputs and a vector set. readInputRows opens the source, picks the vpo or the
 * foreign reader and checks what came back. The readers for labelled rows, rows of a given
 * dimension and test rows call it with different requests and then map the labels through
 * binaryOutputs. Refusals travel as text in `failure` or `usage`, so a caller must look at ok()
 * before it uses the rows. The per-row vectors of a result run in parallel and share one index.
 */
#include "cli/row_input.h"

#include <algorithm>
#include <limits>
#include <map>
#include <new>

#include "data/foreign_table.h"
#include "data/line_source.h"
#include "data/vpo_rows.h"

namespace lumora::cli {
namespace {

// The file or standard input, open for reading.
struct OpenInput {
    // Stays empty for standard input, which is borrowed and not ours to close.
    FileHandle owned;
    // The stream to read from in both cases; null means that opening failed and `error` says why.
    std::FILE* file = nullptr;
    std::string error;
};

// The result must stay alive while the stream is read, because `owned` holds the handle behind
// `file`.
OpenInput openInput(const std::filesystem::path& path) {
    OpenInput input;
    if (isStandardStream(path)) {
        input.file = stdin;
        return input;
    }
    input.owned = openForReading(path, input.error);
    input.file = input.owned.get();
    // openForReading left the bare reason in `error`; here it gets the path in front.
    if (!input.file) input.error = "Could not open " + pathText(path) + ": " + input.error;
    return input;
}

std::string inputName(const std::filesystem::path& path) {
    return isStandardStream(path) ? std::string("standard input") : pathText(path);
}

// The format of a file without --format, from its extension and first line
// (standard input without --format is read as vpo, so it is never guessed).
TableFormat formatOf(const std::filesystem::path& path, const InputChoice& choice, std::FILE* file) {
    // An explicit format is settled before anything is read. Standard input gets here only with
    // one, so the look ahead and the seek back below are not tried on it.
    if (choice.format == InputFormat::Csv) return TableFormat::Csv;
    if (choice.format == InputFormat::Libsvm) return TableFormat::Libsvm;
    if (choice.format == InputFormat::Table) return TableFormat::Table;
    // The first non-empty line tells; the file is read again from its start.
    std::string first;
    // One fgets call takes at most 4095 characters, so of a longer first line the guess sees the
    // beginning.
    char buffer[4096];
    // ftell gives -1 where the position cannot be told; the seek back is then left out.
    const long start = std::ftell(file);
    while (first.find_first_not_of(" \t\r\n") == std::string::npos && std::fgets(buffer, sizeof buffer, file)) first = buffer;
    // The table reader goes on with this same stream. Without the seek, the lines read for the
    // guess would be missing from its rows.
    if (start >= 0) std::fseek(file, start, SEEK_SET);
    // A UTF-8 byte order mark would otherwise count as part of the first field. It is removed from
    // this copy alone, not from what the table reader sees.
    if (first.starts_with("\xEF\xBB\xBF")) first.erase(0, 3);
    return guessTableFormat(pathText(path), first);
}

// unlabelledDimension is left at its default here, because it depends on the request; fromForeign
// sets it.
TableReadOptions readOptions(const InputChoice& choice, TableFormat format) {
    TableReadOptions options;
    options.format = format;
    options.labelColumn = choice.labelColumn;
    options.labelFirst = choice.labelFirst;
    options.header = choice.header;
    return options;
}

// "1 row", "2 rows".
std::string countOf(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string skippedText(const std::vector<SkippedRow>& skipped) {
    std::string text = "skipped " + countOf(skipped.size(), "row") + ":";
    const std::size_t shown = std::min<std::size_t>(skipped.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i ? ", line " : " line ") + std::to_string(skipped[i].line) + " " + skipped[i].reason;
    if (shown < skipped.size()) text += ", ...";
    return text;
}

// The bad row policy plays no part here: an error of the vpo reader rejects the whole input, and
// the rows that do come back are all marked usable.
InputRows fromVpo(std::FILE* file, const std::filesystem::path& path, Symbols symbols, const InputRequest& request) {
    InputRows input;
    input.vpo = true;
    VpoRowsRequest vpoRequest;
    vpoRequest.dimension = request.dimension;
    // A row may lack its output only when the dimension is known. Without it, the last value of a
    // row could not be told from an output.
    vpoRequest.outputOptional = request.labels == LabelNeed::Optional && request.dimension.has_value();
    VpoRows rows = readVpoRows(file, inputName(path), symbols.decimal, symbols.grouping, vpoRequest);
    if (!rows.ok()) {
        input.failure = rows.error;
        return input;
    }
    input.dimension = rows.dimension;
    input.values = std::move(rows.values);
    input.lines = std::move(rows.lines);
    // The numeric outputs become label texts, so that the later steps handle vpo and foreign rows
    // alike.
    for (const auto output : rows.outputs)
        input.labels.push_back(output ? std::optional<std::string>(*output ? "1" : "0") : std::nullopt);
    input.usable.assign(input.lines.size(), true);
    input.reasons.assign(input.lines.size(), {});
    return input;
}

InputRows fromForeign(std::FILE* file, const std::filesystem::path& path, const InputChoice& choice,
                      const InputRequest& request) {
    InputRows input;
    auto options = readOptions(choice, formatOf(path, choice, file));
    // Under Optional the reader is told the width of an unlabelled row, so with dimension 3 a row
    // of three fields has no label. Under Required the width is compared further down instead.
    if (request.labels == LabelNeed::Optional) options.unlabelledDimension = request.dimension;
    ForeignTable table = readForeignTable(file, options);
    const std::string name = inputName(path);
    if (!table.ok()) {
        input.failure = tableReadFailure(name, table);
        return input;
    }
    // Skipped rows count as read, so the first note gives the number of data rows found and a
    // later one how many of them were left out.
    const std::size_t total = table.rows.size() + table.skipped.size();
    input.notes.push_back("read " + countOf(total, "row") + " from " + name +
                          (table.hadHeader ? " after its header" : ""));
    // The table's own dimension is compared with the requested one before any row is copied. A
    // table without usable rows passes by, as it has no width worth comparing; the checks on
    // skipped and missing rows deal with it.
    if (request.labels == LabelNeed::Required && request.dimension && !table.rows.empty() &&
        table.dimension != *request.dimension) {
        input.failure = name + " holds rows of " + std::to_string(table.dimension) + " components, not " +
                        std::to_string(*request.dimension);
        return input;
    }
    if (!table.skipped.empty()) {
        if (request.badRows == BadRowPolicy::Fail) {
            const auto& first = table.skipped.front();
            input.failure = name + ", line " + std::to_string(first.line) + ": " + first.reason +
                            (table.skipped.size() > 1 ? " (and " + countOf(table.skipped.size() - 1, "more row") +
                                                            " that cannot be used)"
                                                      : std::string());
            return input;
        }
        if (request.badRows == BadRowPolicy::Skip) input.notes.push_back(skippedText(table.skipped));
        if (request.badRows == BadRowPolicy::KeepAsEmpty) {
            auto text = skippedText(table.skipped);
            // Turns "skipped 2 rows: ..." into "left empty 2 rows: ...", since these rows stay in
            // the result.
            text.replace(0, std::string("skipped").size(), "left empty");
            input.notes.push_back(text);
        }
    }
    input.dimension = table.dimension;
    input.featureNames = std::move(table.featureNames);
    input.format = options.format;
    input.header = std::move(table.header);
    const auto n = static_cast<std::size_t>(table.dimension);
    // Appends to all the per-row vectors at once, which keeps them the same length. An unusable
    // row still adds n zeros, because row(i) finds its values at i * n and the rows after it would
    // shift otherwise.
    const auto addRow = [&](TableRow&& row, bool usable, std::string reason) {
        if (usable) input.values.insert(input.values.end(), row.values.begin(), row.values.end());
        else input.values.insert(input.values.end(), n, 0.0f);
        input.labels.push_back(std::move(row.label));
        input.lines.push_back(row.line);
        input.usable.push_back(usable);
        input.reasons.push_back(std::move(reason));
    };
    if (request.badRows == BadRowPolicy::KeepAsEmpty) {
        // Rows and skipped rows back in file order.
        std::size_t s = 0;
        for (auto& row : table.rows) {
            for (; s < table.skipped.size() && table.skipped[s].line < row.line; ++s)
                addRow(TableRow{{}, std::nullopt, table.skipped[s].line}, false, table.skipped[s].reason);
            addRow(std::move(row), true, {});
        }
        for (; s < table.skipped.size(); ++s)
            addRow(TableRow{{}, std::nullopt, table.skipped[s].line}, false, table.skipped[s].reason);
    } else {
        // Under Skip the bad rows are in the notes by now, and under Fail the function has
        // returned if there were any.
        for (auto& row : table.rows) addRow(std::move(row), true, {});
    }
    // none_of is true for an empty list as well, so this catches both a file whose rows were all
    // skipped and one whose rows were all kept as empty. A file with neither rows nor skipped rows
    // goes on to the "holds no data rows" check in readInputRows.
    if (std::none_of(input.usable.begin(), input.usable.end(), [](bool u) { return u; }) && !table.skipped.empty()) {
        input.failure = "No row of " + name + " can be used: " + skippedText(table.skipped);
        return input;
    }
    return input;
}

std::string noRowsText(const std::filesystem::path& path) { return inputName(path) + " holds no data rows"; }

}  // namespace

// An explicit format wins over the extension: a .vpo file with --format csv goes to the foreign
// reader.
bool readsAsVpo(const std::filesystem::path& path, const InputChoice& choice) {
    if (choice.format == InputFormat::Vpo) return true;
    if (choice.format != InputFormat::Guess) return false;
    if (isStandardStream(path)) return true;
    auto extension = path.extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char outside ASCII can have.
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".vpo";
}

InputRows readInputRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                        const InputRequest& request) {
    // There is no row limit, so a large input can exhaust memory while it is read or copied. The
    // handler starts from a fresh result, and the partly filled one is gone by then.
    try {
        auto opened = openInput(path);
        if (!opened.file) {
            InputRows input;
            input.failure = opened.error;
            return input;
        }
        InputRows input = readsAsVpo(path, choice) ? fromVpo(opened.file, path, symbols, request)
                                                   : fromForeign(opened.file, path, choice, request);
        // Standard input has no extension to tell its format: say how to
        // give it when the vpo reading failed.
        if (choice.format == InputFormat::Guess && isStandardStream(path)) {
            // A reference, so that the hint is added to whichever text holds the refusal. When
            // both are empty it refers to the empty `usage` and nothing is added.
            std::string& problem = !input.failure.empty() ? input.failure : input.usage;
            if (!problem.empty())
                problem += "\nStandard input is read as a vpo file; give --format csv, libsvm or table for "
                           "other rows.";
        }
        // The order matters: setting `failure` makes ok() false, so an empty input is reported as
        // such and skips the label check.
        if (input.ok() && input.lines.empty()) input.failure = noRowsText(path);
        // A row kept as empty has no label, so a request for Required labels with KeepAsEmpty
        // fails here as soon as one row is bad.
        if (input.ok() && request.labels == LabelNeed::Required &&
            std::any_of(input.labels.begin(), input.labels.end(), [](const auto& l) { return !l; }))
            input.failure = inputName(path) + ": every row needs its label";
        return input;
    } catch (const std::bad_alloc&) {
        InputRows input;
        input.failure = std::string(kOutOfMemory);
        return input;
    }
}

BinaryOutputs binaryOutputs(const InputRows& rows, const std::optional<std::string>& positive) {
    // The foreign reader's rule, on a table of the labelled rows.
    ForeignTable table;
    // at[k] is the index in `rows` of the k-th labelled row. With labels on rows 0 and 2 it is {0,
    // 2}, and the second result goes to outputs[2].
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows.labels[i]) continue;
        table.rows.push_back({{}, rows.labels[i], rows.lines[i]});
        at.push_back(i);
    }
    BinaryOutputs result;
    // Rows without a label keep this empty output. If no row has a label, the result is returned
    // like this, with `positive` empty and no usage error.
    result.outputs.assign(rows.size(), std::nullopt);
    if (table.rows.empty()) return result;
    // A vpo file's outputs are 1 and 0 already, also in a file of one kind.
    if (rows.vpo && !positive) {
        // binaryLabels is passed by here, so a file holding nothing but 0 outputs is accepted: its
        // classes are {"0"}, `positive` is still "1" and each output is 0.
        result.positive = "1";
        for (std::size_t k = 0; k < at.size(); ++k) {
            const auto& label = *rows.labels[at[k]];
            if (std::find(result.classes.begin(), result.classes.end(), label) == result.classes.end())
                result.classes.push_back(label);
            result.outputs[at[k]] = static_cast<std::int8_t>(label == "1");
        }
        return result;
    }
    // `ones` has one entry per row of `table`, in the same order, and is spread back over the full
    // rows through `at`.
    const BinaryRows binary = binaryLabels(table, positive);
    result.classes = binary.classes;
    if (!binary.error.empty()) {
        result.usage = binary.error;
        return result;
    }
    result.positive = binary.positive;
    for (std::size_t k = 0; k < at.size(); ++k) result.outputs[at[k]] = static_cast<std::int8_t>(binary.ones[k]);
    return result;
}

namespace {

// Drops exact duplicates (same vector, same output) and lists conflicts.
struct Deduplicated {
    // Indices into the rows, ascending, one for the first appearance of each distinct vector.
    std::vector<std::size_t> kept;
    int dropped = 0;
    std::vector<std::pair<int, int>> conflicts;  // file lines
};

Deduplicated deduplicate(const InputRows& rows, const std::vector<std::optional<std::int8_t>>& outputs) {
    Deduplicated result;
    std::map<std::vector<float>, std::size_t> first;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<float> key(rows.row(i).begin(), rows.row(i).end());
        for (auto& v : key)
            if (v == 0.0f) v = 0.0f;  // -0 and 0 are one value, as they are to the engine's distances
        // If the key is there already, emplace changes nothing and `where` points to the first row
        // with this vector, whose output is then compared.
        const auto [where, inserted] = first.emplace(std::move(key), i);
        if (inserted) result.kept.push_back(i);
        else if (outputs[where->second] == outputs[i]) ++result.dropped;
        else result.conflicts.emplace_back(rows.lines[where->second], rows.lines[i]);
    }
    return result;
}

// What every read into 1-vecs and 0-vecs starts with: the reader's notes and
// names carried over, its refusal or that of the labels, else the outputs.
std::optional<BinaryOutputs> outputsOrRefusal(RowInput& input, const InputRows& read,
                                              const std::optional<std::string>& positive) {
    // Copied before the check, so that a refused input still hands over its notes.
    input.notes = read.notes;
    input.featureNames = read.featureNames;
    if (!read.ok()) {
        input.failure = read.failure;
        input.usage = read.usage;
        return std::nullopt;
    }
    BinaryOutputs binary = binaryOutputs(read, positive);
    if (!binary.usage.empty()) {
        input.usage = binary.usage;
        return std::nullopt;
    }
    input.positive = binary.positive;
    return binary;
}

}  // namespace

RowInput readLabelledRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols) {
    RowInput input;
    InputRows read = readInputRows(path, choice, symbols, {LabelNeed::Required, std::nullopt, BadRowPolicy::Skip});
    const auto outputs = outputsOrRefusal(input, read, choice.positive);
    // The refusal is already in `input`, put there by outputsOrRefusal.
    if (!outputs) return input;
    const BinaryOutputs& binary = *outputs;
    input.rows.dimension = read.dimension;
    // Rows of a vpo file are all taken over, repeated vectors included, and `lines` matches them
    // one to one.
    if (read.vpo) {
        for (std::size_t i = 0; i < read.size(); ++i) input.rows.add(read.row(i), binary.outputs[i]);
        input.lines = read.lines;
        return input;
    }
    const Deduplicated unique = deduplicate(read, binary.outputs);
    // All conflicts are listed, one line for each, and no row is added, so a caller never gets a
    // set that contradicts itself.
    if (!unique.conflicts.empty()) {
        for (const auto& [first, second] : unique.conflicts) {
            if (!input.failure.empty()) input.failure += '\n';
            input.failure += "lines " + std::to_string(first) + " and " + std::to_string(second) +
                             " hold the same vector with different labels";
        }
        input.failure += "\nNo network can be built from " + inputName(path) + " until one of each pair is removed.";
        return input;
    }
    input.duplicatesDropped = unique.dropped;
    if (unique.dropped > 0)
        input.notes.push_back("dropped " + countOf(static_cast<std::size_t>(unique.dropped), "exact duplicate") +
                              " (same vector, same label)");
    std::size_t ones = 0;
    // A row and its line are added together, so that after the duplicates are gone `lines` still
    // gives the right line for each row.
    for (const auto i : unique.kept) {
        input.rows.add(read.row(i), binary.outputs[i]);
        input.lines.push_back(read.lines[i]);
        // The output has a value here, because readInputRows rejects an input with an unlabelled
        // row when labels are Required.
        ones += *binary.outputs[i] == 1 ? 1 : 0;
    }
    input.notes.push_back(std::to_string(ones) + " 1-vecs (label " + binary.positive + "), " +
                          std::to_string(unique.kept.size() - ones) + " 0-vecs");
    return input;
}

// Nothing is dropped, so row i of the result is the i-th data row of the input. Unlabelled rows
// are kept with an empty output, which vectorSetOf would refuse.
RowInput readRowsOfDimension(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                             int dimension) {
    RowInput input;
    InputRows read = readInputRows(path, choice, symbols, {LabelNeed::Optional, dimension, BadRowPolicy::Fail});
    const auto outputs = outputsOrRefusal(input, read, choice.positive);
    if (!outputs) return input;
    const BinaryOutputs& binary = *outputs;
    input.rows.dimension = dimension;
    for (std::size_t i = 0; i < read.size(); ++i) input.rows.add(read.row(i), binary.outputs[i]);
    input.lines = read.lines;
    return input;
}

std::optional<VectorSet> vectorSetOf(const RowVectors& rows, std::string& problem) {
    // 32767: that many rows or components pass, one more is refused.
    constexpr auto kMost = static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
    if (rows.size() > kMost) {
        problem = std::to_string(rows.size()) + " rows: at most " + std::to_string(kMost) +
                  " can be built from or evaluated at once (the engine's and the evaluation's counts are 16-bit)";
        return std::nullopt;
    }
    if (static_cast<std::size_t>(rows.dimension) > kMost) {
        problem = std::to_string(rows.dimension) + " components: at most " + std::to_string(kMost) + " are possible";
        return std::nullopt;
    }
    // The number in the message is the position within `rows`, counted from 1, and not a line of
    // the file.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows.outputs[i]) {
            problem = "row " + std::to_string(i + 1) + " has no output";
            return std::nullopt;
        }
    }
    return vectorSetOfRows(rows, 0, rows.size());
}

// Repeated vectors stay in, also with different labels, so the scores count each row of the file.
TestInput readTestRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols, int dimension) {
    TestInput test;
    const InputRows read = readInputRows(path, choice, symbols, {LabelNeed::Required, dimension, BadRowPolicy::Fail});
    test.notes = read.notes;
    test.failure = read.failure;
    test.usage = read.usage;
    if (!read.ok()) return test;
    const BinaryOutputs binary = binaryOutputs(read, choice.positive);
    if (!binary.usage.empty()) {
        test.usage = binary.usage;
        return test;
    }
    test.positive = binary.positive;
    test.rows.dimension = read.dimension;
    for (std::size_t i = 0; i < read.size(); ++i) test.rows.add(read.row(i), binary.outputs[i]);
    test.lines = read.lines;
    return test;
}

// When the set is refused, `rows` and `lines` stay filled but `failure` is set, so ok() is false.
TestInput readTestVectors(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                          int dimension) {
    TestInput test = readTestRows(path, choice, symbols, dimension);
    if (!test.ok()) return test;
    std::string problem;
    test.set = vectorSetOf(test.rows, problem);
    if (!test.set) test.failure = inputName(path) + ": " + problem;
    return test;
}

WeightFileLoad readNetworkInput(const std::filesystem::path& path, Symbols symbols) {
    if (isStandardStream(path)) return ReadWeightFile(stdin, "standard input", symbols.decimal, symbols.grouping);
    return ReadWeightFile(path, symbols.decimal, symbols.grouping);
}

std::string standardInputProblem(const std::vector<std::filesystem::path>& inputs) {
    // Standard input can be read through once; a second reader would find it already used up.
    const auto count = std::count_if(inputs.begin(), inputs.end(), [](const auto& p) { return isStandardStream(p); });
    return count > 1 ? "only one input can be standard input (-)" : std::string();
}

void printNotes(const std::vector<std::string>& notes, const CommandRun& run) {
    for (const auto& note : notes) run.note(note);
}

}  // namespace lumora::cli
