/*
 * Reads rows of numbers and labels from CSV, blank-separated or sparse text and sorts them into
 * two classes. In readForeignTable the lines first become pending rows, then dense rows with a
 * differing field count are set aside, and the rest are padded to one dimension. Two kinds of
 * failure run through the code: a problem skips one row and is recorded with its line, while an
 * error ends the read and leaves the table without rows. binaryLabels returns pointers into the
 * table's rows, so the table must stay alive and unchanged while that result, or findDuplicates on
 * it, is in use.
 */
#include "data/foreign_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "data/line_source.h"
#include "vocabulary/limits.h"

namespace lumora {
namespace {

// The result is a view into the argument, valid only as long as its text. For "  a b " the first
// kept index is 2 and the last 4, so 3 characters remain; blanks inside stay.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Only the characters of the name are lowered, so the suffix must be given in lower case:
// "DATA.CSV" ends with ".csv".
bool endsWith(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The whole field must match, and case counts. The empty string is in the list, so "1,,2" has a
// missing second field. Labels are put to the same test as values.
bool isMissing(std::string_view field) {
    static const std::string_view missing[] = {"", "?", "NA", "N/A", "na", "nan", "NaN", "NAN", "null", "NULL", "None"};
    return std::find(std::begin(missing), std::end(missing), field) != std::end(missing);
}

// The CSV separator of a line: the most frequent of comma, semicolon and
// tab outside quotes.
char csvSeparator(std::string_view line) {
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (const char c : line) {
        // A doubled quote inside a quoted field flips the state twice, so it needs no case of its
        // own here.
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == ',') ++commas;
        else if (!quoted && c == ';') ++semicolons;
        else if (!quoted && c == '\t') ++tabs;
    }
    // On equal counts the comma goes before both others and the semicolon before the tab.
    // "1;2;3,5" has two semicolons and one comma, so it is split at semicolons. A line with none
    // of them gets the comma and stays one field.
    if (semicolons > commas && semicolons >= tabs) return ';';
    if (tabs > commas && tabs > semicolons) return '\t';
    return ',';
}

// Splits a CSV line; quoted fields may hold separators and doubled quotes.
std::vector<std::string> splitCsv(std::string_view line, char separator) {
    // Starting with one field makes n separators give n + 1 fields, empty ones included: "a,,b"
    // gives three.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // This test must come before the one for a closing quote, or the first of two doubled
            // quotes would end the field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // Trimming comes after the quotes are removed, so blanks at the ends of a quoted field go too.
    for (auto& field : fields) field = std::string(trim(field));
    return fields;
}

std::vector<std::string> splitBlanks(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        // A last field has no blank after it; min turns the npos of that search into the end of
        // the line. Runs of blanks separate only once, so no empty field arises here.
        const auto end = std::min(line.find_first_of(" \t", at), line.size());
        fields.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// A line without its comment: "#" in the sparse format and tables, "//"
// in tables as in vpo files.
std::string_view withoutComment(std::string_view line, TableFormat format) {
    // CSV lines stay whole, since "#" and "//" may be part of a field there.
    if (format == TableFormat::Csv) return line;
    line = line.substr(0, line.find('#'));
    if (format == TableFormat::Table) line = line.substr(0, line.find("//"));
    return line;
}

// When problem or error is set, values may hold only the fields before the bad one, so both must
// be tested before the values are used.
struct ParsedFields {
    std::vector<float> values;
    std::optional<std::string> label;
    std::string problem;  // why the row is skipped
    std::string error;    // why the whole read fails (a value beyond single precision)
};

// The field number counts from 1, and the quoted text is cut to 40 characters to keep the message
// short.
std::string overflowText(std::size_t field, std::string_view text) {
    return "field " + std::to_string(field) + " '" + std::string(text.substr(0, 40)) +
           "' lies beyond the range of single precision (about 3.4e38)";
}

// Stops at the first field that cannot be used, so a row reports one reason even when several
// fields are bad. The label is taken out and the other fields keep their order as the components.
ParsedFields parseDenseFields(const std::vector<std::string>& fields, const TableReadOptions& options,
                              bool labelled) {
    ParsedFields parsed;
    const int count = static_cast<int>(fields.size());
    int labelIndex = -1;
    if (labelled) {
        // labelFirst goes before labelColumn, which counts from 1; with neither, the last field is
        // the label. In a row of 5 fields that is index 4, while a labelColumn of 3 gives index 2.
        labelIndex = options.labelFirst ? 0 : options.labelColumn ? *options.labelColumn - 1 : count - 1;
        if (labelIndex >= count) {
            parsed.problem = "no label column " + std::to_string(labelIndex + 1) + " in a row of " +
                             std::to_string(count) + " fields";
            return parsed;
        }
        if (isMissing(fields[static_cast<std::size_t>(labelIndex)])) {
            parsed.problem = "missing label in field " + std::to_string(labelIndex + 1);
            return parsed;
        }
        parsed.label = fields[static_cast<std::size_t>(labelIndex)];
    }
    for (int i = 0; i < count; ++i) {
        // Without a label labelIndex is still -1, so no field is left out.
        if (i == labelIndex) continue;
        const auto& field = fields[static_cast<std::size_t>(i)];
        if (isMissing(field)) {
            parsed.problem = "missing value in field " + std::to_string(i + 1);
            return parsed;
        }
        const auto number = readForeignNumber(field);
        // An overflow must be looked at before the empty value, because it comes without a value
        // too and would otherwise only skip the row.
        if (number.overflow) {
            parsed.error = overflowText(static_cast<std::size_t>(i + 1), field);
            return parsed;
        }
        if (!number.value) {
            // isHeaderRow recognises a header by the opening words "not a number", so a change to
            // this wording must be made there as well.
            parsed.problem = "not a number in field " + std::to_string(i + 1);
            // Decimal commas are the usual cause in ";"-separated files.
            if (field.find(',') != std::string::npos)
                parsed.problem += " ('" + field.substr(0, 40) + "': numbers take '.' as the decimal point)";
            return parsed;
        }
        parsed.values.push_back(*number.value);
    }
    return parsed;
}

// "label index:value ...", or without the label when the first field is a
// pair.  Indices count from 1; those not given are 0.
ParsedFields parseSparseFields(const std::vector<std::string>& fields) {
    ParsedFields parsed;
    std::size_t first = 0;
    // A first field without a colon is taken as the label, whatever its text; parseRow decides
    // whether a row may go without one.
    if (!fields.empty() && fields[0].find(':') == std::string::npos) {
        parsed.label = fields[0];
        first = 1;
    }
    int previous = 0;
    for (std::size_t i = first; i < fields.size(); ++i) {
        const auto colon = fields[i].find(':');
        if (colon == std::string::npos) {
            parsed.problem = "field " + std::to_string(i + 1) + " is not an index:value pair";
            return parsed;
        }
        const std::string_view index = std::string_view(fields[i]).substr(0, colon);
        int k = 0;
        const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), k);
        // The limit is tested before the values are resized, so a huge index cannot ask for a huge
        // amount of memory.
        if (error == std::errc{} && end == index.data() + index.size() && k > kMostForeignComponents) {
            parsed.error = "field " + std::to_string(i + 1) + ": index " + std::to_string(k) + "; at most " +
                           std::to_string(kMostForeignComponents) + " components are possible";
            return parsed;
        }
        if (error != std::errc{} || end != index.data() + index.size()) {
            parsed.problem = "field " + std::to_string(i + 1) + " '" + fields[i].substr(0, 40) +
                             "' has no whole-number index";
            return parsed;
        }
        // previous starts at 0, so this refuses an index of 0 or below as well as repeated and
        // falling ones. It also makes the resize below grow the vector with each pair, which puts
        // the new value in the last place.
        if (k <= previous) {
            parsed.problem = "field " + std::to_string(i + 1) + ": indices must rise from 1";
            return parsed;
        }
        const auto valueText = std::string_view(fields[i]).substr(colon + 1);
        const auto number = readForeignNumber(valueText);
        if (number.overflow) {
            parsed.error = overflowText(i + 1, valueText);
            return parsed;
        }
        if (!number.value) {
            parsed.problem = "not a number in field " + std::to_string(i + 1);
            return parsed;
        }
        // The gap up to index k is filled with zeros. For "2:5 4:7" the values become 0 5 and then
        // 0 5 0 7.
        parsed.values.resize(static_cast<std::size_t>(k), 0.0f);
        parsed.values.back() = *number.value;
        previous = k;
    }
    return parsed;
}

bool allNumbers(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return parseForeignNumber(f).has_value(); });
}

