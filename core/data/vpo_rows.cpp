/*
 * Reads a whole vpo file into flat rows and stops at the first line it cannot accept. readVpoRows
 * strips and splits each line, decides from the field count whether an output is present, checks
 * the length, then converts the output and the components. outputOf and componentProblem deal with
 * single fields, the second only to word the message for a refused one. Rows and error share one
 * VpoRows, so a caller must check ok() before using the rows: values read before the bad field
 * stay in it.
 */
#include "data/vpo_rows.h"

#include <limits>

#include "common/number_text.h"
#include "data/line_source.h"
#include "data/vpo_lines.h"

namespace lumora {
namespace {

constexpr int kMostComponents = std::numeric_limits<std::int16_t>::max();

// Leading zeros are skipped, so "00" is 0 and "01" is 1, while "2" and "10" are no outputs.
std::optional<std::int8_t> outputOf(std::string_view field) {
    if (!IsDigitString(field)) return std::nullopt;
    const auto firstNonZero = field.find_first_not_of('0');
    if (firstNonZero == std::string_view::npos) return std::int8_t{0};
    if (field.substr(firstNonZero) == "1") return std::int8_t{1};
    return std::nullopt;
}

std::string componentProblem(std::string_view field, DecimalSymbol decimal, GroupingSymbol grouping) {
    // Appended rather than concatenated: GCC 12 warns falsely on "'" + string.
    std::string shown(1, '\'');
    shown.append(field.substr(0, 40)).append(field.size() > 40 ? "...'" : "'");
    if (IsComponentToken(field, decimal, grouping)) {
        // The characters are right: the value is beyond single precision.
        return shown + " lies beyond the range of single precision (about 3.4e38)";
    }
    return shown + " is no number: expected digits with at most one '" + std::string(1, symbolChar(decimal)) +
           "' and an optional sign";
}

}  // namespace

VpoRows readVpoRows(std::FILE* file, const std::string& name, DecimalSymbol decimal, GroupingSymbol grouping,
                    const VpoRowsRequest& request) {
    VpoRows rows;
    LineSource source(file);
    std::string line;
    std::vector<std::string_view> fields;
    std::optional<int> dimension = request.dimension;
    const auto fail = [&](int number, const std::string& why) {
        rows.error = name + ", line " + std::to_string(number) + ": " + why;
        return rows;
    };
    int number = 0;
    while (source.next(line)) {
        // Blank and comment lines count too, so messages give the line's place among all lines
        // read.
        ++number;
        StripComment(line);
        if (line.empty()) continue;
        fields.clear();
        std::vector<int> fieldNumbers;  // 1-based, as the line is split at single spaces
        int at = 0;
        for (const auto field : splitFields(line)) {
            ++at;
            if (field.empty()) continue;
            // fields and fieldNumbers stay parallel: with two spaces between 5 and 1, the fields
            // are 5 and 1 and their numbers 1 and 3, because the empty field keeps its place.
            fields.push_back(field);
            fieldNumbers.push_back(at);
        }
        const auto count = static_cast<int>(fields.size());
        bool hasOutput = true;
        // With dimension 3, a row of 3 fields is components alone and one of 4 has an output. If
        // the request gives no dimension, the first row is read as having an output, since there
        // is no count to compare it with.
        if (request.outputOptional && dimension && count == *dimension) hasOutput = false;
        const int components = hasOutput ? count - 1 : count;
        if (components > kMostComponents)
            return fail(number, "a row of " + std::to_string(components) + " components; at most " +
                                    std::to_string(kMostComponents) + " are possible");
        if (dimension && components != *dimension) {
            const std::string expected = std::to_string(*dimension) + " components and the output" +
                                         (request.outputOptional ? " (or the components alone)" : "");
            return fail(number, "a row of " + std::to_string(count) + " fields; expected " + expected);
        }
        // A lone field in the first data row ends here when no dimension was requested.
        if (components < 1) return fail(number, "a row without components; expected components and then the output");
        std::optional<std::int8_t> output;
        if (hasOutput) {
            output = outputOf(fields.back());
            if (!output)
                return fail(number, "field " + std::to_string(fieldNumbers.back()) + " '" +
                                        std::string(fields.back().substr(0, 40)) +
                                        "' is no output; expected 1 or 0 as the last field");
        }
        for (int k = 0; k < components; ++k) {
            const auto field = fields[static_cast<std::size_t>(k)];
            const auto value = IsComponentToken(field, decimal, grouping) ? parseComponent(field, decimal) : std::nullopt;
            if (!value)
                return fail(number, "field " + std::to_string(fieldNumbers[static_cast<std::size_t>(k)]) + " " +
                                        componentProblem(field, decimal, grouping));
            rows.values.push_back(*value);
        }
        if (!dimension) dimension = components;
        rows.outputs.push_back(output);
        rows.lines.push_back(number);
    }
    // The overlong line was not counted, because next() returned false for it; hence number + 1.
    if (source.lineTooLong())
        return fail(number + 1, "the line is longer than " + std::to_string(kMaxLineLength >> 20) +
                                    " MiB, longer than any row can be");
    if (source.failed()) {
        rows.error = "Could not read " + name + ": " + source.errorDescription();
        return rows;
    }
    // A file without data rows is accepted, with the requested dimension or 0.
    rows.dimension = dimension.value_or(0);
    return rows;
}

}  // namespace lumora
