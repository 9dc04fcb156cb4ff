/*
 * Fits a linear map per component on one set of rows, keeps it as text and applies it to others.
 * fitScaling produces the ScalingParameters that scalingFileText writes out; parseScalingFile and
 * readScalingFile turn such text back into the same structure, which applyScaling uses to change
 * rows in place. Both readers share parseScalingLines and differ in where its lines come from and
 * in the read errors they can report.
 */
#include "data/min_max_scaling.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "data/foreign_table.h"
#include "data/line_source.h"

namespace lumora {

namespace {
constexpr std::string_view kFirstLine = "lumora-cli scale parameters";
}

ScalingParameters fitScaling(const RowVectors& rows, float low, float high) {
    ScalingParameters parameters{low, high, {}, {}};
    const auto n = static_cast<std::size_t>(rows.dimension);
    parameters.minimum.assign(n, 0.0f);
    parameters.maximum.assign(n, 0.0f);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto row = rows.row(i);
        for (std::size_t k = 0; k < n; ++k) {
            // The first row seeds both bounds; starting from the zeros would give a component with
            // values 3 and 5 the minimum 0. With no rows the zeros stay, and applyScaling then
            // maps every component to low.
            parameters.minimum[k] = i == 0 ? row[k] : std::min(parameters.minimum[k], row[k]);
            parameters.maximum[k] = i == 0 ? row[k] : std::max(parameters.maximum[k], row[k]);
        }
    }
    return parameters;
}

std::optional<std::size_t> applyScaling(RowVectors& rows, const ScalingParameters& p) {
    const auto n = static_cast<std::size_t>(rows.dimension);
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t k = 0; k < n; ++k) {
            float& v = rows.values[i * n + k];
            // Subtracting in double keeps the width finite even when the bounds lie near opposite
            // ends of single precision. With bounds 2 and 6 and the range 0 to 1, 3 becomes 0.25
            // and 8 becomes 1.5.
            const double width = static_cast<double>(p.maximum[k]) - p.minimum[k];
            if (width <= 0) {
                v = p.low;
                continue;
            }
            const double unit = (static_cast<double>(v) - p.minimum[k]) / width;
            v = static_cast<float>(p.low + unit * (static_cast<double>(p.high) - p.low));
            // Only the first such row is remembered, and the loop goes on so that the remaining
            // rows are scaled too.
            if (!std::isfinite(v) && !first) first = i;
        }
    }
    return first;
}

std::string scalingFileText(const ScalingParameters& p) {
    const auto exact = [](float v) { return exactComponentText(v, DecimalSymbol::Point); };
    std::string text = std::string(kFirstLine) + "\n";
    text += "range " + exact(p.low) + " " + exact(p.high) + "\n";
    for (std::size_t k = 0; k < p.minimum.size(); ++k) text += exact(p.minimum[k]) + " " + exact(p.maximum[k]) + "\n";
    return text;
}

namespace {

// Reads the parameter file line by line; `next` gives the lines.
template <typename NextLine>
std::optional<ScalingParameters> parseScalingLines(NextLine&& next, std::string& error) {
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& why) -> std::optional<ScalingParameters> {
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    // std::getline cuts at LF only and leaves the CR of a CR LF end; LineSource has already
    // removed it.
    const auto withoutCr = [](std::string& text) {
        if (text.ends_with('\r')) text.pop_back();
    };
    ++number;
    if (!next(line)) {
        error = "not a parameter file of lumora-cli scale (it is empty)";
        return std::nullopt;
    }
    withoutCr(line);
    if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (line != kFirstLine) {
        error = "not a parameter file of lumora-cli scale (line 1 is not '" + std::string(kFirstLine) + "')";
        return std::nullopt;
    }
    // A number of the file: a value beyond single precision is said so.
    const auto value = [&](const std::string& text, float& target, const char* what) -> std::string {
        const auto number = readForeignNumber(text);
        // Tested before the missing value, because an overflow has no value either and would be
        // reported as no number.
        if (number.overflow) return std::string(what) + " '" + text + "' lies beyond the range of single precision";
        if (!number.value) return std::string(what) + " '" + text + "' is no number";
        target = *number.value;
        return {};
    };
    ScalingParameters p;
    ++number;
    if (!next(line)) return fail("the range line 'range LOW HIGH' is missing");
    withoutCr(line);
    {
        std::istringstream range(line);
        std::string word, first, second, extra;
        // The last extraction has to fail: a fourth word on the line is an error.
        if (!(range >> word >> first >> second) || word != "range" || (range >> extra))
            return fail("expected 'range LOW HIGH'");
        if (auto problem = value(first, p.low, "the low end"); !problem.empty()) return fail(problem);
        if (auto problem = value(second, p.high, "the high end"); !problem.empty()) return fail(problem);
        if (!(p.low < p.high)) return fail("the range must rise from its low end to its high end");
    }
    while (next(line)) {
        // Blank lines are counted before they are skipped, so later messages still match the
        // file's line numbers.
        ++number;
        withoutCr(line);
        std::istringstream pair(line);
        std::string first, second, extra;
        if (!(pair >> first)) continue;  // a blank line
        if (!(pair >> second) || (pair >> extra)) return fail("expected 'MINIMUM MAXIMUM' of one component");
        float minimum = 0, maximum = 0;
        if (auto problem = value(first, minimum, "the minimum"); !problem.empty()) return fail(problem);
        if (auto problem = value(second, maximum, "the maximum"); !problem.empty()) return fail(problem);
        // Equal bounds pass: they mark a constant component, which applyScaling maps to low.
        if (minimum > maximum) return fail("the minimum is above the maximum");
        p.minimum.push_back(minimum);
        p.maximum.push_back(maximum);
    }
    if (p.minimum.size() < 2) {
        error = "the file holds " + std::to_string(p.minimum.size()) +
                " components; a vpo row needs at least 2";
        return std::nullopt;
    }
    error.clear();
    return p;
}

}  // namespace

std::optional<ScalingParameters> parseScalingFile(std::string_view text, std::string& error) {
    std::istringstream lines{std::string(text)};
    return parseScalingLines([&](std::string& line) { return static_cast<bool>(std::getline(lines, line)); }, error);
}

std::optional<ScalingParameters> readScalingFile(std::FILE* file, std::string& error) {
    LineSource source(file);
    auto parameters = parseScalingLines([&](std::string& line) { return source.next(line); }, error);
    // next answers false at the end and on an error alike, so the parser may have accepted a file
    // cut short after two components, or blamed a missing line. The source's own state is
    // therefore checked first and replaces either result.
    if (source.failed()) {
        error = "could not be read: " + source.errorDescription();
        return std::nullopt;
    }
    if (source.lineTooLong()) {
        error = "a line is longer than any parameter line can be";
        return std::nullopt;
    }
    return parameters;
}

}  // namespace lumora
