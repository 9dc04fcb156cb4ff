/*
 * Parses vpo text into a VectorSet or into the messages that say why it was refused. The path
 * forms open the file and pass it to the FILE* forms, which run readTrainingLines or readTestLines
 * over a LineSource. Each line is stripped, split, checked and converted before its vector goes to
 * a VectorSetBuilder, and finish() hands the set over after the end-of-input checks. A refusal
 * returns at once without a set, so no partly read set reaches the caller. The training reader
 * takes the dimension from the first data row, while the test reader is given it.
 */
#include "data/vpo_reader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <span>

#include "common/number_text.h"
#include "common/path_text.h"
#include "data/line_source.h"
#include "data/vpo_lines.h"

namespace lumora {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// The dimension is stored as a 16-bit number, so a row may have at most 32767 components.
constexpr int kMaxDimension = std::numeric_limits<std::int16_t>::max();

const std::string kTrainingOpenFailure = "Could not open vpo datafile or Dim inconsisten or Dim=1: ";
const std::string kRowFormatFailure = "Error in vpo datafile. Check file. Check format.";
const std::string kTestOpenFailure = "Could not open file.";
const std::string kTestError = "Error reading datafile for test. Check data. Check file format.";

VectorSetLoad failure(std::vector<std::string> texts) {
    VectorSetLoad load;
    for (auto& text : texts) load.messages.push_back({std::move(text), true});
    return load;
}

VectorSetLoad memoryFailure() {
    VectorSetLoad load = failure({kNotEnoughMemoryToRead});
    load.outOfMemory = true;
    return load;
}

// The test reader's open failure with the system's reason after it.
std::string testOpenFailure(const std::string& reason) { return kTestOpenFailure + " " + reason; }

// True when a data row follows: what is left of the file after the last row
// read holds more than blanks and comments.
bool moreDataRows(LineSource& lines) {
    // Consumes lines up to the first data row it finds, so call it only when no more rows are to
    // be read.
    std::string line;
    while (lines.next(line)) {
        StripComment(line);
        if (!line.empty()) return true;
    }
    // A line too long to be read is still more of the file.
    return lines.lineTooLong();
}

std::string formatErrorMessage(const std::string& path, std::size_t field, int rowNumber) {
    std::string text = "FORMAT ERROR ON DATA FILE";
    for (const std::string_view line :
         {std::string_view(), std::string_view("Only numeric characters and decimal separators allowed outside comments."),
          std::string_view("Do not use thousands separator."),
          std::string_view("Decimal separator depends on Windows language and should be . (period) for English , "
                           "(comma) for Spanish."),
          std::string_view()}) {
        text += kCrLf;
        text += line;
    }
    text += kCrLf;
    text += "Check file " + path;
    text += kCrLf;
    text += "at component " + std::to_string(field) + " of vector line " + std::to_string(rowNumber);
    return text;
}

// The value of an all-digit output field: 0, 1, or none for any other value.
std::optional<bool> outputValue(std::string_view digits) {
    // The field must be non-empty and all digits, as IsDigitString checks: an empty one would
    // count as 0. "000" gives 0, "01" gives 1 and "10" gives none.
    const auto firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string_view::npos) return false;
    if (digits.substr(firstNonZero) == "1") return true;
    return std::nullopt;
}

// Collects the vectors of a file in reading order.
class VectorSetBuilder {
public:
    int rows() const { return rows_; }
    bool hasOneVec() const { return !set_.exRows.empty(); }
    bool hasZeroVec() const { return !set_.xxRows.empty(); }

    // One row counter serves both kinds, so the stored indices interleave: outputs 1, 0, 1 give
    // exRows 0 and 2 and xxRows 1. Components and index are added in the same call, which keeps
    // the two lists in step.
    void append(bool oneVec, std::span<const float> components) {
        auto& values = oneVec ? set_.ex : set_.xx;
        auto& rowIndices = oneVec ? set_.exRows : set_.xxRows;
        values.insert(values.end(), components.begin(), components.end());
        // The cast holds because the readers stop at kMaxDataRows, 10001, below the 16-bit limit
        // of 32767.
        rowIndices.push_back(static_cast<std::int16_t>(rows_));
        ++rows_;
    }

    // The counts are taken from the index lists before the set is moved out; the builder is spent
    // after this call.
    VectorSetLoad finish(int dimension) {
        set_.dimension = static_cast<std::int16_t>(dimension);
        set_.numEx = static_cast<std::int16_t>(set_.exRows.size());
        set_.numXx = static_cast<std::int16_t>(set_.xxRows.size());
        VectorSetLoad load;
        load.set = std::move(set_);
        return load;
    }

private:
    VectorSet set_;
    int rows_ = 0;
};

