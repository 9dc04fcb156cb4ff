/*
 * Finds each component's smallest and largest value, maps rows linearly with them, and writes and
 * reads these parameters as text. The result of fitScaling goes to applyScaling directly, or by
 * way of scalingFileText and parseScalingFile, so that other rows get the same mapping. Components
 * are matched by position alone, so their order must be the same in both sets.
 */
#include "data/min_max_scaling.h"

#include <algorithm>
#include <sstream>

#include "data/foreign_table.h"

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
            // The first row seeds both ends; starting from the zeros above would give 2, 5, 3 a
            // minimum of 0. Without rows both ends stay 0.
            parameters.minimum[k] = i == 0 ? row[k] : std::min(parameters.minimum[k], row[k]);
            parameters.maximum[k] = i == 0 ? row[k] : std::max(parameters.maximum[k], row[k]);
        }
    }
    return parameters;
}

void applyScaling(RowVectors& rows, const ScalingParameters& p) {
    const auto n = static_cast<std::size_t>(rows.dimension);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t k = 0; k < n; ++k) {
            float& v = rows.values[i * n + k];
            // Taken in double, because the difference of two large floats can overflow a float. A
            // width of 0 is caught before it would divide.
            const double width = static_cast<double>(p.maximum[k]) - p.minimum[k];
            if (width <= 0) {
                v = p.low;
                continue;
            }
            // With 2 to 6 mapped to -1 to 1, a 5 gives unit 0.75 and so 0.5.
            const double unit = (static_cast<double>(v) - p.minimum[k]) / width;
            v = static_cast<float>(p.low + unit * (static_cast<double>(p.high) - p.low));
        }
    }
}

std::string scalingFileText(const ScalingParameters& p) {
    const auto exact = [](float v) { return exactComponentText(v, DecimalSymbol::Point); };
    std::string text = std::string(kFirstLine) + "\n";
    text += "range " + exact(p.low) + " " + exact(p.high) + "\n";
    for (std::size_t k = 0; k < p.minimum.size(); ++k) text += exact(p.minimum[k]) + " " + exact(p.maximum[k]) + "\n";
    return text;
}

std::optional<ScalingParameters> parseScalingFile(std::string_view text, std::string& error) {
    std::istringstream lines{std::string(text)};
    std::string line;
    // Set in advance so that each early return reports it; cleared only on success.
    error = "not a parameter file of lumora-cli scale";
    // Cuts the CR that a CR LF file leaves; in later lines >> skips it as blank.
    if (!std::getline(lines, line) || (line.empty() ? line : line.substr(0, line.find_last_not_of("\r") + 1)) != kFirstLine)
        return std::nullopt;
    ScalingParameters p;
    std::string word, first, second;
    if (!std::getline(lines, line)) return std::nullopt;
    std::istringstream range(line);
    if (!(range >> word >> first >> second) || word != "range") return std::nullopt;
    const auto low = parseForeignNumber(first);
    const auto high = parseForeignNumber(second);
    if (!low || !high) return std::nullopt;
    p.low = *low;
    p.high = *high;
    while (std::getline(lines, line)) {
        std::istringstream pair(line);
        if (!(pair >> first)) continue;  // a blank line
        if (!(pair >> second)) return std::nullopt;
        const auto minimum = parseForeignNumber(first);
        const auto maximum = parseForeignNumber(second);
        if (!minimum || !maximum || *minimum > *maximum) return std::nullopt;
        p.minimum.push_back(*minimum);
        p.maximum.push_back(*maximum);
    }
    if (p.minimum.empty()) return std::nullopt;
    error.clear();
    return p;
}

}  // namespace lumora
