/*
 * Cuts a vpo line down to its fields and tests their characters, without converting numbers. A
 * reader calls StripComment first, then splitFields, then the field tests. The fields are views
 * into the caller's line, so that string must stay unchanged while they are in use.
 */
#include "data/vpo_lines.h"

#include <algorithm>

#include "common/trim_text.h"

namespace lumora {
namespace {

void trimInPlace(std::string& text) { text = std::string(trimSpaces(text)); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void StripComment(std::string& line) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    trimInPlace(line);
    const auto comment = line.find("//");
    if (comment == std::string::npos) return;
    line.erase(comment);
    trimInPlace(line);
}

// all_of is true for an empty range, hence the separate test for emptiness.
bool IsDigitString(std::string_view field) { return !field.empty() && std::all_of(field.begin(), field.end(), isDigit); }

bool IsComponentToken(std::string_view field, DecimalSymbol decimal, GroupingSymbol grouping) {
    if (field.empty()) return false;
    const char d = symbolChar(decimal);
    if (field.size() == 1) {
        const char only = field.front();
        if (only == d || only == symbolChar(grouping) || only == '.' || only == '-' || only == '+') return false;
    }
    bool seenDecimal = false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (isDigit(c)) continue;
        if ((c == '-' || c == '+') && i == 0) continue;
        if (c == d && !seenDecimal) {
            seenDecimal = true;
            continue;
        }
        // A second decimal symbol or a sign after the first character ends up here, so "1-2"
        // fails.
        return false;
    }
    return true;
}

// The result has at least one field, even for an empty line, so back() is valid on it.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (true) {
        const auto space = line.find(' ', from);
        fields.push_back(line.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from));
        if (space == std::string_view::npos) break;
        from = space + 1;
    }
    return fields;
}

}  // namespace lumora