// The key under which labels are the same class: a number's value, or the
// text itself.
std::string classKey(std::string_view label) {
    // Labels are compared as single-precision numbers, so "1", "1.0" and "+1" share the key "#1",
    // and so do 16777216 and 16777217 share one. Negative zero is turned into 0 because to_chars
    // would write its sign.
    if (const auto number = parseForeignNumber(label)) {
        char text[32];
        const auto [end, error] = std::to_chars(text, text + sizeof text, *number == 0.0f ? 0.0f : *number);
        std::string key(1, '#');
        key.append(text, end);
        return key;
    }
    // The different first character keeps text apart from numbers: a label whose text is "#1" does
    // not meet the key of the number 1.
    std::string key(1, '"');
    key.append(label);
    return key;
}

}  // namespace

// Has three outcomes: a value; no value with overflow false, for text that is not a number; and no
// value with overflow true, for a number too large. Callers that need to tell the last two apart
// must look at overflow.
ForeignNumber readForeignNumber(std::string_view text) {
    // from_chars accepts no leading plus sign, so one is removed first.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+')) return {};
    // Only digits, one ".", and an exponent: no "inf", "nan" or hex.
    if (text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return {};
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: for "1.2.3" the conversion stops after "1.2", and the text
    // is refused.
    if (end != text.data() + text.size()) return {};
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: the exponent's sign tells an
        // underflow (1e-400) from an overflow (1e400).
        const auto e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && text.substr(e + 1).starts_with('-');
        if (tiny) return {0.0f, false};
        return {std::nullopt, true};
    }
    if (error != std::errc{}) return {};
    // Rounding to single precision: 3.4028235e38 is the largest single value,
    // a value that rounds beyond it is an overflow.
    const auto single = static_cast<float>(value);
    // A number such as 1e39 fits a double, so from_chars reports no error; it shows as too large
    // only after the conversion to float.
    if (std::isinf(single)) return {std::nullopt, true};
    // Values too small for a normal float read as zero, as in vpo files.
    if (std::abs(single) < std::numeric_limits<float>::min()) return {0.0f, false};
    return {single, false};
}

