#include "cli/row_input.h"

#include "data/foreign_table.h"
#include "cli/input_files.h"
#include "data/line_source.h"
#include "common/number_text.h"
#include "data/vpo_lines.h"

namespace lumora::cli {
namespace {

// The file or standard input, open for reading.
struct OpenInput {
    FileHandle owned;
    std::FILE* file = nullptr;
    std::string error;
};

OpenInput openInput(const std::filesystem::path& path) {
    OpenInput input;
    if (isStandardStream(path)) {
        input.file = stdin;
        return input;
    }
    input.owned = openForReading(path, input.error);
    input.file = input.owned.get();
    if (!input.file) input.error = "Could not open " + pathText(path) + ": " + input.error;
    return input;
}

TableFormat formatOf(const std::filesystem::path& path, const InputChoice& choice, std::FILE* file) {
    if (choice.format == InputFormat::Csv) return TableFormat::Csv;
    if (choice.format == InputFormat::Libsvm) return TableFormat::Libsvm;
    if (choice.format == InputFormat::Table) return TableFormat::Table;
    // The first non-empty line tells; the file is read again from its start.
    std::string first;
    char buffer[4096];
    const long start = std::ftell(file);
    while (first.find_first_not_of(" \t\r\n") == std::string::npos && std::fgets(buffer, sizeof buffer, file)) first = buffer;
    if (start >= 0) std::fseek(file, start, SEEK_SET);
    return guessTableFormat(pathText(path), first);
}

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

std::string skippedText(const ForeignTable& table) {
    std::string text = "skipped " + countOf(table.skipped.size(), "row") + ":";
    const std::size_t shown = std::min<std::size_t>(table.skipped.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i ? ", line " : " line ") + std::to_string(table.skipped[i].line) + " " + table.skipped[i].reason;
    if (shown < table.skipped.size()) text += ", ...";
    return text;
}

RowInput fromVpoSet(const VectorSetLoad& load, const std::filesystem::path& path) {
    RowInput input;
    if (!load.loaded()) {
        for (const auto& message : load.messages) input.failure += (input.failure.empty() ? "" : "\n") + message.text;
        return input;
    }
    input.rows = rowsInFileOrder(*load.set);
    input.lines = dataRowLineNumbers(path);
    input.rowsNotRead = rowsNotRead(load);
    if (input.rowsNotRead) input.notes.push_back(rowsNotReadText(path));
    return input;
}

// vpo rows of `dimension` components with or without the output, through
// the vpo line grammar.
RowInput vpoRowsOfDimension(std::FILE* file, const std::filesystem::path& path, Symbols symbols, int dimension) {
    RowInput input;
    input.rows.dimension = dimension;
    LineSource source(file);
    std::string line;
    std::vector<float> vector;
    for (int number = 1; source.next(line); ++number) {
        StripComment(line);
        if (line.empty()) continue;
        std::vector<std::string_view> fields;
        for (const auto field : splitFields(line))
            if (!field.empty()) fields.push_back(field);
        const auto bad = [&](const std::string& why) {
            input.failure = "Line " + std::to_string(number) + " of " + pathText(path) + ": " + why;
            return input;
        };
        const auto n = static_cast<std::size_t>(dimension);
        if (fields.size() != n && fields.size() != n + 1)
            return bad("a row of " + std::to_string(fields.size()) + " fields; expected " + std::to_string(n) +
                       " components, with or without the output");
        std::optional<std::int8_t> output;
        if (fields.size() == n + 1) {
            if (fields.back() != "0" && fields.back() != "1") return bad("the output must be 0 or 1");
            output = static_cast<std::int8_t>(fields.back() == "1");
        }
        vector.clear();
        for (std::size_t k = 0; k < n; ++k) {
            const auto value = IsComponentToken(fields[k], symbols.decimal, symbols.grouping)
                                   ? parseComponent(fields[k], symbols.decimal)
                                   : std::nullopt;
            if (!value) return bad("component " + std::to_string(k + 1) + " is no number");
            vector.push_back(*value);
        }
        input.rows.add(vector, output);
        input.lines.push_back(number);
    }
    if (source.failed()) input.failure = "Could not read " + pathText(path) + ": " + source.errorDescription();
    return input;
}

}  // namespace

bool readsAsVpo(const std::filesystem::path& path, const InputChoice& choice) {
    if (choice.format != InputFormat::Guess) return false;
    if (isStandardStream(path)) return true;
    auto extension = path.extension().string();
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".vpo";
}

RowInput readLabelledRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols) {
    if (readsAsVpo(path, choice)) return fromVpoSet(readTrainingInput(path, symbols), path);
    RowInput input;
    auto opened = openInput(path);
    if (!opened.file) {
        input.failure = opened.error;
        return input;
    }
    const ForeignTable table = readForeignTable(opened.file, readOptions(choice, formatOf(path, choice, opened.file)));
    if (!table.ok()) {
        input.failure = "Could not read " + pathText(path) + ": " + table.error;
        return input;
    }
    input.notes.push_back("read " + countOf(table.rows.size() + table.skipped.size(), "row") + " from " +
                          pathText(path) + (table.hadHeader ? " after its header" : ""));
    if (!table.skipped.empty()) input.notes.push_back(skippedText(table));
    const BinaryRows binary = binaryLabels(table, choice.positive);
    if (!binary.error.empty()) {
        input.usage = binary.error;
        return input;
    }
    const DuplicateReport duplicates = findDuplicates(binary);
    if (!duplicates.conflicts.empty()) {
        for (const auto& [first, second] : duplicates.conflicts) {
            if (!input.failure.empty()) input.failure += '\n';
            input.failure += "lines " + std::to_string(first) + " and " + std::to_string(second) +
                             " hold the same vector with different labels";
        }
        input.failure += "\nNo network can be built from " + pathText(path) + " until one of each pair is removed.";
        return input;
    }
    input.duplicatesDropped = duplicates.dropped;
    if (duplicates.dropped > 0)
        input.notes.push_back("dropped " + countOf(duplicates.dropped, "exact duplicate") +
                              " (same vector, same label)");
    input.positive = binary.positive;
    input.rows.dimension = table.dimension;
    int ones = 0;
    for (const auto i : duplicates.kept) {
        input.rows.add(binary.rows[i]->values, static_cast<std::int8_t>(binary.ones[i]));
        input.lines.push_back(binary.rows[i]->line);
        ones += binary.ones[i] ? 1 : 0;
    }
    input.notes.push_back(std::to_string(ones) + " 1-vecs (label " + binary.positive + "), " +
                          std::to_string(static_cast<int>(duplicates.kept.size()) - ones) + " 0-vecs");
    return input;
}