VectorSetLoad readTrainingLines(LineSource& lines, const std::string& path, DecimalSymbol decimal,
                                GroupingSymbol grouping) {
    VectorSetBuilder builder;
    std::string line;
    std::vector<float> components;
    int dimension = -1;
    // The row limit is tested before next(), so at the limit no further line is taken and
    // moreDataRows() can still see it.
    while (builder.rows() < kMaxDataRows && lines.next(line)) {
        StripComment(line);
        if (line.empty()) continue;
        const auto fields = splitFields(line);
        const std::string_view last = fields.back();
        if (!IsDigitString(last)) return failure({kRowFormatFailure});
        const int rowNumber = builder.rows() + 1;
        const auto oneVec = outputValue(last);
        if (!oneVec) return failure({kRowFormatFailure});

        components.clear();
        for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
            if (fields[i].empty()) continue;
            const auto value =
                IsComponentToken(fields[i], decimal, grouping) ? parseComponent(fields[i], decimal) : std::nullopt;
            if (!value) return failure({formatErrorMessage(path, i, rowNumber)});
            components.push_back(*value);
        }
        // Clamped to 32768 before the conversion to int, so a row of any length above the limit is
        // refused below instead of wrapping to a valid count.
        const int count = static_cast<int>(std::min<std::size_t>(components.size(), kMaxDimension + 1));
        if (count == 0) return failure({"Dimension should be >1. Check file " + path, kRowFormatFailure});
        // The first data row sets the dimension for the rest: after a row of 3 components, one of
        // 4 is refused.
        if (dimension < 0) dimension = count;
        if (count != dimension || count > kMaxDimension) return failure({kRowFormatFailure});
        builder.append(*oneVec, components);
    }
    // The loop also ends when reading fails or a line is too long, so both are ruled out before
    // the rows count as the whole file.
    if (lines.failed()) return failure({kTrainingOpenFailure + lines.errorDescription()});
    if (lines.lineTooLong()) return failure({kRowFormatFailure});
    // The dimension is still -1 when there was no data row, so an empty file fails here too. A
    // file of one-component rows passes the loop and is refused at this point.
    if (dimension < 2 || !builder.hasOneVec() || !builder.hasZeroVec()) return failure({kRowFormatFailure});
    const bool rowsNotRead = builder.rows() == kMaxDataRows && moreDataRows(lines);
    auto load = builder.finish(dimension);
    load.rowsNotRead = rowsNotRead;
    return load;
}

// Stricter on outputs than the training reader: "01" is refused because the field is compared as
// text. The component count is checked before the row's numbers are converted, so a row of the
// wrong length is reported as such even when it also holds a bad number.
VectorSetLoad readTestLines(LineSource& lines, DecimalSymbol decimal, GroupingSymbol grouping,
                            std::int16_t inputDimension) {
    VectorSetBuilder builder;
    std::string line;
    std::vector<float> components;
    std::size_t previousCount = 0;
    while (builder.rows() < kMaxDataRows && lines.next(line)) {
        StripComment(line);
        if (line.empty()) continue;
        const auto fields = splitFields(line);
        // A single field would be an output with no components.
        if (fields.size() == 1) return failure({kTestError});
        const std::string_view last = fields.back();
        if (last != "1" && last != "0") return failure({kTestError});

        const auto componentFields = std::span(fields).first(fields.size() - 1);
        const auto count = static_cast<std::size_t>(
            std::count_if(componentFields.begin(), componentFields.end(), [](auto field) { return !field.empty(); }));
        if (count == 0) return failure({kTestError});
        // Only the first row is held against the network's inputs, with a message naming the
        // number needed. Later rows must match the row before, so they have that count as well.
        if (builder.rows() == 0) {
            if (count != static_cast<std::size_t>(inputDimension))
                return failure({"Dimension of test vectors in selected file must be " + std::to_string(inputDimension)});
        } else if (count != previousCount) {
            return failure({kTestError});
        }
        previousCount = count;

        components.clear();
        for (const auto field : componentFields) {
            if (field.empty()) continue;
            if (!IsComponentToken(field, decimal, grouping)) return failure({kTestError});
            const auto value = parseComponent(field, decimal);
            if (!value) return failure({kTestOpenFailure});
            components.push_back(*value);
        }
        builder.append(last == "1", components);
    }
    if (lines.failed()) return failure({testOpenFailure(lines.errorDescription())});
    if (lines.lineTooLong()) return failure({kTestError});
    if (builder.rows() == 0) return failure({kTestError});
    const bool rowsNotRead = builder.rows() == kMaxDataRows && moreDataRows(lines);
    auto load = builder.finish(static_cast<int>(previousCount));
    load.rowsNotRead = rowsNotRead;
    return load;
}

}  // namespace

VectorSetLoad readTrainingSet(const std::filesystem::path& path, DecimalSymbol decimal, GroupingSymbol grouping) {
    return readFileAt(
        path, [&](std::FILE* file) { return readTrainingSet(file, pathText(path), decimal, grouping); },
        [](const std::string& error) { return failure({kTrainingOpenFailure + error}); });
}

VectorSetLoad readTrainingSet(std::FILE* file, const std::string& path, DecimalSymbol decimal,
                              GroupingSymbol grouping) {
    return readFileLines(
        file, [&](LineSource& lines) { return readTrainingLines(lines, path, decimal, grouping); }, memoryFailure);
}

VectorSetLoad readTestSet(const std::filesystem::path& path, DecimalSymbol decimal, GroupingSymbol grouping,
                          std::int16_t inputDimension) {
    return readFileAt(
        path, [&](std::FILE* file) { return readTestSet(file, decimal, grouping, inputDimension); },
        [](const std::string& error) { return failure({testOpenFailure(error)}); });
}

VectorSetLoad readTestSet(std::FILE* file, DecimalSymbol decimal, GroupingSymbol grouping,
                          std::int16_t inputDimension) {
    return readFileLines(
        file, [&](LineSource& lines) { return readTestLines(lines, decimal, grouping, inputDimension); },
        memoryFailure);
}

}  // namespace lumora