std::optional<float> parseForeignNumber(std::string_view text) { return readForeignNumber(text).value; }

TableFormat guessTableFormat(std::string_view name, std::string_view firstLine) {
    // A known file ending decides before the content is looked at; only other names are judged by
    // their first line.
    if (endsWith(name, ".csv") || endsWith(name, ".tsv")) return TableFormat::Csv;
    if (endsWith(name, ".libsvm") || endsWith(name, ".svm")) return TableFormat::Libsvm;
    const auto fields = splitBlanks(firstLine);
    // The second field is examined because the first may be a label. This must come before the
    // search for separators: a sparse line with a tab after its label would otherwise be taken for
    // CSV.
    if (fields.size() >= 2 && fields[1].find(':') != std::string::npos) return TableFormat::Libsvm;
    if (firstLine.find_first_of(",;\t") != std::string_view::npos) return TableFormat::Csv;
    return TableFormat::Table;
}

namespace {

// A row read, before the field count of the table is known.
struct PendingRow {
    // A row with a problem is kept here as well, because its line number is needed when it is
    // listed as skipped.
    TableRow row;
    std::size_t fieldCount = 0;
    std::string problem;
};

// The field count most rows have; of equal counts, the one seen first.
std::size_t mostCommonCount(const std::vector<PendingRow>& rows) {
    std::map<std::size_t, std::pair<std::size_t, std::size_t>> counts;  // count -> (rows, first index)
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows that already have a problem do not vote on the field count.
        if (!rows[i].problem.empty()) continue;
        // try_emplace leaves an existing entry alone, so the index stored with a count stays that
        // of its first row.
        auto& entry = counts.try_emplace(rows[i].fieldCount, 0, i).first->second;
        ++entry.first;
    }
    // Stays 0 when no row is usable.
    std::size_t best = 0;
    std::pair<std::size_t, std::size_t> bestEntry{0, 0};
    // The map runs by rising field count, not by position, so a tie needs the stored index. For
    // rows of 5, 4, 4 and 5 fields both counts have two rows; 4 is visited first, then 5 replaces
    // it because its first row has index 0.
    for (const auto& [count, entry] : counts)
        if (entry.first > bestEntry.first || (entry.first == bestEntry.first && entry.second < bestEntry.second)) {
            best = count;
            bestEntry = entry;
        }
    return best;
}