RowInput readRowsOfDimension(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                             int dimension) {
    RowInput input;
    auto opened = openInput(path);
    if (!opened.file) {
        input.failure = opened.error;
        return input;
    }
    if (readsAsVpo(path, choice)) return vpoRowsOfDimension(opened.file, path, symbols, dimension);
    auto options = readOptions(choice, formatOf(path, choice, opened.file));
    options.unlabelledDimension = dimension;
    const ForeignTable table = readForeignTable(opened.file, options);
    if (!table.ok()) {
        input.failure = "Could not read " + pathText(path) + ": " + table.error;
        return input;
    }
    if (table.dimension != dimension) {
        input.failure = pathText(path) + " holds rows of " + std::to_string(table.dimension) + " components, not " +
                        std::to_string(dimension);
        return input;
    }
    if (!table.skipped.empty()) input.notes.push_back(skippedText(table));
    // Labels, where rows have them, become outputs as in convert.
    std::optional<BinaryRows> binary;
    const bool anyLabel = std::any_of(table.rows.begin(), table.rows.end(), [](const TableRow& r) { return r.label; });
    if (anyLabel) {
        binary = binaryLabels(table, choice.positive);
        if (!binary->error.empty()) {
            input.usage = binary->error;
            return input;
        }
    }
    input.rows.dimension = dimension;
    std::size_t labelled = 0;
    for (const auto& row : table.rows) {
        std::optional<std::int8_t> output;
        if (row.label) output = static_cast<std::int8_t>(binary->ones[labelled++]);
        input.rows.add(row.values, output);
        input.lines.push_back(row.line);
    }
    return input;
}

void printNotes(const RowInput& input, const CommandRun& run) {
    for (const auto& note : input.notes) run.note(note);
}

}  // namespace lumora::cli
