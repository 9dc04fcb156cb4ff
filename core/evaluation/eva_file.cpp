/*
 * Lays out a test grid as a fixed-width text table and writes it to a file. One width, measured
 * over the whole grid, serves every line, so the actual outputs must be in the last column before
 * the text is made. The writers that take a vector set build and fill the grid themselves; the one
 * that takes a grid writes it as it stands.
 */
#include "evaluation/eva_file.h"

#include <algorithm>
#include <new>

namespace lumora {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kMinColumnWidth = 6;

// `width - text.size()` spaces (none when the text is wider), then the text.
void appendRight(std::string& out, std::string_view text, std::size_t width) {
    // The min keeps the unsigned subtraction from wrapping when the text is wider than the column.
    out.append(width - std::min(width, text.size()), ' ');
    out += text;
}

void appendHeader(std::string& out, const GridTexts& grid, std::size_t w) {
    // Takes off the three leading columns and the two outputs: 9 grid columns leave 4 components.
    const int dimension = grid.columns() - kFirstComponentColumn - 2;
    out.append(w + 1, ' ');
    out += '|';
    for (int j = 1; j <= dimension; ++j) {
        appendRight(out, std::to_string(j), w - 1);
        out += "| ";
    }
    appendRight(out, "DO", w);
    out += "| ";
    appendRight(out, "AO", w - 1);
    out += "| ";
    out += kCrLf;
}

void appendRow(std::string& out, const GridTexts& grid, int row, std::size_t w) {
    const std::string number = std::to_string(row);
    // For w = 6 and row 12 this gives 3 spaces, then " 12 |": 8 characters, matching the header's
    // w + 1 spaces and bar.
    out.append(w - std::min(w, number.size() + 1), ' ');
    out += ' ';
    out += number;
    out += " |";
    for (int column = kFirstComponentColumn; column < grid.columns(); ++column) {
        appendRight(out, grid.at(row, column), w);
        out += ' ';
    }
    out += kCrLf;
}

}  // namespace

void setActualOutputs(GridTexts& grid, const EvaluationRun& run) { setActualOutputs(grid, std::span(run.cells)); }

void setActualOutputs(GridTexts& grid, std::span<const ActualOutputCell> cells) {
    const int column = grid.columns() - 1;
    // Row 0 is the header, so one row fewer can take a cell. Surplus cells are ignored, and rows
    // without a cell keep their text. The max covers a grid with no rows.
    const auto rows = std::min(cells.size(), static_cast<std::size_t>(std::max(grid.rows() - 1, 0)));
    for (std::size_t r = 0; r < rows; ++r) grid.at(static_cast<int>(r) + 1, column) = cells[r].text;
}

std::int16_t CalcularMaxLenGridEva(const GridTexts& grid) {
    // Starting at 6 also keeps the header's w - 1 from wrapping.
    std::size_t width = kMinColumnWidth;
    for (int row = 0; row < grid.rows(); ++row)
        for (int column = 0; column < grid.columns(); ++column) width = std::max(width, grid.at(row, column).size());
    return static_cast<std::int16_t>(width);
}

std::string evaFileText(const GridTexts& grid) {
    const auto w = static_cast<std::size_t>(CalcularMaxLenGridEva(grid));
    std::string out;
    appendHeader(out, grid, w);
    for (int row = 1; row < grid.rows(); ++row) appendRow(out, grid, row, w);
    return out;
}

WriteOutcome WriteEvaFile(const std::filesystem::path& path, const GridTexts& grid) {
    try {
        // The text is complete before the replacement starts, so running out of memory while
        // building it leaves an existing file untouched.
        return replaceFileContents(path, evaFileText(grid));
    } catch (const std::bad_alloc&) {
        return {false, "not enough memory", true};
    }
}

WriteOutcome WriteEvaFile(const std::filesystem::path& path, const VectorSet& test, const EvaluationRun& run,
                          DecimalSymbol decimal) {
    return WriteEvaFile(path, test, std::span(run.cells), decimal);
}

WriteOutcome WriteEvaFile(const std::filesystem::path& path, const VectorSet& test,
                          std::span<const ActualOutputCell> cells, DecimalSymbol decimal) {
    try {
        GridTexts grid = testGridTexts(test, decimal);
        setActualOutputs(grid, cells);
        return replaceFileContents(path, evaFileText(grid));
    } catch (const std::bad_alloc&) {
        return {false, "not enough memory", true};
    }
}

}  // namespace lumora