void skipByteOrderMark(std::string& line) {
    // These three bytes are the UTF-8 byte order mark. Left in place they would become part of the
    // first field, and a first number would no longer read as one.
    if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
}


// Whether a first row names the columns: as told, or when it is not all
// numbers (a first row whose label alone is text is data).
bool isHeaderRow(const std::vector<std::string>& fields, const TableReadOptions& options) {
    if (options.header) return *options.header;
    if (allNumbers(fields)) return false;
    // The row is parsed as data with its label set apart. "5.1,3.5,setosa" parses and is data;
    // "length,width,class" fails in field 1 and is a header. A first row with a missing value is
    // not a header, since its problem has other words.
    const auto data = parseDenseFields(fields, options, !options.unlabelledDimension);
    return data.problem.starts_with("not a number");
}

// One row's values and label, by the format; rows that may go without a
// label must have the dimension's count of fields or one more.
ParsedFields parseRow(const std::vector<std::string>& fields, const TableReadOptions& options) {
    ParsedFields parsed;
    if (options.format == TableFormat::Libsvm) {
        parsed = parseSparseFields(fields);
        // The earlier tests keep a more exact reason from being replaced by this one.
        if (parsed.problem.empty() && parsed.error.empty() && !parsed.label && !options.unlabelledDimension)
            parsed.problem = "missing label (a sparse row starts with its label)";
        return parsed;
    }
    bool labelled = true;
    if (options.unlabelledDimension) {
        const auto n = static_cast<std::size_t>(*options.unlabelledDimension);
        // With a dimension of 4, a row of 4 fields has no label, one of 5 has a label, and other
        // counts are skipped.
        if (fields.size() == n) {
            labelled = false;
        } else if (fields.size() != n + 1) {
            parsed.problem = std::to_string(fields.size()) + " fields where " + std::to_string(n) +
                             " components (and perhaps a label) were expected";
            return parsed;
        }
    }
    parsed = parseDenseFields(fields, options, labelled);
    // The limit is for components, so the label is not counted.
    if (parsed.error.empty() && parsed.values.size() > static_cast<std::size_t>(kMostForeignComponents))
        parsed.error = "a row of " + std::to_string(parsed.values.size()) + " components; at most " +
                       std::to_string(kMostForeignComponents) + " are possible";
    return parsed;
}

// The lines of a file as rows, before their field count is settled.
struct PendingRead {
    // Usable and unusable rows together, in file order, so that the skipped rows are later listed
    // in that order too.
    std::vector<PendingRow> rows;
    std::vector<std::string> header;  // the header's fields, when it had one
    bool hadHeader = false;
    std::string error;
};

PendingRead readPendingRows(std::FILE* file, const TableReadOptions& options) {
    PendingRead read;
    LineSource source(file);
    source.setMaxLineLength(kMaxForeignLineLength);
    std::string line;
    std::optional<char> separator;
    bool firstRow = true;
    int number = 0;
    while (source.next(line)) {
        // Blank and comment lines are counted too, so that the numbers in messages match the file.
        ++number;
        if (number == 1) skipByteOrderMark(line);
        const std::string_view content = trim(withoutComment(line, options.format));
        if (content.empty()) continue;
        // The first line with content settles the separator for the whole file; later lines are
        // split the same way even if another character is more frequent in them.
        if (options.format == TableFormat::Csv && !separator) separator = csvSeparator(content);
        const auto fields = options.format == TableFormat::Csv ? splitCsv(content, *separator) : splitBlanks(content);
        if (firstRow && options.format != TableFormat::Libsvm) {
            // Cleared whether or not the row is a header, so only the first row with content can
            // be one. Sparse files do not get here.
            firstRow = false;
            if (isHeaderRow(fields, options)) {
                read.hadHeader = true;
                read.header = fields;
                continue;
            }
        }
        ParsedFields parsed = parseRow(fields, options);
        // The row's problem is not looked at here: a label that labelBreaksLines refuses ends the
        // read even when the row itself would only be skipped.
        if (parsed.error.empty() && parsed.label && labelBreaksLines(*parsed.label))
            parsed.error = "its label " + std::string(kLabelBreaksLinesText);
        if (!parsed.error.empty()) {
            read.error = "line " + std::to_string(number) + ": " + parsed.error;
            return read;
        }
        // The field count includes the label, as does the header's, so the two can be compared
        // directly.
        read.rows.push_back({{std::move(parsed.values), std::move(parsed.label), number}, fields.size(),
                             std::move(parsed.problem)});
    }
    // The loop ends in the same way at the end of the file, at an overlong line and on a read
    // failure; these tests tell them apart. The overlong line was not counted, hence number + 1.
    if (source.lineTooLong())
        read.error = "line " + std::to_string(number + 1) + " is longer than " +
                     std::to_string(kMaxForeignLineLength >> 20) + " MiB, longer than any row can be";
    else if (source.failed())
        read.error = source.errorDescription();
    return read;
}

