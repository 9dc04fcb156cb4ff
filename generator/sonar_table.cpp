/*
 * Parses the embedded text into rows on first use and hands out its two halves as spans.
 * parseTable cuts the text into lines, and parseRow turns each into values and a class. allRows
 * keeps the result for the rest of the run, and the spans from part point into it, so callers copy
 * nothing.
 */
#include "generator/sonar_table.h"

#include <vector>

#include "common/number_text.h"

namespace lumora {
namespace {

std::vector<std::string_view> splitAtBlanks(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
        // The last field has no blank after it; find then gives npos, which min turns into the end
        // of the line.
        const auto end = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// A row of 60 values and the class digit; "#" lines are comments.
bool parseRow(std::string_view line, SonarRow& row) {
    const auto fields = splitAtBlanks(line);
    if (fields.size() != kSonarDimension + 1) return false;
    for (int i = 0; i < kSonarDimension; ++i) {
        const auto value = parseComponent(fields[i], DecimalSymbol::Point);
        if (!value) return false;
        row.values[i] = *value;
    }
    row.mine = line.back() == '1';
    return true;
}

std::vector<SonarRow> parseTable(std::string_view text) {
    std::vector<SonarRow> rows;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Without a final newline `end` is already the size, and removing end + 1 characters would
        // overrun the view.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;
        SonarRow row;
        if (parseRow(line, row)) rows.push_back(row);
    }
    return rows;
}

const std::vector<SonarRow>& allRows() {
    static const std::vector<SonarRow> rows = parseTable(embeddedSonarTable());
    return rows;
}

std::span<const SonarRow> part(std::size_t first) {
    const std::span<const SonarRow> rows(allRows());
    // subspan must not start beyond the end. With 150 rows, part(104) would hold 46.
    if (first >= rows.size()) return {};
    return rows.subspan(first, std::min<std::size_t>(kSonarRowsPerPart, rows.size() - first));
}

}  // namespace

std::span<const SonarRow> sonarTrainingRows() { return part(0); }
std::span<const SonarRow> sonarTestRows() { return part(kSonarRowsPerPart); }

}  // namespace lumora