// Dense rows share one field count: the header's, or else the most common
// one, so that a ragged first row does not decide it.  The others are
// skipped, each named.
void keepRowsOfOneFieldCount(PendingRead& read, const TableReadOptions& options, ForeignTable& table) {
    // Sparse rows may differ in length, and rows that may go without a label had their count
    // tested in parseRow, so neither is compared here.
    const bool dense = options.format != TableFormat::Libsvm && !options.unlabelledDimension;
    const bool header = read.hadHeader;
    const std::size_t expected = !dense ? 0 : header ? read.header.size() : mostCommonCount(read.rows);
    for (auto& p : read.rows) {
        // A row that already has a problem keeps it as its reason. A header of 5 fields sets aside
        // a row of 4, even if most rows have 4.
        if (p.problem.empty() && dense && p.fieldCount != expected)
            p.problem = std::to_string(p.fieldCount) + " fields where " +
                        (header ? "the header has " : "most rows have ") + std::to_string(expected);
        if (!p.problem.empty()) {
            table.skipped.push_back({p.row.line, std::move(p.problem)});
            continue;
        }
        table.rows.push_back(std::move(p.row));
    }
}

// Sparse rows end at their last given index: all take the widest.
void padToTheWidestRow(const TableReadOptions& options, ForeignTable& table) {
    // Afterwards the rows have equal length. Dense rows already do, so for them the resize changes
    // nothing.
    for (const auto& row : table.rows) table.dimension = std::max(table.dimension, static_cast<int>(row.values.size()));
    // The given dimension is a lower bound here, not a limit: with 4 given, sparse rows that reach
    // index 3 get 4 components, and rows that reach index 6 make it 6.
    if (options.unlabelledDimension) table.dimension = std::max(table.dimension, *options.unlabelledDimension);
    for (auto& row : table.rows) row.values.resize(static_cast<std::size_t>(table.dimension), 0.0f);
}

// The header's names of the components: every field but the label's (rows
// that may go without a label: a header of one name per component has no
// label's name); none unless there is one per component.
std::vector<std::string> featureNamesOf(const std::vector<std::string>& header, const TableReadOptions& options,
                                        int dimension) {
    const int count = static_cast<int>(header.size());
    const bool namesOnly = options.unlabelledDimension && count == *options.unlabelledDimension;
    // The same order of choice as in parseDenseFields; if the two differed, the names would be
    // shifted against the components.
    const int labelIndex = namesOnly            ? -1
                           : options.labelFirst  ? 0
                           : options.labelColumn ? *options.labelColumn - 1
                                                 : count - 1;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        if (i != labelIndex) names.push_back(header[static_cast<std::size_t>(i)]);
    // Names that do not match the components one to one are dropped altogether. A header of 5 with
    // its label last leaves 4 names, which stay only for a dimension of 4.
    if (static_cast<int>(names.size()) != dimension) names.clear();
    return names;
}

}  // namespace

ForeignTable readForeignTable(std::FILE* file, const TableReadOptions& options) {
    ForeignTable table;
    PendingRead read = readPendingRows(file, options);
    // Rows read before the error are not handed on, so a table with an error has no rows.
    if (!read.error.empty()) {
        table.error = std::move(read.error);
        return table;
    }
    table.hadHeader = read.hadHeader;
    table.header = read.header;
    // Must come before the padding: a row with too many fields would otherwise widen the table
    // before being set aside.
    keepRowsOfOneFieldCount(read, options, table);
    padToTheWidestRow(options, table);
    if (options.format != TableFormat::Libsvm && read.hadHeader && !table.rows.empty())
        table.featureNames = featureNamesOf(read.header, options, table.dimension);
    return table;
}

// Chooses the class that becomes 1: the one named by the caller, else label 1 among at most two
// classes, else the one of two classes that is not 0 or -1. Where none of these fits, the result
// has an error and no rows. Rows without a label are left out.
BinaryRows binaryLabels(const ForeignTable& table, const std::optional<std::string>& positive) {
    BinaryRows result;
    std::map<std::string, std::string> classes;  // key -> first label text
    std::vector<std::string> keys;
    for (const auto& row : table.rows) {
        if (!row.label) continue;
        const auto key = classKey(*row.label);
        // Only the first label of a class is inserted, so classes lists each once, in order of
        // appearance and as first written: "1.0" before "1" is listed as "1.0".
        if (classes.emplace(key, *row.label).second) {
            keys.push_back(key);
            result.classes.push_back(*row.label);
        }
    }
    const auto listing = [&] {
        std::string text;
        for (const auto& c : result.classes) text += (text.empty() ? "" : ", ") + c;
        return text;
    };
    std::string positiveKey;
    if (positive) {
        // The caller's label goes through the same key, so asking for "1" finds rows labelled
        // "1.0".
        positiveKey = classKey(*positive);
        if (!classes.count(positiveKey)) {
            result.error = "no row has the label '" + *positive + "'; the labels are: " + listing();
            return result;
        }
    } else if (classes.count(classKey("1")) && keys.size() <= 2) {
        positiveKey = classKey("1");
    } else if (keys.size() == 2) {
        const auto negative = [](const std::string& key) { return key == classKey("0") || key == classKey("-1"); };
        // Exactly one of the two must be 0 or -1. Labels 0 and 5 make 5 positive; for 0 and -1, or
        // for two words, the key stays empty and the caller must choose.
        if (negative(keys[0]) != negative(keys[1])) positiveKey = negative(keys[0]) ? keys[1] : keys[0];
    } else if (keys.size() == 1 && (keys[0] == classKey("0") || keys[0] == classKey("-1"))) {
        // Rows of 0-vecs only (a test set may be one kind): no row is 1.
        result.positive = "1";
        for (const auto& row : table.rows) {
            if (!row.label) continue;
            result.rows.push_back(&row);
            result.ones.push_back(false);
        }
        // Returns here because positiveKey is still empty and the next test would make this an
        // error.
        return result;
    }
    // classKey puts a character before the label, so no class has an empty key and empty can stand
    // for no choice. A table without labelled rows ends here as well.
    if (positiveKey.empty()) {
        result.error = "give --positive to name the label that becomes 1; the labels are: " + listing();
        return result;
    }
    // The label as first written in the file, which may differ from the caller's spelling.
    result.positive = classes[positiveKey];
    for (const auto& row : table.rows) {
        if (!row.label) continue;
        // rows and ones grow together, so one index serves both; findDuplicates relies on this.
        result.rows.push_back(&row);
        result.ones.push_back(classKey(*row.label) == positiveKey);
    }
    return result;
}

DuplicateReport findDuplicates(const BinaryRows& rows) {
    DuplicateReport report;
    // -0 and 0 are one value, as they are to the engine's distances.
    const auto key = [](const TableRow& row) {
        std::vector<float> values = row.values;
        for (auto& v : values)
            if (v == 0.0f) v = 0.0f;
        return values;
    };
    // Vectors are compared by value and length, so the rows must have been padded: sparse rows
    // "1:5" and "1:5 2:0" are equal only then. The ordering of the map needs values without NaN,
    // which readForeignNumber does not return.
    std::map<std::vector<float>, std::size_t> first;  // vector -> index of its first row
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const auto [at, inserted] = first.emplace(key(*rows.rows[i]), i);
        if (inserted) {
            // kept holds indices into rows.rows, whereas conflicts holds line numbers of the file.
            report.kept.push_back(i);
        } else if (rows.ones[at->second] == rows.ones[i]) {
            ++report.dropped;
        } else {
            report.conflicts.emplace_back(rows.rows[at->second]->line, rows.rows[i]->line);
        }
    }
    return report;
}

std::string tableReadFailure(std::string_view name, const ForeignTable& table) {
    const std::string file(name);
    return table.error.starts_with("line ") ? file + ", " + table.error : "Could not read " + file + ": " + table.error;
}

}  // namespace lumora
